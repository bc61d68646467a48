/*
 * Tells the container how to make the two subscription holders and ties both to the session. Each
 * factory takes its dependencies from the container, creates the notifier, and has it start over
 * when a new session begins. The two fetch independently, but they get the same repository.
 */
#include "panel/subscribe/subscribe_holders.h"
#include "panel/subscribe/polling_subscribe_notifier.h"
#include "panel/subscribe/subscribe_notifier.h"
#include "panel/subscribe/subscribe_sync.h"

#include "core/session/auth_state_provider.h"
#include "panel/cache/cache_manager.h"
#include "panel/emergency/emergency_route.h"
#include "panel/subscribe/base64_hash_comparator.h"
#include "panel/utils/panel_format.h"
#include "engine/profile/active_profile_selector.h"
#include "engine/profile/profile_entity.h"
#include "engine/profile/profile_importer.h"

#include "core/async/detached.h"
#include "core/async/wait_for.h"
#include "core/container/app_container.h"
#include "core/http_client/app_http_client.h"
#include "core/localization/translations_provider.h"
#include "core/utils/owner_only.h"

#include <QFile>
#include <QPointer>
#include <stdexcept>

using namespace std::chrono_literals;

void registerSubscribeHolders(AppContainer &container) {
    container.registerHolder<SubscribeNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            // Takes the translations provider itself, because this notifier connects to its
            // language change signal.
            auto *notifier = new SubscribeNotifier(c.get<SubscribeRepository>(), c.get<SubscribeSync>(),
                                                   c.get<TranslationsProvider>());
            // The constructor fetches nothing, so the first build is started here; without it the
            // holder would wait for a language change or a new session.
            notifier->build();
            // Signed in again (a refused token signs out under the home screen): fetched
            // and synced for the new session.
            c.get<AuthStateProvider>().onNewSession(notifier, [notifier] { notifier->build(); });
            return notifier;
        },
        0ms);
    container.registerHolder<PollingSubscribeNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            // The constructor already starts the first fetch, so no call follows as for the other
            // holder.
            auto *polling = new PollingSubscribeNotifier(c.get<SubscribeRepository>(),
                                                         c.get<TranslationsProvider>().translations());
            // restart() and not refresh(), which would keep the old account's record on show and
            // be ignored while a fetch is under way.
            c.get<AuthStateProvider>().onNewSession(polling, [polling] { polling->restart(); });
            return polling;
        },
        0ms);
}
