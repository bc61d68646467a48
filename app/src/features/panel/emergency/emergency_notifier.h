#pragma once

#include "core/async/async_state.h"
#include "core/logger/logger.h"
#include "core/preferences/preferences_entry.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppContainer;

// The emergency route: the stored switch "enable_emergency" (on: traffic goes through the
// operator's SOCKS servers, the profile "StoreKey.socks") and whether this sign-in screen's
// bootstrap could build that profile. Its value is the switch; `enable` and `disable` pass
// through loading and ignore calls made meanwhile.
class EmergencyNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"emergencyNotifier\"")
    VARCEL_INFRA_LOGGER(EmergencyNotifier)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY changed)
    // The sign-in screen offers the route: the switch has a value, the build enables the
    // feature ("EMERGENCY_ENABLED") and the route is available.
    Q_PROPERTY(bool offered READ offered NOTIFY changed)
public:
    static constexpr const char *kPreferenceKey = "enable_emergency";

    explicit EmergencyNotifier(AppContainer &container, QObject *parent = nullptr);

    AsyncState state() const { return m_value.state(); }
    bool enabled() const { return m_value.value(); }
    bool isAvailable() const { return m_available; }
    bool offered() const;

    // The bootstrap could not build the route's profile: the line goes for this holder's
    // life and the value becomes off. The preference is not written.
    void available();
    // Turns the route on and makes "StoreKey.socks" the active profile (the value is on once
    // the active profile shows it). When the switch
    // cannot be stored or the profile not made active, the preference and the value go back
    // to what they were, the failure shows in an error toast, and the answer is false.
    QCoro::Task<bool> enable();
    // Turns the route off; the active profile stays. False when ignored or not stored.
    QCoro::Task<bool> disable();

    // The dialog's switch: enable or disable, then toggle the connection (not waited for),
    // except that turning the route on while connected leaves the connection to follow the
    // new active profile. `switchFinished` tells the dialog whether the route changed.
    Q_INVOKABLE void switchRoute(bool on);

Q_SIGNALS:
    void changed();
    void switchFinished(bool succeeded);

private:
    QCoro::Task<void> runSwitch(bool on);

    AppContainer &m_container;
    PreferencesEntry<bool> m_entry;
    const Translations &m_translations;
    AsyncValue<bool> m_value;
    bool m_featureOn = false;
    bool m_available = true;
};

// Registers "emergencyNotifier" (no linger).
void registerEmergencyHolder(AppContainer &container);
