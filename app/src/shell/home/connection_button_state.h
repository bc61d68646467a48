#pragma once

#include "core/async/async_state.h"
#include "core/container/app_container.h"
#include "core/logger/logger.h"
#include "engine/connection/connection_status.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QUrl>
#include <optional>

class ActiveProfile;
class AppContainer;
class ConfigOptionNotifier;
class ConnectionNotifier;
class EmergencyRoute;
class TranslationsProvider;

// What the round connect button shows and does for one state of the connection.
struct ConnectionButtonRow {
    enum class Action { none, connect, reconnect, disconnect };
    bool enabled = false;
    QString label;  // the accessible name; not drawn
    QString animation;  // resource path of the looping animation
    int animationWidth = 250;  // 200 while the status is loading or failed, 250 high always
    Action action = Action::none;
    bool operator==(const ConnectionButtonRow &) const = default;

    // From the connection's state (its status while it has data) and the requires-reconnect
    // flag of the option guard (absent while it has no value).
    static ConnectionButtonRow of(const AsyncState &state, const std::optional<ConnectionStatus> &status,
                                  std::optional<bool> requiresReconnect, const Translations &t);
};

// The connect button's side in C++: its row, derived from the connection and the option
// guard, and the three things a tap does. Views reach it as the QML singleton
// ConnectionButtonState; the notice before connecting and the failure alert are the view's.
class ConnectionButtonState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VARCEL_PRES_LOGGER(ConnectionButtonState)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(QUrl animation READ animation NOTIFY changed)
    Q_PROPERTY(int animationWidth READ animationWidth NOTIFY changed)
    Q_PROPERTY(Action action READ action NOTIFY changed)
public:
    enum class Action { None, Connect, Reconnect, Disconnect };
    Q_ENUM(Action)

    // `emergencyRoute` is switched off before a disconnect (none: no route).
    ConnectionButtonState(ConnectionNotifier &connection, ConfigOptionNotifier &options, ActiveProfile &activeProfile,
                          TranslationsProvider &translations, Lazy<EmergencyRoute> emergencyRoute = {},
                          QObject *parent = nullptr);
    static std::unique_ptr<ConnectionButtonState> create(AppContainer &container);
    static ConnectionButtonState *create(QQmlEngine *, QJSEngine *);

    const ConnectionButtonRow &row() const { return m_row; }
    bool enabled() const { return m_row.enabled; }
    QString label() const { return m_row.label; }
    QUrl animation() const { return QUrl(QStringLiteral("qrc") + m_row.animation); }
    int animationWidth() const { return m_row.animationWidth; }
    Action action() const { return Action(int(m_row.action)); }

    // Connects (also out of the error state).
    Q_INVOKABLE void connectNow();
    // Restarts the core with the active profile as it is once settled.
    Q_INVOKABLE void reconnect();
    // Switches the emergency route off when it is on, then disconnects.
    Q_INVOKABLE void disconnect();

    QCoro::Task<void> reconnectWithActiveProfile();
    QCoro::Task<void> disconnectNow();

Q_SIGNALS:
    // Only when the row changes (also by a change of language).
    void changed();

private:
    void update();
    // Waits for the emergency route's value and, when the route is on, starts switching it
    // off (not waited for), so that the disconnect that follows leaves no route behind.
    QCoro::Task<void> switchOffEmergencyRoute();

    ConnectionNotifier &m_connection;
    ConfigOptionNotifier &m_options;
    ActiveProfile &m_activeProfile;
    TranslationsProvider &m_translations;
    Lazy<EmergencyRoute> m_emergencyRoute;
    ConnectionButtonRow m_row;
};
