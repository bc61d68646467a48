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
