/*
 * Cancels or checks out an existing order and opens the payment page that a checkout gives.
 * orderCancel and userOrderCheckout each start a static coroutine and hand its task to m_action;
 * the coroutine publishes Loading first and one final state later, unless the notifier is
 * destroyed meanwhile. checkout asks the repository and turns the answer into a state through
 * checkoutOutcome. openPaymentPage works from that state, so it does nothing until a checkout has
 * ended in Payment.
 */
#include "panel/order/order_notifier.h"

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

OrderNotifier::OrderNotifier(OrderRepository &repository, PlanRepository &planRepository, const Translations &t,
                             QObject *parent)
    : OrderActionNotifier(t, parent), m_repository(repository), m_planRepository(planRepository) {}

void OrderNotifier::orderCancel(const QString &tradeNo) {
    m_action.setFuture(cancel(QPointer<OrderNotifier>(this), m_repository, tradeNo));
}

void OrderNotifier::userOrderCheckout(const QString &tradeNo, qint64 methodId) {
    m_action.setFuture(checkout(QPointer<OrderNotifier>(this), m_repository, m_planRepository, tradeNo, methodId));
}

OrderState OrderNotifier::checkoutOutcome(const CheckoutAnswer &answer) {
    switch (answer.kind) {
    case CheckoutAnswer::Kind::paymentAddress:
        return OrderState{Payment, {}, answer.address, {}};
    case CheckoutAnswer::Kind::paid:
        return OrderState{Success, {}, {}, {}};
    case CheckoutAnswer::Kind::notPaid:
        // Leaves the switch for the Error state below, so an answer of no payment reaches the
        // screens as a failure.
        break;
    }
    return OrderState{Error, {}, {}, operationFailed()};
}

void OrderNotifier::openPaymentPage(QQuickItem *context) {
    if (kind() != Payment || UriUtils::launch(url(), UriUtils::webSchemes()) != UriUtils::Launch::failed)
        return;
    log().warning(QStringLiteral("the payment page could not be opened: the address is shown to copy"));
    if (!context || !context->window())
        return;
    QVariantMap properties;
    properties.insert(QStringLiteral("address"), url());
    // The item and the properties are passed as arguments, not captured: a coroutine keeps its
    // parameters in its own frame, while captures would be gone with this temporary lambda once
    // the statement ends, with the dialog still open.
    runDetached(
        [](QPointer<QQuickItem> over, QVariantMap shown) -> QCoro::Task<void> {
            if (!over)
                co_return;
            QCoro::Task<QVariant> showing =
                showDialogView(over, QUrl(Routes::viewUrl(u"panel/order/PaymentPageDialog.qml")), shown);
            co_await std::move(showing);
        }(context, properties),
        QStringLiteral("telling that the payment page could not be opened"));
}

// The coroutine may outlast the notifier, hence the QPointer and the trade number by value. self
// must be alive on entry, where Loading is published before the first wait, and the repository, a
// plain reference, has to outlive the call.
QCoro::Task<Result<void, OrderFailure>> OrderNotifier::cancel(QPointer<OrderNotifier> self, OrderRepository &repository,
                                                              QString tradeNo) {
    self->publish(OrderState{});
    QCoro::Task<Result<bool, OrderFailure>> call = repository.cancelOrder(tradeNo);
    const Result<bool, OrderFailure> answered = co_await std::move(call);
    if (!self)
        co_return {};
    // Tests whether the call succeeded, not the bool it carries: an answer of false still goes on
    // to Cancelled.
    if (!answered) {
        self->publish(OrderState{Error, {}, {}, answered.error()});
        co_return failure(answered.error());
    }
    self->publish(OrderState{Cancelled, {}, {}, {}});
    co_return {};
}

QCoro::Task<Result<void, OrderFailure>> OrderNotifier::checkout(QPointer<OrderNotifier> self, OrderRepository &repository,
                                                                PlanRepository &plans, QString tradeNo, qint64 methodId) {
    self->publish(OrderState{});
    if (methodId == 0) {
        std::optional<QList<OrderPaymentMethodEntity>> methods;
        std::optional<OrderFailure> failed;
        QCoro::Task<Result<QList<OrderPaymentMethodEntity>, PlanFailure>> call = plans.selectOrderPaymentMethodList();
        Result<QList<OrderPaymentMethodEntity>, PlanFailure> listed = co_await std::move(call);
        if (listed)
            methods = std::move(*listed);
        else
            failed = OrderFailure::unexpected(ErrorObject(listed.error()));
        if (!self)
            co_return {};
        if (!failed && (methods->isEmpty() || !methods->first().id))
            failed = OrderFailure::unexpected(QStringLiteral("Payment channel is empty"));
        if (failed) {
            self->publish(OrderState{Error, {}, {}, *failed});
            co_return failure(*failed);
        }
        methodId = *methods->first().id;
    }
    QCoro::Task<Result<CheckoutAnswer, OrderFailure>> call = repository.orderCheckout(tradeNo, methodId);
    const Result<CheckoutAnswer, OrderFailure> answered = co_await std::move(call);
    if (!self)
        co_return {};
    OrderState outcome = answered ? checkoutOutcome(*answered) : OrderState{Error, {}, {}, answered.error()};
    // Copied out first, because outcome is moved into publish on the next line and the task's own
    // result still depends on the failure.
    const std::optional<OrderFailure> failed = outcome.failure;
    self->publish(std::move(outcome));
    if (failed)
        co_return failure(*failed);
    co_return {};
}

#include "moc_order_notifier.cpp"
