#pragma once

#include "core/logger/logger.h"
#include "core/platform/system_tray.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class AppContainer;
class AuthStateProvider;
class ConfigOptions;
class ConnectionNotifier;
class TranslationsProvider;
class WindowNotifier;

// The tray icon: its picture follows the desktop's appearance, its tool tip is "Varcel" and
// its menu connects and disconnects, opens the window on one of four pages and quits. The
// icon, tool tip and menu are built again whenever the connection status, the service mode or
// the language changes; builds run one at a time, and changes that come during one lead to one
// more build with the values of that moment.
class SystemTrayNotifier : public QObject, public SystemTrayListener {
    Q_OBJECT
    VARCEL_APP_LOGGER(SystemTrayNotifier)
public:
    // Menu keys, as the tray layer reports clicks.
    static inline const QString connectionKey = QStringLiteral("connection");
    static inline const QString openKey = QStringLiteral("open");
    static inline const QString quitKey = QStringLiteral("quit");

    SystemTrayNotifier(SystemTray &tray, ConnectionNotifier &connection, ConfigOptions &options,
                       TranslationsProvider &translations, const AuthStateProvider &auth, WindowNotifier &window,
                       std::function<void(const QString &location)> navigate, QObject *parent = nullptr);
    ~SystemTrayNotifier() override;
    static std::unique_ptr<SystemTrayNotifier> create(AppContainer &container);

    // Completes when the first build is over; throws what a failed first build threw.
    QCoro::Task<void> first();
    // The icon is on the desktop: the window can be brought back from it.
    bool shown() const { return m_shown; }
    // The tray layer found no tray host on this desktop.
    bool noTrayHost() const { return m_noTrayHost; }
    // Removes the icon for good; later changes and clicks do nothing.
    void destroy();

    // The picture for the desktop's current appearance: the light icon on a dark desktop.
    static QString trayIconPath(bool darkAppearance);
    static bool darkAppearance();

    void onTrayMenuItemClick(const QString &key) override;
    // A press on the icon opens its menu.
    void onTrayIconMouseDown() override;

Q_SIGNALS:
    void built();

private:
    void scheduleBuild();
    QCoro::Task<void> runBuilds();
    QCoro::Task<void> buildOnce();
    QList<TrayMenuItem> menu() const;
    QCoro::Task<void> toggleConnection();

    SystemTray &m_tray;
    ConnectionNotifier &m_connection;
    ConfigOptions &m_options;
    TranslationsProvider &m_translations;
    const AuthStateProvider &m_auth;
    WindowNotifier &m_window;
    // Sends the router to a location; the router is made only then, so that start-up's sign-in
    // check has decided the first page before it exists.
    std::function<void(const QString &)> m_navigate;

    bool m_building = false;
    bool m_dirty = false;
    bool m_firstDone = false;
    bool m_installed = false;
    bool m_shown = false;
    bool m_noTrayHost = false;
    bool m_destroyed = false;
    std::optional<QString> m_error;
};
