/*
 * Registers the factories that build the order holders from the container's services. Two of them
 * also connect their notifier to CurrentPlanSync: the details report an order that arrives paid or
 * completed, the order actions a checkout that succeeded or led to a payment page. The notifiers
 * themselves thus need to know nothing of the plan.
 */
#include "panel/order/order_holders.h"

#include "panel/order/order_action_notifier.h"
#include "panel/order/order_notifier.h"
#include "panel/order/order_package_notifier.h"
#include "panel/order/order_list_notifier.h"
#include "panel/order/order_detail_notifier.h"
#include "panel/order/order_repository.h"
#include "panel/plan/current_plan_sync.h"
#include "panel/plan/plan_repository.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"
#include "core/router/app_routes.h"
#include "core/utils/uri_utils.h"
#include "core/widget/dialog_view.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <stdexcept>

void registerOrderHolders(AppContainer &container, std::chrono::milliseconds detailLinger,
                          std::chrono::milliseconds refetch) {
    const std::chrono::milliseconds none{0};
    container.registerHolder<OrderListNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            // Building the list notifier reads nothing; the orders are requested when refresh() or
            // selectAll() is called.
            return new OrderListNotifier(c.get<OrderRepository>());
        },
        none);
    container.registerHolder<OrderDetailNotifier>(
        [refetch](AppContainer &c, const QVariant &key) -> QObject * {
            // Checked by type because QVariant::toString() converts quietly: the number 5 would
            // become "5" and a missing key an empty trade number.
            if (key.typeId() != QMetaType::QString)
                throw std::invalid_argument("an order's details need the trade number as key");
            auto *made = new OrderDetailNotifier(c.get<OrderRepository>(), key.toString(),
                                                 c.get<TranslationsProvider>().translations(), refetch);
            // A paid or completed order may have changed the user's plan.
            CurrentPlanSync *currentPlan = &c.get<CurrentPlanSync>();
            // The constructor has already started the first read, yet no order is missed by
            // connecting now: fetch() delivers through a queued call, which runs only once control
            // is back in the event loop.
            QObject::connect(made, &OrderDetailNotifier::orderDelivered, currentPlan, [currentPlan](const QVariantMap &order) {
                const int status = order.value(QStringLiteral("status")).toInt();
                // An order without a status reads as 0 and one marked cancelled carries 2, so
                // neither reports. An order is reported at each delivery with status 1 or 3, so
                // reading a paid order again reports it again.
                if (status == 1 || status == 3)
                    currentPlan->orderCompleted();
            });
            return made;
        },
        detailLinger);
    container.registerHolder<OrderNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            auto *made = new OrderNotifier(c.get<OrderRepository>(), c.get<PlanRepository>(),
                                           c.get<TranslationsProvider>().translations());
            // A checkout paid or handed to a payment page changes the user's plan, now or later.
            CurrentPlanSync *currentPlan = &c.get<CurrentPlanSync>();
            // The signal carries no arguments, so the outcome is read from the sender, which
            // already holds the state being published. Loading, Cancelled, Save and Error pass
            // without effect. With currentPlan as context, the connection ends when either object
            // is destroyed.
            QObject::connect(made, &OrderActionNotifier::published, currentPlan, [made, currentPlan] {
                if (made->kind() == OrderActionNotifier::Success || made->kind() == OrderActionNotifier::Payment)
                    currentPlan->orderCheckedOut();
            });
            return made;
        },
        none);
    container.registerHolder<OrderPackageNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            // This holder gets no connection to CurrentPlanSync, so what it publishes does not
            // reach the plan from here.
            return new OrderPackageNotifier(c.get<OrderRepository>(), c.get<TranslationsProvider>().translations());
        },
        none);
}
