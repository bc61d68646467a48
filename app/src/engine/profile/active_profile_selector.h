#pragma once

#include "core/logger/logger.h"
#include "core/utils/result.h"
#include "engine/profile/profile_failure.h"
#include "core/utils/result.h"

#include <QCoroTask>
#include <QString>
#include <memory>

class AppContainer;
class HapticService;
class ProfileRepository;

// Moves the active mark between profiles: what the profiles list, the emergency route and
// the subscription sync select, with or without a screen.
class ActiveProfileSelector {
    VARCEL_PRES_LOGGER(ProfilesOverviewNotifier)
public:
    ActiveProfileSelector(ProfileRepository &repository, HapticService &haptics);
    static std::unique_ptr<ActiveProfileSelector> create(AppContainer &container);

    // Makes the profile active, with a light haptic tap.
    QCoro::Task<Result<void, ProfileFailure>> selectActiveProfile(QString id);
    // Clears the active mark of that profile (it does not activate it).
    QCoro::Task<Result<void, ProfileFailure>> setActiveProfile(QString id);

private:
    QCoro::Task<Result<void, ProfileFailure>> mark(QString id, bool active);

    ProfileRepository &m_repository;
    HapticService &m_haptics;
};
