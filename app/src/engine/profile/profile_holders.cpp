/*
 * Gives the container a factory for each of two state holders, ProfilesOverviewNotifier and
 * AddProfile, along with the time each lingers. A factory fetches what its holder depends on from
 * the container it is called with.
 */
#include "engine/profile/profile_holders.h"
#include "engine/profile/add_profile.h"
#include "engine/profile/profiles_overview_notifier.h"
#include "engine/profile/profiles_overview_sort_notifier.h"

#include "core/async/detached.h"
#include "core/async/wait_for.h"
#include "core/container/app_container.h"
#include "core/failure/error_presenter.h"
#include "core/localization/translations_provider.h"
#include "engine/profile/active_profile_selector.h"
#include "engine/profile/profile_importer.h"
#include "engine/profile/profile_repository.h"

using namespace std::chrono_literals;
using PF = ProfileFailure;

void registerProfileHolders(AppContainer &container) {
    container.registerHolder<ProfilesOverviewNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            // Built on the first call and shared by later ones, so its lifetime is not tied to a
            // single notifier.
            static const ProfilesOverviewSortNotifier sort;
            return new ProfilesOverviewNotifier(c.get<ProfileRepository>(), sort, c.get<ActiveProfileSelector>(),
                                                c.get<TranslationsProvider>().translations());
        },
        0ms);
    container.registerHolder<AddProfile>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new AddProfile(c.get<ProfileImporter>());
        },
        60s);
}
