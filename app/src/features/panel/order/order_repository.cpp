#include "features/panel/order/order_repository.h"

#include "features/panel/cache/cache_manager.h"
#include "features/panel/http/api_provider.h"
#include "features/panel/order/order_requests.h"
#include "features/panel/plan/plan_repository.h"
#include "features/panel/utils/panel_format.h"

#include "core/container/app_container.h"
#include "core/utils/json_read.h"

namespace {

const QString kOperationFailed = QStringLiteral("The operation failed");

// A failure of an order action: the panel's message (or the client's own) wrapped in the
// unexpected case, which presentation looks through, so the user reads the message.
OrderFailure actionFailure(const QString &message) {
    return OrderFailure::unexpected(ErrorObject(OrderFailure(OrderError(message))));
}

// Whatever a call threw (a reply that is no JSON object, a record of the wrong shape).
OrderFailure thrownFailure() { return OrderFailure::unexpected(ErrorObject::fromCurrentException()); }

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

}  // namespace

std::unique_ptr<OrderRepository> OrderRepository::create(AppContainer &container) {
    return std::make_unique<OrderRepositoryImpl>(container.get<ApiProvider>(), container.get<CacheManager>());
}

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

QCoro::Task<Result<QList<UserOrderEntity>, OrderFailure>> OrderRepositoryImpl::watchAll() {
    try {
        UserOrderRequest request;
        QCoro::Task<APIResponse> sent = m_api.request(std::move(request));
        const APIResponse response = co_await std::move(sent);
        const APISuccess *success = response.success();
        if (!success)
            co_return QList<UserOrderEntity>();
        QList<UserOrderEntity> orders = readOrders(success->value);
        const QString symbol = getCurrencySymbol();
        for (UserOrderEntity &order : orders) {
            if (auto filled = builderOrderText(order); !filled)
                co_return failure(filled.error());
            order.currencySymbol = symbol;
        }
        co_return orders;
    } catch (...) {
        co_return failure(thrownFailure());
    }
}

QCoro::Task<Result<UserOrderEntity, OrderFailure>> OrderRepositoryImpl::selectOrderDetail(QString tradeNo) {
    try {
        UserOrderDetailRequest request;
        request.addParam(QStringLiteral("trade_no"), tradeNo.toStdString());
        QCoro::Task<APIResponse> sent = m_api.request(std::move(request));
        const APIResponse response = co_await std::move(sent);
        if (const APIError *error = response.error())
            co_return failure(OrderFailure(OrderError(error->errorMessage)));
        const APISuccess *success = response.success();
        if (!success)
            co_return failure(OrderFailure::unexpected(QStringLiteral("Unknown error")));
        UserOrderEntity order = UserOrderEntity::fromJson(json_read::object(success->value, "the panel's order"));
        if (auto filled = builderOrderText(order); !filled)
            co_return failure(filled.error());
        if (!order.plan || !order.period)
            co_return failure(OrderFailure::unexpected(QStringLiteral("an order needs its \"plan\" and \"period\"")));
        order.packagePriceText = panel_format::packageCycleNamePrice(*order.plan, *order.period);
        order.balancePriceText = panel_format::moneyFormat(order.balanceAmount);
        order.discountAmountText = panel_format::moneyFormat(order.discountAmount);
        order.currencySymbol = getCurrencySymbol();
        co_return order;
    } catch (...) {
        co_return failure(thrownFailure());
    }
}

QCoro::Task<Result<bool, OrderFailure>> OrderRepositoryImpl::cancelOrder(QString tradeNo) {
    try {
        UserOrderCancelRequest request;
        request.addParam(QStringLiteral("trade_no"), tradeNo.toStdString());
        QCoro::Task<APIResponse> sent = m_api.request(std::move(request));
        const APIResponse response = co_await std::move(sent);
        if (const APIError *error = response.error())
            co_return failure(actionFailure(error->errorMessage));
        const APISuccess *success = response.success();
        if (!success)
            co_return false;
        if (!success->value.is_boolean())
            co_return failure(OrderFailure::unexpected(QStringLiteral("the panel's cancel answer must be a boolean")));
        co_return success->value.get<bool>();
    } catch (...) {
        co_return failure(thrownFailure());
    }
}

QCoro::Task<Result<QString, OrderFailure>> OrderRepositoryImpl::saveOrder(QString coupon, qint64 planId, QString period) {
    try {
        SaveOrderRequest request;
        request.addParam(QStringLiteral("period"), period.toStdString());
        request.addParam(QStringLiteral("plan_id"), planId);
        if (!coupon.isEmpty())
            request.addParam(QStringLiteral("coupon"), coupon.toStdString());
        QCoro::Task<APIResponse> sent = m_api.request(std::move(request));
        const APIResponse response = co_await std::move(sent);
        if (const APIError *error = response.error())
            co_return failure(actionFailure(error->errorMessage));
        const APISuccess *success = response.success();
        if (!success)
            co_return failure(actionFailure(kOperationFailed));
        if (!success->value.is_string())
            co_return failure(OrderFailure::unexpected(QStringLiteral("the panel's new order must be a trade number text")));
        co_return QString::fromStdString(success->value.get<std::string>());
    } catch (...) {
        co_return failure(thrownFailure());
    }
}

QCoro::Task<Result<nlohmann::json, OrderFailure>> OrderRepositoryImpl::orderCheckout(QString tradeNo, qint64 methodId) {
    try {
        OrderCheckoutRequest request;
        request.addParam(QStringLiteral("trade_no"), tradeNo.toStdString());
        request.addParam(QStringLiteral("method"), methodId);
        QCoro::Task<APIResponse> sent = m_api.request(std::move(request));
        const APIResponse response = co_await std::move(sent);
        if (const APIError *error = response.error())
            co_return failure(actionFailure(error->errorMessage));
        const APISuccess *success = response.success();
        if (!success)
            co_return failure(actionFailure(kOperationFailed));
        co_return success->value;
    } catch (...) {
        co_return failure(thrownFailure());
    }
}
