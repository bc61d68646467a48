#pragma once

// The order state the screens follow: the order list, one order's details (followed while
// unpaid), the actions on an existing order (cancel, check out) and the placing of a new one.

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

// The outcome of an order action, published by both action holders. Each state is
// published as `published`, also when it equals the one before (a view's busy flag needs
// every one); `kind` and its fields read the state being published.
class OrderActionNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"order\" or \"orderPackage\"")
    Q_PROPERTY(Kind kind READ kind NOTIFY published)
    Q_PROPERTY(bool loading READ loading NOTIFY published)
    Q_PROPERTY(QString tradeNo READ tradeNo NOTIFY published)
    Q_PROPERTY(QString url READ url NOTIFY published)
    Q_PROPERTY(QString errorType READ errorType NOTIFY published)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY published)
    Q_PROPERTY(MutationTracker *action READ action CONSTANT)
public:
    enum Kind { Loading, Cancelled, Success, Save, Payment, Error };
    Q_ENUM(Kind)

    struct State {
        Kind kind = Loading;
        QString tradeNo;                      // Save
        QString url;                          // Payment
        std::optional<OrderFailure> failure;  // Error

        // "OrderState.loading()", "OrderState.save(tradeNo: T)", "OrderState.error(error: ...)", ...
        QString toString() const;
        bool operator==(const State &) const = default;
    };

    OrderActionNotifier(const Translations &t, QObject *parent = nullptr);

    const State &state() const { return m_state; }
    Kind kind() const { return m_state.kind; }
    bool loading() const { return m_state.kind == Loading; }
    QString tradeNo() const { return m_state.tradeNo; }
    QString url() const { return m_state.url; }
    // The failure as the user reads it: its headline, and its message (empty when it has none).
    QString errorType() const;
    QString errorMessage() const;
    MutationTracker *action() { return &m_action; }

    void publish(State state);

Q_SIGNALS:
    void published();

protected:
    const Translations &m_translations;
    MutationTracker m_action;

private:
    State m_state;
};
using OrderState = OrderActionNotifier::State;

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
    static OrderState checkoutOutcome(const nlohmann::json &data);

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

// Registers "orderList", "orderDetail" (keyed by trade number, lingering `detailLinger`),
// "order" and "orderPackage".
void registerOrderHolders(AppContainer &container, std::chrono::milliseconds detailLinger = std::chrono::seconds(20),
                          std::chrono::milliseconds refetch = OrderDetailNotifier::kRefetch);
