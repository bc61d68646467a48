#pragma once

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

// Place a new order: the user's unpaid order is cancelled first.
class OrderPackageNotifier : public OrderActionNotifier {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"orderPackage\"")
    VARCEL_APP_LOGGER(OrderPackageNotifier)
public:
    static constexpr const char *kHolder = "orderPackage";

    OrderPackageNotifier(OrderRepository &repository, const Translations &t, QObject *parent = nullptr);

    // Loading; each unpaid order is cancelled in the panel's order until the panel answers
    // true; then the order is saved (save with its trade number, or the error). A failed
    // list or cancel stops it with nothing saved, the state staying loading, and is
    // published as `placementFailed`.
    Q_INVOKABLE void attemptOrderPlacement(qint64 planId, const QString &period);
    Q_INVOKABLE void saveOrder(qint64 planId, const QString &period);

Q_SIGNALS:
    void placementFailed();

private:
    static QCoro::Task<Result<void, OrderFailure>> place(QPointer<OrderPackageNotifier> self, OrderRepository &repository,
                                                         qint64 planId, QString period);
    static QCoro::Task<Result<void, OrderFailure>> save(QPointer<OrderPackageNotifier> self, OrderRepository &repository,
                                                        qint64 planId, QString period);

    OrderRepository &m_repository;
};
