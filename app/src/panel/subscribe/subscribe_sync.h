#pragma once

#include "panel/account/subscribe_entity.h"
#include "engine/profile/profile_path_resolver.h"
#include "core/async/turn_gate.h"
#include "core/container/app_container.h"
#include "core/logger/logger.h"

#include <QCoroTask>
#include <memory>

class ActiveProfile;
class ActiveProfileSelector;
class AppHttpClient;
class CacheManager;
class EmergencyRoute;
class ProfileImporter;

// Keeps the plan's subscription as the active profile. Per record: with the emergency route
// on, "StoreKey.socks" becomes active and nothing is downloaded; for a current plan the link
// is downloaded into the snapshot ("configs/base64_data.tmp.json", owner-only), its SHA-256
// compared with the stored one, and the link handed to the profile importer with the snapshot
// and its response headers (not downloaded a second time), marked active and forced when
// the content changed; the new hash is stored once that add succeeded, so a
// failed add is tried again by the next sync. Without a plan, or with an expired one, the
// active profile loses its mark. Syncs run one after the other; a failure ends the sync
// that met it and is thrown to its caller.
class SubscribeSync {
    VARCEL_APP_LOGGER(SubscribeSync)
public:
    // The route and the profiles are made when a sync first needs them.
    SubscribeSync(Lazy<EmergencyRoute> emergencyRoute, Lazy<ActiveProfile> activeProfile,
                  Lazy<ActiveProfileSelector> selector, Lazy<ProfileImporter> importer, CacheManager &cache,
                  AppHttpClient &http, ProfilePathResolver paths);
    static std::unique_ptr<SubscribeSync> create(AppContainer &container);

    QCoro::Task<void> selectActiveProfile(SubscribeEntity record);
    // Whether a sync runs or waits.
    bool busy() const { return m_gate->busy(); }
    QString snapshotPath() const;

private:
    // The emergency switch's value ("enable_emergency").
    QCoro::Task<bool> emergencyRoute();
    QCoro::Task<void> sync(SubscribeEntity record);
    QCoro::Task<void> clearActiveMark();

    Lazy<EmergencyRoute> m_emergencyRoute;
    Lazy<ActiveProfile> m_activeProfile;
    Lazy<ActiveProfileSelector> m_selector;
    Lazy<ProfileImporter> m_importer;
    CacheManager &m_cache;
    AppHttpClient &m_http;
    ProfilePathResolver m_paths;
    std::shared_ptr<TurnGate> m_gate = std::make_shared<TurnGate>();
};
