/*
 * Runs the panel's order operations: each method fills a request, sends it through panelCall with
 * a reader that checks the answer's JSON shape, and awaits the result. The two reading methods
 * then complete the entities with display texts and the currency symbol. The three actions return
 * the panel's answer as it is and pass their errors through unexpectedOnly.
 */
#include "features/panel/order/order_repository.h"

#include "features/panel/cache/cache_manager.h"
#include "features/panel/http/api_provider.h"
#include "features/panel/http/panel_call.h"
#include "features/panel/order/order_requests.h"
#include "features/panel/plan/plan_repository.h"
#include "features/panel/utils/panel_format.h"

#include "core/container/app_container.h"
#include "core/utils/json_read.h"

namespace {

// An empty list is a valid answer. One element that is not an object throws for the whole list, so
// no partial list comes back.
QList<UserOrderEntity> readOrders(const nlohmann::json &data) {
    if (!data.is_array())
        throw FormatError("the panel's orders must be a list");
    QList<UserOrderEntity> orders;
    for (const nlohmann::json &element : data) {
        if (!element.is_object())
            throw FormatError("the panel's orders must be a list of objects");
        orders << UserOrderEntity::fromJson(element);
    }
    return orders;
}

UserOrderEntity readOrder(const nlohmann::json &data) {
    return UserOrderEntity::fromJson(json_read::object(data, "the panel's order"));
}

bool readCancelled(const nlohmann::json &data) {
    // Strict on purpose of type: a number 1 or the text "true" is refused, not converted.
    if (!data.is_boolean())
        throw FormatError("the panel's cancel answer must be a boolean");
    return data.get<bool>();
}

QString readTradeNo(const nlohmann::json &data) {
    if (!data.is_string())
        throw FormatError("the panel's new order must be a trade number text");
    return QString::fromStdString(data.get<std::string>());
}

}  // namespace

std::unique_ptr<OrderRepository> OrderRepository::create(AppContainer &container) {
    return std::make_unique<OrderRepositoryImpl>(container.get<ApiProvider>(), container.get<CacheManager>());
}

// Fills the texts that the list and the detail share. Both checks come before the first write, so
// an order that fails is left as it was read.
Result<void, OrderFailure> OrderRepositoryImpl::builderOrderText(UserOrderEntity &order) {
    if (!order.status)
        return failure(OrderFailure::unexpected(QStringLiteral("an order needs its \"status\"")));
    const Result<OrderStateEnum, OrderFailure> state = order_state::getByType(*order.status);
    if (!state)
        return failure(state.error());
    order.tradeNoText = order.tradeNo;
    order.statusEnum = *state;
    order.totalAmountText = panel_format::moneyFormat(order.totalAmount);
    return {};
}

// Taken from the cached user config, so it needs no request of its own.
QString OrderRepositoryImpl::getCurrencySymbol() const { return PlanRepositoryImpl::currencySymbol(m_cache.getUserConfig()); }

// An error answer reads as no orders; an order whose state is unknown fails the list.
QCoro::Task<Result<QList<UserOrderEntity>, OrderFailure>> OrderRepositoryImpl::watchAll() {
    UserOrderRequest request;
    QCoro::Task<Result<QList<UserOrderEntity>, OrderFailure>> called =
        panelCall<QList<UserOrderEntity>, OrderFailure>(m_api, std::move(request), readOrders);
    Result<QList<UserOrderEntity>, OrderFailure> orders = co_await std::move(called);
    // Only an unexpected failure reaches the caller. Any other error becomes a successful empty
    // list, which the caller can't tell from a user without orders.
    if (!orders)
        co_return orders.error().isUnexpected() ? orders : QList<UserOrderEntity>();
    // Read once for the list, after the answer has arrived, so all its orders show the same
    // symbol.
    const QString symbol = getCurrencySymbol();
    for (UserOrderEntity &order : *orders) {
        // The first order that can't be filled ends the loop and its failure replaces the list,
        // including orders already filled.
        if (auto filled = builderOrderText(order); !filled)
            co_return failure(filled.error());
        order.currencySymbol = symbol;
    }
    co_return orders;
}

// Reads one order with the price texts that the list leaves out. It asks more of the record than
// watchAll does: an order without a plan or period can be listed but fails here.
QCoro::Task<Result<UserOrderEntity, OrderFailure>> OrderRepositoryImpl::selectOrderDetail(QString tradeNo) {
    UserOrderDetailRequest request;
    request.addParam(QStringLiteral("trade_no"), tradeNo.toStdString());
    QCoro::Task<Result<UserOrderEntity, OrderFailure>> called =
        panelCall<UserOrderEntity, OrderFailure>(m_api, std::move(request), readOrder);
    Result<UserOrderEntity, OrderFailure> read = co_await std::move(called);
    if (!read)
        co_return read;
    // A reference into the result, so the texts written below are part of what is returned.
    UserOrderEntity &order = *read;
    if (auto filled = builderOrderText(order); !filled)
        co_return failure(filled.error());
    // Must stay ahead of the package price, which dereferences both.
    if (!order.plan || !order.period)
        co_return failure(OrderFailure::unexpected(QStringLiteral("an order needs its \"plan\" and \"period\"")));
    order.packagePriceText = panel_format::packageCycleNamePrice(*order.plan, *order.period);
    order.balancePriceText = panel_format::moneyFormat(order.balanceAmount);
    order.discountAmountText = panel_format::moneyFormat(order.discountAmount);
    order.currencySymbol = getCurrencySymbol();
    co_return read;
}

// The actions' error answers are wrapped in the unexpected case, which presentation looks
// through, so the user reads the panel's message.
QCoro::Task<Result<bool, OrderFailure>> OrderRepositoryImpl::cancelOrder(QString tradeNo) {
    UserOrderCancelRequest request;
    request.addParam(QStringLiteral("trade_no"), tradeNo.toStdString());
    QCoro::Task<Result<bool, OrderFailure>> called = panelCall<bool, OrderFailure>(m_api, std::move(request), readCancelled);
    auto answer = co_await std::move(called);
    // A false from the panel is still a success here; callers have to look at the value as well as
    // at the error.
    co_return unexpectedOnly(std::move(answer));
}

// Places an order and returns its trade number, which the detail, cancel and checkout calls take
// as their key.
QCoro::Task<Result<QString, OrderFailure>> OrderRepositoryImpl::saveOrder(QString coupon, qint64 planId, QString period) {
    SaveOrderRequest request;
    request.addParam(QStringLiteral("period"), period.toStdString());
    // Sent as a number, while the period goes as text.
    request.addParam(QStringLiteral("plan_id"), planId);
    // Without a coupon the parameter is left out altogether, not sent as an empty text.
    if (!coupon.isEmpty())
        request.addParam(QStringLiteral("coupon"), coupon.toStdString());
    QCoro::Task<Result<QString, OrderFailure>> called = panelCall<QString, OrderFailure>(m_api, std::move(request), readTradeNo);
    auto answer = co_await std::move(called);
    co_return unexpectedOnly(std::move(answer));
}

QCoro::Task<Result<nlohmann::json, OrderFailure>> OrderRepositoryImpl::orderCheckout(QString tradeNo, qint64 methodId) {
    OrderCheckoutRequest request;
    request.addParam(QStringLiteral("trade_no"), tradeNo.toStdString());
    request.addParam(QStringLiteral("method"), methodId);
    QCoro::Task<Result<nlohmann::json, OrderFailure>> called =
        panelCall<nlohmann::json, OrderFailure>(m_api, std::move(request), [](const nlohmann::json &data) { return data; });
    auto answer = co_await std::move(called);
    co_return unexpectedOnly(std::move(answer));
}
