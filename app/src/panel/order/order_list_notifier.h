#pragma once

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

// The user's orders, read when asked (never on its own) into `orders`, whose roles are the
// order record's JSON keys; a failed read leaves the list as it was. `state` follows the
// reads: loading until the first read answers and while one runs.
class OrderListNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    VARCEL_APP_LOGGER(OrderListNotifier)
    QML_UNCREATABLE("leased as \"orderList\"")
    Q_PROPERTY(RecordListModel *orders READ orders CONSTANT)
    Q_PROPERTY(AsyncState state READ state NOTIFY stateChanged)
public:
    static constexpr const char *kHolder = "orderList";

    explicit OrderListNotifier(OrderRepository &repository, QObject *parent = nullptr);

    QCoro::Task<Result<QList<UserOrderEntity>, OrderFailure>> selectAll();
    RecordListModel *orders() { return &m_orders; }
    const AsyncState &state() const { return m_state; }
    // For views: reads the list anew into `orders` and answers with `fetched(ok)`.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void fetched(bool ok);
    void stateChanged();

private:
    void setState(AsyncState state);

    OrderRepository &m_repository;
    AsyncState m_state;
    RecordListModel m_orders{RecordListModel::rolesOf<UserOrderEntity>()};
};
