#include "panel/emergency/emergency_notifier.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "engine/connection/connection_notifier.h"

#include <QPointer>

using namespace std::chrono_literals;

EmergencyNotifier::EmergencyNotifier(EmergencyRoute &route, Lazy<ConnectionNotifier> connection, QObject *parent)
    : QObject(parent), m_route(route), m_connection(std::move(connection)) {
    connect(&m_route, &EmergencyRoute::changed, this, &EmergencyNotifier::changed);
}

void EmergencyNotifier::switchRoute(bool on) {
    // After the current event: the view that asked is done handling it.
    QMetaObject::invokeMethod(
        this, [this, on] { runDetached(runSwitch(on), QStringLiteral("switching the emergency route")); },
        Qt::QueuedConnection);
}

QCoro::Task<void> EmergencyNotifier::runSwitch(bool on) {
    QPointer<EmergencyNotifier> self(this);
    EmergencyRoute &route = m_route;
    const Lazy<ConnectionNotifier> connecting = m_connection;
    bool done = false;
    if (on)
        done = co_await route.enable();
    else
        done = co_await route.disable();
    if (done) {
        // On: connect through the route; connected already, the new active profile moves the
        // connection to it. Off: disconnect; a disconnected client stays so (a toggle would
        // connect, through the route still active).
        ConnectionNotifier &connection = connecting.get();
        if (on != connection.isConnected())
            runDetached(connection.toggleConnection(), QStringLiteral("toggling the connection"));
    }
    if (self)
        Q_EMIT self->switchFinished(done);
}

void registerEmergencyHolder(AppContainer &container) {
    container.registerHolder<EmergencyNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * { return new EmergencyNotifier(c.get<EmergencyRoute>(), c.lazy<ConnectionNotifier>()); }, 0ms);
}

#include "moc_emergency_notifier.cpp"
