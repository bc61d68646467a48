/*
 * Turns the connection's state, the reconnect flag and the current language into one row for the
 * connect button, and carries out its taps. A change in any of the three sources rebuilds the
 * whole row through ConnectionButtonRow::of, and views are told only if the result differs.
 * Connecting is a plain toggle, while the reconnect and disconnect taps run as detached
 * coroutines. A disconnect first deals with the emergency route, so objects may vanish while it
 * waits and are held through guarded pointers.
 */
#include "shell/home/connection_button_state.h"

#include "core/async/detached.h"
#include "core/async/wait_for.h"
#include "core/container/app_container.h"
#include "core/failure/failure.h"
#include "core/localization/translations_provider.h"
#include "engine/config_option/config_option_notifier.h"
#include "engine/connection/connection_notifier.h"
#include "panel/emergency/emergency_route.h"
#include "engine/profile/active_profile.h"

#include <QPointer>

// The view's enum mirrors the row's, value for value.
static_assert(int(ConnectionButtonRow::Action::none) == int(ConnectionButtonState::Action::None) &&
              int(ConnectionButtonRow::Action::connect) == int(ConnectionButtonState::Action::Connect) &&
              int(ConnectionButtonRow::Action::reconnect) == int(ConnectionButtonState::Action::Reconnect) &&
              int(ConnectionButtonRow::Action::disconnect) == int(ConnectionButtonState::Action::Disconnect));

namespace {
const QString kStop = QStringLiteral(":/assets/images/conn/pb_stop.json");
const QString kStarting = QStringLiteral(":/assets/images/conn/pd_starting.json");
const QString kRunning = QStringLiteral(":/assets/images/conn/pd_running.json");
}  // namespace

ConnectionButtonRow ConnectionButtonRow::of(const AsyncState &state, const std::optional<ConnectionStatus> &status,
                                            std::optional<bool> requiresReconnect, const Translations &t) {
    using Kind = ConnectionStatus::Kind;
    // Errors are tested before loading, so a state that is both stays tappable and offers Connect.
    if (state.hasError())
        return {true, QString(), kStop, 200, Action::connect};
    // A missing status counts as loading. This test also makes the dereference below valid.
    if (state.isLoading() || !status)
        return {false, QString(), kStop, 200, Action::none};
    switch (status->kind()) {
    case Kind::disconnected:
        return {true, status->present(t), kStop, 250, Action::connect};
    case Kind::connecting:
        return {false, status->present(t), kStarting, 250, Action::none};
    case Kind::connected:
        // An absent flag counts as false: connected without a value gives the running animation
        // and Disconnect, connected with true gives the stopped animation and Reconnect.
        if (requiresReconnect.value_or(false))
            return {true, t.text(QT_TRID_NOOP("connection.reconnect")), kStop, 250, Action::reconnect};
        return {true, status->present(t), kRunning, 250, Action::disconnect};
    case Kind::disconnecting:
        return {false, status->present(t), kStop, 250, Action::none};
    }
    // Reached only by a kind outside the cases above; the default row is disabled and has no
    // action.
    return {};
}

ConnectionButtonState::ConnectionButtonState(ConnectionNotifier &connection, ConfigOptionNotifier &options,
                                             ActiveProfile &activeProfile, TranslationsProvider &translations,
                                             Lazy<EmergencyRoute> emergencyRoute, QObject *parent)
    : QObject(parent), m_connection(connection), m_options(options), m_activeProfile(activeProfile),
      m_translations(translations), m_emergencyRoute(std::move(emergencyRoute)) {
    connect(&m_connection, &ConnectionNotifier::changed, this, &ConnectionButtonState::update);
    connect(&m_options, &ConfigOptionNotifier::changed, this, &ConnectionButtonState::update);
    connect(&m_translations, &TranslationsProvider::changed, this, &ConnectionButtonState::update);
    // The first row is built directly, without a signal, so that views find a valid one on their
    // first read.
    m_row = ConnectionButtonRow::of(m_connection.state(), m_connection.status(), m_options.value(),
                                    m_translations.translations());
}

std::unique_ptr<ConnectionButtonState> ConnectionButtonState::create(AppContainer &c) {
    return std::make_unique<ConnectionButtonState>(c.get<ConnectionNotifier>(), c.get<ConfigOptionNotifier>(),
                                                   c.get<ActiveProfile>(), c.get<TranslationsProvider>(),
                                                   c.lazy<EmergencyRoute>());
}

ConnectionButtonState *ConnectionButtonState::create(QQmlEngine *, QJSEngine *) {
    return AppContainer::qmlSingleton<ConnectionButtonState>();
}

void ConnectionButtonState::update() {
    ConnectionButtonRow next = ConnectionButtonRow::of(m_connection.state(), m_connection.status(), m_options.value(),
                                                       m_translations.translations());
    // Sources may signal without altering what the button shows; comparing whole rows keeps views
    // from refreshing for nothing.
    if (next == m_row)
        return;
    m_row = std::move(next);
    Q_EMIT changed();
}

void ConnectionButtonState::connectNow() { m_connection.toggle(); }

void ConnectionButtonState::reconnect() {
    runDetached(reconnectWithActiveProfile(), QStringLiteral("reconnecting from the connect button"));
}

void ConnectionButtonState::disconnect() {
    runDetached(disconnectNow(), QStringLiteral("disconnecting from the connect button"));
}

QCoro::Task<void> ConnectionButtonState::reconnectWithActiveProfile() {
    // The button offers a reconnect only after an option change.
    QCoro::Task<void> reconnecting = m_connection.reconnectActive(ConnectionNotifier::ReconnectReason::optionsChanged);
    co_await std::move(reconnecting);
}

QCoro::Task<void> ConnectionButtonState::disconnectNow() {
    // Guarded before the wait below, because the notifier may be destroyed while the route is
    // settling. After the wait only this local is used, not the member reference.
    QPointer<ConnectionNotifier> connection(&m_connection);
    co_await switchOffEmergencyRoute();
    if (!connection)
        co_return;
    co_await connection->toggleConnection();
}

QCoro::Task<void> ConnectionButtonState::switchOffEmergencyRoute() {
    // An empty handle means no route was supplied, so the disconnect proceeds at once.
    if (!m_emergencyRoute)
        co_return;
    // A route that cannot be read must not keep the user connected: the disconnect goes on.
    QPointer<EmergencyRoute> route;
    // Obtaining the route can throw. The exception is logged and swallowed here, since letting it
    // out would end disconnectNow before it reaches the toggle.
    try {
        route = &m_emergencyRoute.get();
    } catch (...) {
        log().warning(QStringLiteral("cannot read the emergency route before disconnecting"),
                      ErrorObject::fromCurrentException().toString());
        co_return;
    }
    // A destroyed route counts as settled, otherwise the condition could never become true. The
    // guarded pointer is captured by value, so the check does not rely on this coroutine's local.
    const std::function<bool()> settled = [route] { return !route || !route->state().isLoading(); };
    co_await waitFor(route.data(), &EmergencyRoute::changed, settled);
    // Checked again after the wait: a route that is gone, ended without data or is off needs no
    // switching.
    if (!route || !route->state().hasData() || !route->enabled())
        co_return;
    log().info(QStringLiteral("switching the emergency route off before disconnecting"));
    // The route is a parameter, not a capture, because the temporary lambda dies at the end of
    // this statement while its coroutine may still be suspended. Parameters live in the
    // coroutine's frame; captures would not.
    runDetached([](EmergencyRoute &r) -> QCoro::Task<void> { co_await r.disable(); }(*route),
                QStringLiteral("switching the emergency route off"));
}

#include "moc_connection_button_state.cpp"
