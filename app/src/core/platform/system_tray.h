#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

class AppContainer;

// One entry of the tray icon's menu. `key` names the entry for its click and stays the same
// across rebuilds, so that a layer can change an installed menu in place.
struct TrayMenuItem {
    enum class Kind { normal, check, submenu, separator };
    QString key;
    Kind kind = Kind::normal;
    QString label;
    bool checked = false;
    bool enabled = true;
    QList<TrayMenuItem> children;  // of a submenu
    bool operator==(const TrayMenuItem &) const = default;
};

class SystemTrayListener {
public:
    virtual ~SystemTrayListener() = default;
    virtual void onTrayIconMouseDown() {}
    // An enabled entry was chosen.
    virtual void onTrayMenuItemClick(const QString &key) { Q_UNUSED(key); }
};

// What the app needs of the desktop's status area: an icon with a tool tip and a menu.
class SystemTray {
public:
    virtual ~SystemTray() = default;
    static std::unique_ptr<SystemTray> create(AppContainer &container);  // the platform's tray

    // Puts the icon on the desktop; false when the desktop shows no tray icons (no tray host).
    virtual QCoro::Task<bool> install() = 0;
    // `isTemplate`: the platform may recolour the icon to its menu bar (macOS only).
    virtual QCoro::Task<void> setIcon(QString path, bool isTemplate) = 0;
    virtual QCoro::Task<void> setToolTip(QString toolTip) = 0;
    // Installs the menu; a later call with the same keys changes the installed entries in place.
    virtual QCoro::Task<void> setContextMenu(QList<TrayMenuItem> items) = 0;
    virtual void popUpContextMenu() = 0;
    // Removes the icon; nothing is delivered afterwards.
    virtual void destroy() = 0;

    virtual void addListener(SystemTrayListener *listener) = 0;
    virtual void removeListener(SystemTrayListener *listener) = 0;
};
