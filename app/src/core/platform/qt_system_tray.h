#pragma once

#include "core/platform/system_tray.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <chrono>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QSystemTrayIcon;

// The tray over QSystemTrayIcon: on Linux a StatusNotifierItem on the session bus (its menu
// as com.canonical.dbusmenu) when a StatusNotifierWatcher with a host is there, else the
// XEmbed tray of the X11 desktop.
class QtSystemTray : public QObject, public SystemTray {
    Q_OBJECT
public:
    // `probeTimeout` bounds the question to the session bus's tray watcher.
    explicit QtSystemTray(std::chrono::milliseconds probeTimeout = std::chrono::milliseconds(900),
                          QObject *parent = nullptr);
    ~QtSystemTray() override;

    QCoro::Task<bool> install() override;
    QCoro::Task<void> setIcon(QString path, bool isTemplate) override;
    QCoro::Task<void> setToolTip(QString toolTip) override;
    QCoro::Task<void> setContextMenu(QList<TrayMenuItem> items) override;
    void popUpContextMenu() override;
    void destroy() override;
    void addListener(SystemTrayListener *listener) override;
    void removeListener(SystemTrayListener *listener) override;

private:
    QCoro::Task<bool> watcherHasHost();
    void fill(QMenu *menu, const QList<TrayMenuItem> &items);
    void update(const QList<TrayMenuItem> &items);
    void clicked(const QString &key);

    std::chrono::milliseconds m_probeTimeout;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<QMenu> m_menu;
    QList<TrayMenuItem> m_items;
    QHash<QString, QPointer<QAction>> m_actions;
    std::vector<SystemTrayListener *> m_listeners;
    bool m_destroyed = false;
};
