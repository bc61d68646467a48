/*
 * Keeps the order state the screens follow and registers its holders with the container. For order
 * actions, a QML call starts a static coroutine, its task goes to m_action, and its states go
 * through publish, which stores and then signals them. Placing an order first cancels unpaid ones
 * and then runs the save step. The list is read on request; the details read themselves on
 * construction and again by timer after an unpaid answer. registerOrderHolders also links
 * delivered orders and published checkouts to CurrentPlanSync.
 */
#include "panel/order/order_notifiers.h"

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

// ---------------------------------------------------------------------------------------------

QString OrderActionNotifier::State::toString() const {
    // Without a default case a compiler can warn about a Kind that has no text. An Error that
    // carries no failure prints as "OrderState.error(error: )".
    switch (kind) {
    case Loading:
        return QStringLiteral("OrderState.loading()");
    case Cancelled:
        return QStringLiteral("OrderState.cancelled()");
    case Success:
        return QStringLiteral("OrderState.success()");
    case Save:
        return QStringLiteral("OrderState.save(tradeNo: %1)").arg(tradeNo);
    case Payment:
        return QStringLiteral("OrderState.payment(url: %1)").arg(url);
    case Error:
        return QStringLiteral("OrderState.error(error: %1)").arg(failure ? failure->toString() : QString());
    }
    return {};
}

OrderActionNotifier::OrderActionNotifier(const Translations &t, QObject *parent)
    : QObject(parent), m_translations(t), m_action(&t) {}

QString OrderActionNotifier::errorType() const {
    if (!m_state.failure)
        return {};
    return ErrorPresenter(m_translations).errorToPair(ErrorObject(*m_state.failure)).type;
}

QString OrderActionNotifier::errorMessage() const {
    if (!m_state.failure)
        return {};
    return ErrorPresenter(m_translations).errorToPair(ErrorObject(*m_state.failure)).message.value_or(QString());
}

// The state is stored before the signal goes out, because published carries no argument and
// listeners read kind(), url() and the other getters from it.
void OrderActionNotifier::publish(State state) {
    m_state = std::move(state);
    Q_EMIT published();
}

// ---------------------------------------------------------------------------------------------

OrderNotifier::OrderNotifier(OrderRepository &repository, PlanRepository &planRepository, const Translations &t,
                             QObject *parent)
    : OrderActionNotifier(t, parent), m_repository(repository), m_planRepository(planRepository) {}

void OrderNotifier::orderCancel(const QString &tradeNo) {
    m_action.setFuture(cancel(QPointer<OrderNotifier>(this), m_repository, tradeNo));
}

void OrderNotifier::userOrderCheckout(const QString &tradeNo, qint64 methodId) {
    m_action.setFuture(checkout(QPointer<OrderNotifier>(this), m_repository, m_planRepository, tradeNo, methodId));
}

OrderState OrderNotifier::checkoutOutcome(const nlohmann::json &data) {
    if (data.is_string())
        return OrderState{Payment, {}, QString::fromStdString(data.get<std::string>()), {}};
    // The type is tested before get<bool>(), which throws on a value that is not a boolean. The
    // text "true" was already taken as an address above, so it takes the JSON boolean to give
    // Success.
    if (data.is_boolean() && data.get<bool>())
        return OrderState{Success, {}, {}, {}};
    // Anything else (false, null, a number, a whole reply without "data") is no payment.
    return OrderState{Error, {}, {}, operationFailed()};
}

void OrderNotifier::openPaymentPage(QQuickItem *context) {
    if (kind() != Payment || UriUtils::launch(url(), UriUtils::webSchemes()) != UriUtils::Launch::failed)
        return;
    log().warning(QStringLiteral("the payment page could not be opened: the address is shown to copy"));
    // Without a window there is nowhere to show the dialog, and the warning is the only trace of
    // the failed launch.
    if (!context || !context->window())
        return;
    QVariantMap properties;
    properties.insert(QStringLiteral("address"), url());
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

QCoro::Task<Result<void, OrderFailure>> OrderNotifier::cancel(QPointer<OrderNotifier> self, OrderRepository &repository,
                                                              QString tradeNo) {
    self->publish(OrderState{});
    QCoro::Task<Result<bool, OrderFailure>> call = repository.cancelOrder(tradeNo);
    const Result<bool, OrderFailure> answered = co_await std::move(call);
    if (!self)
        co_return {};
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
    // An id of 0 is replaced by that of the first listed method: with ids 7 and 9 listed, a call
    // with 0 goes on as 7, while a call with 9 skips the list altogether.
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
        // methods is set whenever failed is not, so it can be read after the first test. An empty
        // list and a first method without an id both end here, before the checkout is requested.
        if (!failed && (methods->isEmpty() || !methods->first().id))
            failed = OrderFailure::unexpected(QStringLiteral("Payment channel is empty"));
        if (failed) {
            self->publish(OrderState{Error, {}, {}, *failed});
            co_return failure(*failed);
        }
        methodId = *methods->first().id;
    }
    QCoro::Task<Result<nlohmann::json, OrderFailure>> call = repository.orderCheckout(tradeNo, methodId);
    const Result<nlohmann::json, OrderFailure> answered = co_await std::move(call);
    if (!self)
        co_return {};
    OrderState outcome = answered ? checkoutOutcome(*answered) : OrderState{Error, {}, {}, answered.error()};
    // Covers two cases: the call failed, or it succeeded with an answer that is no payment, such
    // as false. Either way the task fails along with the published state.
    const std::optional<OrderFailure> failed = outcome.failure;
    self->publish(std::move(outcome));
    if (failed)
        co_return failure(*failed);
    co_return {};
}

// ---------------------------------------------------------------------------------------------

OrderPackageNotifier::OrderPackageNotifier(OrderRepository &repository, const Translations &t, QObject *parent)
    : OrderActionNotifier(t, parent), m_repository(repository) {}

void OrderPackageNotifier::attemptOrderPlacement(qint64 planId, const QString &period) {
    m_action.setFuture(place(QPointer<OrderPackageNotifier>(this), m_repository, planId, period));
}

void OrderPackageNotifier::saveOrder(qint64 planId, const QString &period) {
    m_action.setFuture(save(QPointer<OrderPackageNotifier>(this), m_repository, planId, period));
}

// Cancels, then saves, under one task. With statuses 3, 0, 0 the first order is skipped and the
// second is cancelled; if the panel answers true the third is left alone, if false it is tried
// too. When both answers are false the save still follows, since failed is set by a failed call
// and not by a false answer.
QCoro::Task<Result<void, OrderFailure>> OrderPackageNotifier::place(QPointer<OrderPackageNotifier> self,
                                                                    OrderRepository &repository, qint64 planId,
                                                                    QString period) {
    self->publish(OrderState{});
    QCoro::Task<Result<QList<UserOrderEntity>, OrderFailure>> listed = repository.watchAll();
    const Result<QList<UserOrderEntity>, OrderFailure> orders = co_await std::move(listed);
    std::optional<OrderFailure> failed;
    if (!orders)
        failed = OrderFailure::unexpected(ErrorObject(orders.error()));
    // After a failed read the loop runs over an empty list, and failed, already set, decides
    // below. self is tested on each turn because the cancel before it was a wait, and the
    // repository must not be used for a holder that is gone.
    for (const UserOrderEntity &order : orders ? *orders : QList<UserOrderEntity>()) {
        if (!self)
            co_return {};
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
        if (*cancelled)
            break;
    }
    if (!self)
        co_return {};
    if (failed) {
        Q_EMIT self->placementFailed();
        co_return failure(*failed);
    }
    // save publishes Loading once more, so listeners get two Loading states before Save or Error.
    // Its result becomes the result of the whole placement.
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

// ---------------------------------------------------------------------------------------------

OrderListNotifier::OrderListNotifier(OrderRepository &repository, QObject *parent)
    : QObject(parent), m_repository(repository) {}

QCoro::Task<Result<QList<UserOrderEntity>, OrderFailure>> OrderListNotifier::selectAll() {
    // Taken before the wait: this is a member coroutine, and once resumed it uses its locals
    // alone, so it does not depend on the holder still being there.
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
    // Giving this as the context drops the callback if the holder is destroyed before the read
    // answers; the captured pointer relies on that.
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
    // Unlike publish, this drops an equal state: a second refresh during a read sets loading again
    // and emits nothing.
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

// ---------------------------------------------------------------------------------------------

OrderDetailNotifier::OrderDetailNotifier(OrderRepository &repository, QString tradeNo, const Translations &t,
                                         std::chrono::milliseconds refetch, QObject *parent)
    : QObject(parent), m_repository(repository), m_tradeNo(std::move(tradeNo)), m_value(t, [this] { Q_EMIT changed(); }) {
    // Single shot, because each unpaid answer starts it anew: with 2000 ms and answers that take
    // 300 ms, reads begin at 0, 2.3 and 4.6 s. It is set up before build(), whose answer may start
    // it.
    m_timer.setSingleShot(true);
    m_timer.setInterval(refetch);
    connect(&m_timer, &QTimer::timeout, this, &OrderDetailNotifier::build);
    build();
}

OrderDetailNotifier::~OrderDetailNotifier() {
    log().debug(QStringLiteral("disposing"));
    m_timer.stop();
}

void OrderDetailNotifier::build() { m_value.load(fetch()); }

QCoro::Task<Result<UserOrderEntity, OrderFailure>> OrderDetailNotifier::fetch() {
    // The holder may be destroyed while the read runs, so members are reached through self after
    // the wait. A failed read skips the block below: it starts no timer and delivers no order.
    QPointer<OrderDetailNotifier> self(this);
    QCoro::Task<Result<UserOrderEntity, OrderFailure>> call = m_repository.selectOrderDetail(m_tradeNo);
    Result<UserOrderEntity, OrderFailure> order = co_await std::move(call);
    if (self && order) {
        // Set before the order is returned to m_value, so that a changed signal raised there finds
        // hasOrder() true.
        self->m_hasOrder = true;
        // Only an unpaid order is followed: the user pays it on the panel's page.
        if (order->status == 0)
            self->m_timer.start();
        // Delivered once the value holds it.
        QMetaObject::invokeMethod(
            self, [self] { if (self && self->m_hasOrder) Q_EMIT self->orderDelivered(self->orderVariant()); },
            Qt::QueuedConnection);
    }
    co_return order;
}

// Edits a copy of the held order and puts it back, and does nothing until a first order has
// arrived. The timer is left alone, so a pending read that succeeds replaces this mark with the
// panel's answer.
void OrderDetailNotifier::markCancelled() {
    if (!m_hasOrder)
        return;
    UserOrderEntity order = m_value.value();
    order.status = 2;
    order.statusEnum = OrderStateEnum::cancelled;
    m_value.setData(std::move(order));
    // Emitted directly, not queued as in fetch, because setData has already stored the order that
    // orderVariant() reads.
    Q_EMIT orderDelivered(orderVariant());
}

// ---------------------------------------------------------------------------------------------

void registerOrderHolders(AppContainer &container, std::chrono::milliseconds detailLinger,
                          std::chrono::milliseconds refetch) {
    const std::chrono::milliseconds none{0};
    container.registerHolder<OrderListNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new OrderListNotifier(c.get<OrderRepository>());
        },
        none);
    container.registerHolder<OrderDetailNotifier>(
        [refetch](AppContainer &c, const QVariant &key) -> QObject * {
            // The key must itself hold a QString: a number is refused even though it could be
            // converted, and so is a missing key.
            if (key.typeId() != QMetaType::QString)
                throw std::invalid_argument("an order's details need the trade number as key");
            auto *made = new OrderDetailNotifier(c.get<OrderRepository>(), key.toString(),
                                                 c.get<TranslationsProvider>().translations(), refetch);
            // A paid or completed order may have changed the user's plan.
            CurrentPlanSync *currentPlan = &c.get<CurrentPlanSync>();
            // The constructor has already begun the first read, but its delivery is queued, so it
            // comes after this connection is made.
            QObject::connect(made, &OrderDetailNotifier::orderDelivered, currentPlan, [currentPlan](const QVariantMap &order) {
                // A missing status reads as 0 and is passed over like an unpaid order, as is the 2
                // set by markCancelled.
                const int status = order.value(QStringLiteral("status")).toInt();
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
            // Connected before the holder is handed out, so its first published state is seen. The
            // handler reads kind() from the holder, as the signal carries no state, and passes
            // over Loading, Cancelled and Error.
            QObject::connect(made, &OrderActionNotifier::published, currentPlan, [made, currentPlan] {
                if (made->kind() == OrderActionNotifier::Success || made->kind() == OrderActionNotifier::Payment)
                    currentPlan->orderCheckedOut();
            });
            return made;
        },
        none);
    container.registerHolder<OrderPackageNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new OrderPackageNotifier(c.get<OrderRepository>(), c.get<TranslationsProvider>().translations());
        },
        none);
}

#include "moc_order_notifiers.cpp"
