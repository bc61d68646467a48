/*
 * Turns each order operation into a request sent by panelCall, together with a reader that
 * converts the reply's JSON data into a value. List and detail replies then pass through
 * builderOrderText, which checks the status and fills the shared display texts, before the
 * currency symbol from the cached user settings is added. Cancel, save and checkout skip that step
 * and convert their errors with unexpectedOnly instead. The repository keeps references to the API
 * provider and the cache, so both must outlive it.
 */
#include "panel/order/order_repository.h"

#include "panel/cache/cache_manager.h"
#include "panel/http/api_provider.h"
#include "panel/http/panel_call.h"
#include "panel/order/order_requests.h"
#include "panel/plan/plan_repository.h"
#include "panel/utils/panel_format.h"

#include "core/container/app_container.h"
#include "core/utils/json_read.h"

namespace {

// Names one order of the list for the log: its place and, when it has a readable one, its
// trade number.
QString orderPlace(qsizetype index, const std::optional<QString> &tradeNo) {
    // The index counts from 0 and the text from 1, so index 2 reads "order 3 of the list". The
    // trade number is cut to 64 characters to keep a malformed reply from flooding the message.
    QString place = QStringLiteral("order %1 of the list").arg(index + 1);
    if (tradeNo)
        place += QStringLiteral(" (trade number %1)").arg(tradeNo->left(64));
    return place;
}

// This also runs on elements that have just failed to parse, so it checks for an object, the key
// and a string before reading. Indexing a const JSON object with a missing key is undefined
// behaviour in nlohmann::json, hence the contains test first.
std::optional<QString> tradeNoOf(const nlohmann::json &element) {
    if (!element.is_object() || !element.contains("trade_no") || !element["trade_no"].is_string())
        return std::nullopt;
    return QString::fromStdString(element["trade_no"].get<std::string>());
}

QList<UserOrderEntity> readOrders(const nlohmann::json &data) {
    if (!data.is_array())
        throw FormatError("the panel's orders must be a list");
    QList<UserOrderEntity> orders;
    for (const nlohmann::json &element : data) {
        try {
            if (!element.is_object())
                throw FormatError("not an object");
            orders << UserOrderEntity::fromJson(element);
        } catch (const std::exception &e) {
            // One bad element fails the whole list. Earlier elements were all appended, so
            // orders.size() is the index of the failing one: with two orders read, the message
            // names order 3.
            throw FormatError((orderPlace(orders.size(), tradeNoOf(element)) + QStringLiteral(": ") + QString::fromUtf8(e.what())).toStdString());
        }
    }
    return orders;
}

UserOrderEntity readOrder(const nlohmann::json &data) {
    return UserOrderEntity::fromJson(json_read::object(data, "the panel's order"));
}

bool readCancelled(const nlohmann::json &data) {
    // A number or text is rejected rather than converted, so a reply such as 1 does not pass for a
    // successful cancel.
    if (!data.is_boolean())
        throw FormatError("the panel's cancel answer must be a boolean");
    return data.get<bool>();
}

// The new order's trade number; no text is no order.
std::optional<QString> readTradeNo(const nlohmann::json &data) {
    if (!data.is_string())
        return std::nullopt;
    return QString::fromStdString(data.get<std::string>());
}

}  // namespace

// The message is nested inside the unexpected case, the same wrapping the actions' error answers
// get, so presentation can look through it in the same way.
OrderFailure operationFailed() {
    return OrderFailure::unexpected(ErrorObject(OrderFailure(OrderError(QStringLiteral("The operation failed")))));
}

std::unique_ptr<OrderRepository> OrderRepository::create(AppContainer &container) {
    return std::make_unique<OrderRepositoryImpl>(container.get<ApiProvider>(), container.get<CacheManager>());
}

// Both checks come before the first assignment, so a failure leaves the order unchanged. A missing
// trade number is no failure and simply leaves tradeNoText null.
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

QString OrderRepositoryImpl::getCurrencySymbol() const { return PlanRepositoryImpl::currencySymbol(m_cache.getUserConfig()); }

// An error answer reads as no orders; an order whose state is unknown fails the list.
QCoro::Task<Result<QList<UserOrderEntity>, OrderFailure>> OrderRepositoryImpl::watchAll() {
    UserOrderRequest request;
    QCoro::Task<Result<QList<UserOrderEntity>, OrderFailure>> called =
        panelCall<QList<UserOrderEntity>, OrderFailure>(m_api, std::move(request), offThread(readOrders));
    Result<QList<UserOrderEntity>, OrderFailure> orders = co_await std::move(called);
    // Only a refusal becomes the empty list; an unexpected failure is passed on. The caller can't
    // tell a refusal from a user without orders, so placing a new order then goes straight to
    // saving.
    if (!orders)
        co_return orders.error().isUnexpected() ? orders : QList<UserOrderEntity>();
    const QString symbol = getCurrencySymbol();
    // The loop goes by index because the error needs the order's position, and by reference
    // because the texts are written into the list that is returned. A status of 7 in the second
    // order fails everything with a message starting "order 2 of the list".
    for (qsizetype i = 0; i < orders->size(); ++i) {
        UserOrderEntity &order = (*orders)[i];
        if (auto filled = builderOrderText(order); !filled)
            co_return failure(OrderFailure::unexpected(orderPlace(i, order.tradeNo) + QStringLiteral(": ") + filled.error().toString()));
        order.currencySymbol = symbol;
    }
    co_return orders;
}

QCoro::Task<Result<UserOrderEntity, OrderFailure>> OrderRepositoryImpl::selectOrderDetail(QString tradeNo) {
    UserOrderDetailRequest request;
    request.addParam(QStringLiteral("trade_no"), tradeNo.toStdString());
    QCoro::Task<Result<UserOrderEntity, OrderFailure>> called =
        panelCall<UserOrderEntity, OrderFailure>(m_api, std::move(request), readOrder);
    Result<UserOrderEntity, OrderFailure> read = co_await std::move(called);
    // Unlike in watchAll, a refusal is returned as it is: there is no empty value that could stand
    // for a single order.
    if (!read)
        co_return read;
    // The reference points into the result, so what is filled in here is part of what is returned.
    UserOrderEntity &order = *read;
    if (auto filled = builderOrderText(order); !filled)
        co_return failure(filled.error());
    // Without its plan or period the order's price is unknown and stays null ("--" on screen);
    // the order can still be paid or cancelled.
    if (order.plan && order.period)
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
    co_return unexpectedOnly(std::move(answer));
}

QCoro::Task<Result<QString, OrderFailure>> OrderRepositoryImpl::saveOrder(QString coupon, qint64 planId, QString period) {
    SaveOrderRequest request;
    request.addParam(QStringLiteral("period"), period.toStdString());
    request.addParam(QStringLiteral("plan_id"), planId);
    if (!coupon.isEmpty())
        request.addParam(QStringLiteral("coupon"), coupon.toStdString());
    QCoro::Task<Result<std::optional<QString>, OrderFailure>> called =
        panelCall<std::optional<QString>, OrderFailure>(m_api, std::move(request), readTradeNo);
    auto answer = co_await std::move(called);
    // A call can succeed and still carry no trade number, when the reply's data is not a string.
    // That is turned into a failure here, so a caller that gets a success also gets the text the
    // reply held.
    if (answer && !*answer)
        co_return failure(operationFailed());
    // The reply's result holds an optional text while this method promises a plain one, so the
    // error is moved into a result of the right type before it is wrapped.
    if (!answer)
        co_return unexpectedOnly(Result<QString, OrderFailure>(failure(answer.error())));
    // The first star opens the result and the second the optional; the two checks above make both
    // valid.
    co_return **answer;
}

QCoro::Task<Result<CheckoutAnswer, OrderFailure>> OrderRepositoryImpl::orderCheckout(QString tradeNo, qint64 methodId) {
    OrderCheckoutRequest request;
    request.addParam(QStringLiteral("trade_no"), tradeNo.toStdString());
    request.addParam(QStringLiteral("method"), methodId);
    QCoro::Task<Result<CheckoutAnswer, OrderFailure>> called =
        panelCall<CheckoutAnswer, OrderFailure>(m_api, std::move(request), CheckoutAnswer::read);
    auto answer = co_await std::move(called);
    co_return unexpectedOnly(std::move(answer));
}
