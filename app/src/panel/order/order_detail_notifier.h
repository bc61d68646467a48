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

// One order's details (a family by trade number). An unpaid order is read again 2 s after
// each answer while the holder lives; the timer goes with the holder.
class OrderDetailNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"orderDetail\" with the trade number as key")
    VARCEL_APP_LOGGER(OrderDetailNotifier)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(bool hasOrder READ hasOrder NOTIFY changed)
    Q_PROPERTY(QVariantMap order READ orderVariant NOTIFY changed)
public:
    static constexpr const char *kHolder = "orderDetail";

    static constexpr std::chrono::milliseconds kRefetch{2000};

    OrderDetailNotifier(OrderRepository &repository, QString tradeNo, const Translations &t,
                        std::chrono::milliseconds refetch = kRefetch, QObject *parent = nullptr);
    ~OrderDetailNotifier() override;

    AsyncState state() const { return m_value.state(); }
    bool hasOrder() const { return m_hasOrder; }
    const UserOrderEntity &value() const { return m_value.value(); }
    QVariantMap orderVariant() const { return m_hasOrder ? m_value.value().toQml() : QVariantMap(); }
    bool refetchPending() const { return m_timer.isActive(); }

    // Reads the order again; the last order stays shown meanwhile.
    void build();
    // Shows the order as cancelled at once, before the panel answers.
    Q_INVOKABLE void markCancelled();

Q_SIGNALS:
    void changed();
    // Each order the holder delivers (also an order marked cancelled).
    void orderDelivered(const QVariantMap &order);

private:
    QCoro::Task<Result<UserOrderEntity, OrderFailure>> fetch();

    OrderRepository &m_repository;
    QString m_tradeNo;
    AsyncValue<UserOrderEntity> m_value;
    bool m_hasOrder = false;
    QTimer m_timer;
};
