#pragma once

#include "core/platform/system_tray.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QTimer>
#include <QStringList>
#include <vector>

// Records what the app asks of the tray; it can play a desktop without a tray host, or a
// tray host that never answers (its calls then never complete).
class RecordingSystemTray : public SystemTray {
public:
    QCoro::Task<bool> install() override {
        calls << "install";
        co_await answer();
        co_return hasHost;
    }
    QCoro::Task<void> setIcon(QString path, bool isTemplate) override {
        calls << "icon";
        co_await answer();
        icon = path;
        iconIsTemplate = isTemplate;
    }
    QCoro::Task<void> setToolTip(QString text) override {
        calls << "toolTip";
        co_await answer();
        toolTip = text;
    }
    QCoro::Task<void> setContextMenu(QList<TrayMenuItem> items) override {
        calls << "menu";
        co_await answer();
        menu = items;
        history << items;
        ++menusInstalled;
    }
    void popUpContextMenu() override { calls << "popUp"; }
    void destroy() override {
        calls << "destroy";
        destroyed = true;
    }
    void addListener(SystemTrayListener *l) override { listeners.push_back(l); }
    void removeListener(SystemTrayListener *l) override { std::erase(listeners, l); }

    void click(const QString &key) {
        const auto copy = listeners;
        for (auto *l : copy)
            l->onTrayMenuItemClick(key);
    }
    void pressIcon() {
        const auto copy = listeners;
        for (auto *l : copy)
            l->onTrayIconMouseDown();
    }
    // The entry of that key, at any depth; nullptr when there is none.
    const TrayMenuItem *item(const QString &key, const QList<TrayMenuItem> *in = nullptr) const {
        for (const TrayMenuItem &i : in ? *in : menu) {
            if (i.key == key)
                return &i;
            if (const TrayMenuItem *found = item(key, &i.children))
                return found;
        }
        return nullptr;
    }
    QStringList labels(const QList<TrayMenuItem> *in = nullptr) const {
        QStringList all;
        for (const TrayMenuItem &i : in ? *in : menu) {
            all << i.label;
            all << labels(&i.children);
        }
        return all;
    }

    bool hasHost = true;
    bool silent = false;  // a tray host that never answers
    std::chrono::milliseconds delay{0};  // a slow one
    QString icon, toolTip;
    bool iconIsTemplate = false;
    QList<TrayMenuItem> menu;
    QList<QList<TrayMenuItem>> history;  // every menu installed, in order
    int menusInstalled = 0;
    bool destroyed = false;
    QStringList calls;
    std::vector<SystemTrayListener *> listeners;

private:
    QCoro::Task<void> answer() {
        if (silent)
            co_await qCoro(&m_never, &QTimer::timeout);  // never started
        else if (delay.count() > 0)
            co_await QCoro::sleepFor(delay);
    }
    QTimer m_never;
};
