#pragma once

#include "panel/order/checkout_answer.h"
#include "panel/order/order_failure.h"
#include "panel/order/user_order_entity.h"

#include "core/utils/result.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <nlohmann/json.hpp>

class ApiProvider;
class AppContainer;
class CacheManager;

// The panel calls on the user's orders. Every call answers a value or an OrderFailure and
// never throws: a panel refusal carries the panel's message, a reply of the wrong shape (or
// an order status outside 0 to 4) is the unexpected case naming the problem.
class OrderRepository {
public:
    virtual ~OrderRepository() = default;
    static std::unique_ptr<OrderRepository> create(AppContainer &container);

    // The user's orders in the panel's order, display fields filled; a refusal of the panel
    // is an empty list.
    virtual QCoro::Task<Result<QList<UserOrderEntity>, OrderFailure>> watchAll() = 0;
    // One order with every display field filled.
    virtual QCoro::Task<Result<UserOrderEntity, OrderFailure>> selectOrderDetail(QString tradeNo) = 0;
    // The panel's verdict; an answer that is neither a success nor a refusal is false.
    virtual QCoro::Task<Result<bool, OrderFailure>> cancelOrder(QString tradeNo) = 0;
    // The new unpaid order's trade number; "coupon" is sent only when not empty.
    virtual QCoro::Task<Result<QString, OrderFailure>> saveOrder(QString coupon, qint64 planId, QString period) = 0;
    // What the checkout answered (see CheckoutAnswer); every failure is the unexpected case.
    virtual QCoro::Task<Result<CheckoutAnswer, OrderFailure>> orderCheckout(QString tradeNo, qint64 methodId) = 0;
};

class OrderRepositoryImpl : public OrderRepository {
public:
    OrderRepositoryImpl(ApiProvider &api, CacheManager &cache) : m_api(api), m_cache(cache) {}

    QCoro::Task<Result<QList<UserOrderEntity>, OrderFailure>> watchAll() override;
    QCoro::Task<Result<UserOrderEntity, OrderFailure>> selectOrderDetail(QString tradeNo) override;
    QCoro::Task<Result<bool, OrderFailure>> cancelOrder(QString tradeNo) override;
    QCoro::Task<Result<QString, OrderFailure>> saveOrder(QString coupon, qint64 planId, QString period) override;
    QCoro::Task<Result<CheckoutAnswer, OrderFailure>> orderCheckout(QString tradeNo, qint64 methodId) override;

    // Fills tradeNoText, statusEnum and totalAmountText; fails for a missing or unknown status.
    static Result<void, OrderFailure> builderOrderText(UserOrderEntity &order);
    // The symbol of the cached user settings, "￥" without one.
    QString getCurrencySymbol() const;

private:
    ApiProvider &m_api;
    CacheManager &m_cache;
};
