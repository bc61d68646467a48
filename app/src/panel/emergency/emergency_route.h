#pragma once

#include "core/async/async_state.h"
#include "core/container/app_container.h"
#include "core/logger/logger.h"
#include "core/preferences/preferences_entry.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>
#include <memory>

class ActiveProfile;
class ActiveProfileSelector;
class PreferencesStore;
class Translations;

// The emergency route for the whole app: the stored switch "enable_emergency" (on: traffic
// goes through the operator's SOCKS servers, the profile "StoreKey.socks") and whether the
// sign-in screen's bootstrap could build that profile. Its value is the switch; `enable` and
// `disable` pass through loading and ignore calls made meanwhile. A failed switch leaves as
// `failed`, which the app's failure host shows as an error toast.
class EmergencyRoute : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VARCEL_INFRA_LOGGER(EmergencyNotifier)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool isAvailable READ isAvailable NOTIFY changed)
public:
    static constexpr const char *kPreferenceKey = "enable_emergency";

    // The profiles are made when the route is first turned on.
    EmergencyRoute(PreferencesStore &store, const Translations &t, Lazy<ActiveProfile> activeProfile,
                   Lazy<ActiveProfileSelector> selector, QObject *parent = nullptr);
    static std::unique_ptr<EmergencyRoute> create(AppContainer &container);
    static EmergencyRoute *create(QQmlEngine *, QJSEngine *);

    AsyncState state() const { return m_value.state(); }
    bool enabled() const { return m_value.value(); }
    bool isAvailable() const { return m_available; }
    // The route can be offered: the switch has a value, the build enables the feature
    // ("EMERGENCY_ENABLED") and the route is available.
    bool offered() const;

    // The bootstrap could not build the route's profile: the route is not offered until
    // that sign-in screen's bootstrap goes, and the value is off. The preference is not written.
    void available();
    // The bootstrap that could not build the route went: the route is offered again, with
    // the stored switch.
    void restoreAvailability();
    // Turns the route on and makes "StoreKey.socks" the active profile (the value is on once
    // the active profile shows it). When the switch cannot be stored or the profile not made
    // active, the preference and the value go back to what they were, the failure leaves as
    // `failed`, and the answer is false.
    QCoro::Task<bool> enable();
    // Turns the route off; the active profile stays. False when ignored or not stored.
    QCoro::Task<bool> disable();
    // The value once no switch is being turned; throws when it has none.
    QCoro::Task<bool> settledValue();

Q_SIGNALS:
    void changed();
    void failed(const QString &errorType, const QString &errorMessage);

private:
    void reportFailure(const ErrorObject &error);

    Lazy<ActiveProfile> m_activeProfile;
    Lazy<ActiveProfileSelector> m_selector;
    PreferencesEntry<bool> m_entry;
    const Translations &m_translations;
    AsyncValue<bool> m_value;
    bool m_featureOn = false;
    bool m_available = true;
};
