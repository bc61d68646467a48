#pragma once

#include "panel/order/checkout_answer.h"
#include "panel/order/order_action_notifier.h"

#include "panel/order/order_failure.h"
#include "panel/order/user_order_entity.h"

#include "core/async/async_mutation.h"
#include "core/async/async_state.h"
#include "core/logger/logger.h"
#include "core/model/record_list_model.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QTimer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

class AppContainer;
class OrderRepository;
class PlanRepository;

// Cancel and check out an existing order.
class OrderNotifier : public OrderActionNotifier {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"order\"")
    VARCEL_APP_LOGGER(OrderNotifier)
public:
    static constexpr const char *kHolder = "order";

    OrderNotifier(OrderRepository &repository, PlanRepository &planRepository, const Translations &t,
                  QObject *parent = nullptr);

    // Loading, then cancelled whatever the panel answered, or the error.
    Q_INVOKABLE void orderCancel(const QString &tradeNo);
    // Loading, then the payment address, success (the panel answered true: nothing to pay)
    // or the error. A method id of 0 takes the first method offered.
    Q_INVOKABLE void userOrderCheckout(const QString &tradeNo, qint64 methodId);

    // What a checkout's data mean: a text is the address, only true is paid.
    static OrderState checkoutOutcome(const CheckoutAnswer &answer);

    // Opens the payment address of the `payment` state in the browser, as an http or https
    // address only. Where the desktop cannot open it, a dialog over the window of `context`
    // says so and gives the address to copy, so the order can still be paid.
    Q_INVOKABLE void openPaymentPage(QQuickItem *context);

private:
    static QCoro::Task<Result<void, OrderFailure>> cancel(QPointer<OrderNotifier> self, OrderRepository &repository,
                                                          QString tradeNo);
    static QCoro::Task<Result<void, OrderFailure>> checkout(QPointer<OrderNotifier> self, OrderRepository &repository,
                                                            PlanRepository &plans, QString tradeNo, qint64 methodId);

    OrderRepository &m_repository;
    PlanRepository &m_planRepository;
};
