#include "panel/order/order_list_notifier.h"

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

OrderListNotifier::OrderListNotifier(OrderRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository) {}

QCoro::Task<Result<QList<UserOrderEntity>, OrderFailure>> OrderListNotifier::selectAll() {
    const Logger logger = log();
    QCoro::Task<Result<QList<UserOrderEntity>, OrderFailure>> listing = m_repository.watchAll();
    Result<QList<UserOrderEntity>, OrderFailure> orders = co_await std::move(listing);
    // The screen then shows no orders: the log says which record was refused.
    if (!orders)
        logger.warning(QStringLiteral("the order list could not be read: ") + orders.error().toString(), ErrorObject(orders.error()));
    co_return orders;
}

void OrderListNotifier::refresh() {
    setState(AsyncState::loading());
    QCoro::connect(selectAll(), this, [this](const Result<QList<UserOrderEntity>, OrderFailure> &orders) {
        if (orders)
            m_orders.setRecords(*orders);
        // The views' selection follows the new list before it shows.
        Q_EMIT fetched(bool(orders));
        // The views show the list as it stands either way: the failure is in the log.
        setState(orders ? AsyncState::data() : AsyncState::error({}, orders.error().toString()));
    });
}

void OrderListNotifier::setState(AsyncState state) {
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

#include "moc_order_list_notifier.cpp"
