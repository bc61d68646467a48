/*
 * Registers the factories by which the container makes the four plan holders, each built from the
 * repositories, cache or translations it looks up at that moment. Only the detail factory reads
 * the lease key; the others ignore it. All four are registered with a zero duration.
 */
#include "panel/plan/plan_holders.h"

#include "core/session/auth_state_provider.h"

#include "panel/cache/cache_manager.h"
#include "panel/plan/current_plan_sync.h"
#include "panel/plan/payment_method_notifier.h"
#include "panel/plan/plan_detail_notifier.h"
#include "panel/plan/plan_expired_notifier.h"
#include "panel/plan/plan_list_notifier.h"
#include "panel/plan/plan_repository.h"
#include "panel/subscribe/subscribe_repository.h"
#include "panel/utils/panel_format.h"

#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

#include <stdexcept>

void registerPlanHolders(AppContainer &container) {
    const std::chrono::milliseconds none{0};
    container.registerHolder<PlanListNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new PlanListNotifier(c.get<PlanRepository>(), c.get<CurrentPlanSync>(),
                                        c.get<TranslationsProvider>().translations());
        },
        none);
    container.registerHolder<PlanDetailNotifier>(
        [](AppContainer &c, const QVariant &key) -> QObject * {
            // toLongLong() gives 0 for a key that is no number, so the flag is needed to tell that
            // from a real id: "12" gives 12, while "abc" throws before a holder is made.
            bool isNumber = false;
            const qint64 id = key.toLongLong(&isNumber);
            if (!isNumber)
                throw std::invalid_argument("a plan's details need the plan id as key");
            return new PlanDetailNotifier(c.get<PlanRepository>(), c.get<CacheManager>(), id,
                                          c.get<TranslationsProvider>().translations());
        },
        none);
    container.registerHolder<PaymentMethodNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new PaymentMethodNotifier(c.get<PlanRepository>(), c.get<TranslationsProvider>().translations());
        },
        none);
    container.registerHolder<PlanExpiredNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            // The record straight from the panel, not cached.
            SubscribeRepository *subscriptions = &c.get<SubscribeRepository>();
            // The lambda keeps a plain pointer, so the repository must outlive the holder and the
            // fetches it starts.
            auto *made = new PlanExpiredNotifier([subscriptions] { return subscriptions->getSubscriptions(); },
                                                 c.get<TranslationsProvider>().translations());
            // The constructor has already run the first check; this repeats it for a new session
            // on the same object, so views bound to it keep their connections.
            c.get<AuthStateProvider>().onNewSession(made, [made] { made->build(); });
            return made;
        },
        none);
}
