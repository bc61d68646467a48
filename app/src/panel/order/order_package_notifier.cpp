/*
 * Orders a plan through two coroutines whose futures go to m_action: place lists the orders and
 * cancels unpaid ones before it goes on into save, which sends the order and publishes Save or
 * Error. Both are static and hold the notifier by QPointer, so it may be destroyed while a reply
 * is pending; after a wait, self is tested again before it is used. The repository is held by
 * plain reference and must outlive a running coroutine.
 */
#include "panel/order/order_package_notifier.h"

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

OrderPackageNotifier::OrderPackageNotifier(OrderRepository &repository, const Translations &t, QObject *parent)
    : OrderActionNotifier(t, parent), m_repository(repository) {}

void OrderPackageNotifier::attemptOrderPlacement(qint64 planId, const QString &period) {
    m_action.setFuture(place(QPointer<OrderPackageNotifier>(this), m_repository, planId, period));
}

void OrderPackageNotifier::saveOrder(qint64 planId, const QString &period) {
    m_action.setFuture(save(QPointer<OrderPackageNotifier>(this), m_repository, planId, period));
}

// The period is taken by value because the coroutine outlives the call that started it; a
// reference to the caller's string could dangle after the first suspension.
QCoro::Task<Result<void, OrderFailure>> OrderPackageNotifier::place(QPointer<OrderPackageNotifier> self,
                                                                    OrderRepository &repository, qint64 planId,
                                                                    QString period) {
    self->publish(OrderState{});
    QCoro::Task<Result<QList<UserOrderEntity>, OrderFailure>> listed = repository.watchAll();
    const Result<QList<UserOrderEntity>, OrderFailure> orders = co_await std::move(listed);
    std::optional<OrderFailure> failed;
    if (!orders)
        failed = OrderFailure::unexpected(ErrorObject(orders.error()));
    // A failed list makes this loop empty, and the failure is handled after it.
    for (const UserOrderEntity &order : orders ? *orders : QList<UserOrderEntity>()) {
        if (!self)
            co_return {};
        // An order without a status also compares unequal to 0 and is skipped.
        if (order.status != 0)
            continue;
        const QString tradeNo = order.tradeNo.value_or(QString());
        QCoro::Task<Result<bool, OrderFailure>> call = repository.cancelOrder(tradeNo);
        const Result<bool, OrderFailure> cancelled = co_await std::move(call);
        if (!cancelled) {
            failed = OrderFailure::unexpected(ErrorObject(cancelled.error()));
            break;
        }
        if (self)
            self->log().info(QStringLiteral("Order ") + tradeNo + QStringLiteral(" deleted before placing a new one."));
        // A false verdict moves on to the next unpaid order: if the first answers false and the
        // second true, a third is left alone. If none answers true, the new order is still saved.
        if (*cancelled)
            break;
    }
    // The empty result counts as success: a destroyed notifier ends the run with no signal and no
    // new order.
    if (!self)
        co_return {};
    if (failed) {
        Q_EMIT self->placementFailed();
        co_return failure(*failed);
    }
    QCoro::Task<Result<void, OrderFailure>> saved = save(self, repository, planId, period);
    co_return co_await std::move(saved);
}

QCoro::Task<Result<void, OrderFailure>> OrderPackageNotifier::save(QPointer<OrderPackageNotifier> self,
                                                                   OrderRepository &repository, qint64 planId,
                                                                   QString period) {
    self->publish(OrderState{});
    QCoro::Task<Result<QString, OrderFailure>> call = repository.saveOrder(QString(), planId, period);
    const Result<QString, OrderFailure> saved = co_await std::move(call);
    if (!self)
        co_return {};
    if (!saved) {
        self->publish(OrderState{Error, {}, {}, saved.error()});
        co_return failure(saved.error());
    }
    self->publish(OrderState{Save, *saved, {}, {}});
    co_return {};
}

#include "moc_order_package_notifier.cpp"
