/*
 * Changes a profile's active mark through the repository. Both public calls end in mark(), which
 * differs for them only in the flag it gets, so a failed change is logged in one place and still
 * returned to the caller.
 */
#include "engine/profile/active_profile_selector.h"

#include "core/container/app_container.h"
#include "core/haptic/haptic_service.h"
#include "engine/profile/profile_repository.h"

ActiveProfileSelector::ActiveProfileSelector(ProfileRepository &repository, HapticService &haptics)
    : m_repository(repository), m_haptics(haptics) {}

std::unique_ptr<ActiveProfileSelector> ActiveProfileSelector::create(AppContainer &c) {
    return std::make_unique<ActiveProfileSelector>(c.get<ProfileRepository>(), c.get<HapticService>());
}

// The id is taken by value because the coroutine keeps its own copy across each wait, while a
// reference could dangle once the caller has moved on.
QCoro::Task<Result<void, ProfileFailure>> ActiveProfileSelector::selectActiveProfile(QString id) {
    log().debug(QStringLiteral("changing active profile to: [%1]").arg(id));
    // The tap is awaited first, so the repository is asked only after it has finished.
    co_await m_haptics.lightImpact();
    co_return co_await mark(id, true);
}

QCoro::Task<Result<void, ProfileFailure>> ActiveProfileSelector::setActiveProfile(QString id) {
    log().debug(QStringLiteral("changing active profile to: [%1]").arg(id));
    co_return co_await mark(id, false);
}

QCoro::Task<Result<void, ProfileFailure>> ActiveProfileSelector::mark(QString id, bool active) {
    // The repository outlives every caller: nothing here is touched after the wait.
    auto result = co_await m_repository.setAsActive(id, active);
    if (!result)
        log().warning(QStringLiteral("failed to set [%1] as active profile").arg(id), result.error().toString());
    co_return result;
}
