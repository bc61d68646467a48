/*
 * Registers the factories of the two holders behind the invitations screen. Each factory captures
 * nothing and takes its repository and translations, and for the overview also the cache, from the
 * container it is given, so they are looked up when a holder is made and not at registration.
 */
#include "panel/recommend/recommend_holders.h"

#include "panel/recommend/commission_list_model.h"
#include "panel/recommend/recommend_notifier.h"
#include "panel/recommend/add_user_invite.h"
#include "panel/cache/cache_manager.h"
#include "panel/recommend/invite_format.h"
#include "panel/recommend/recommend_repository.h"
#include "panel/utils/panel_format.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

void registerRecommendHolders(AppContainer &container) {
    // The zero delay of both registrations: a holder does not outlive its last lease.
    const std::chrono::milliseconds none{0};
    container.registerHolder<RecommendNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new RecommendNotifier(c.get<RecommendRepository>(), c.get<CacheManager>(),
                                         c.get<TranslationsProvider>().translations());
        },
        none);
    container.registerHolder<AddUserInvite>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new AddUserInvite(c.get<RecommendRepository>(), c.get<TranslationsProvider>().translations());
        },
        none);
}
