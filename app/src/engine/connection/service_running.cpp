/*
 * Reduces the connection's state to an optional bool, recomputed on each change and once at
 * construction, so an already known status is picked up without waiting for a signal.
 */
#include "engine/connection/service_running.h"

#include "core/container/app_container.h"
#include "engine/connection/connection_notifier.h"

ServiceRunning::ServiceRunning(ConnectionNotifier &connection, QObject *parent)
    : QObject(parent), m_connection(connection) {
    connect(&m_connection, &ConnectionNotifier::changed, this, &ServiceRunning::update);
    update();
}

std::unique_ptr<ServiceRunning> ServiceRunning::create(AppContainer &c) {
    return std::make_unique<ServiceRunning>(c.get<ConnectionNotifier>());
}

void ServiceRunning::update() {
    std::optional<bool> next;
    if (!m_connection.state().isLoading())
        next = m_connection.isConnected();
    // Going from none to false counts as a change, although running() reads false both times.
    if (next == m_value)
        return;
    m_value = next;
    Q_EMIT changed();
}

#include "moc_service_running.cpp"
