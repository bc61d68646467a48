#pragma once

#include "core/container/app_container.h"
#include "panel/emergency/emergency_route.h"

#include "core/async/async_state.h"
#include "core/logger/logger.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppContainer;
class ConnectionNotifier;

// The emergency route as the sign-in screen's line and dialog show it: the route's switch
// and whether it is offered, and the dialog's switch that also moves the connection.
class EmergencyNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"emergency\"")
    VARCEL_INFRA_LOGGER(EmergencyNotifier)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY changed)
    // The sign-in screen offers the route: the switch has a value, the build enables the
    // feature ("EMERGENCY_ENABLED") and the route is available.
    Q_PROPERTY(bool offered READ offered NOTIFY changed)
public:
    static constexpr const char *kHolder = "emergency";
    static constexpr const char *kPreferenceKey = EmergencyRoute::kPreferenceKey;

    // The connection is made when a switch first needs it.
    EmergencyNotifier(EmergencyRoute &route, Lazy<ConnectionNotifier> connection, QObject *parent = nullptr);

    AsyncState state() const { return m_route.state(); }
    bool enabled() const { return m_route.enabled(); }
    bool isAvailable() const { return m_route.isAvailable(); }
    bool offered() const { return m_route.offered(); }

    QCoro::Task<bool> enable() { return m_route.enable(); }
    QCoro::Task<bool> disable() { return m_route.disable(); }

    // The dialog's switch: enable or disable, then toggle the connection (not waited for),
    // except that turning the route on while connected leaves the connection to follow the
    // new active profile. `switchFinished` tells the dialog whether the route changed.
    Q_INVOKABLE void switchRoute(bool on);

Q_SIGNALS:
    void changed();
    void switchFinished(bool succeeded);

private:
    QCoro::Task<void> runSwitch(bool on);

    EmergencyRoute &m_route;
    Lazy<ConnectionNotifier> m_connection;
};

// Registers "emergency" (no linger).
void registerEmergencyHolder(AppContainer &container);
