#pragma once

#include "panel/plan/order_payment_method_entity.h"
#include "core/async/async_state.h"

#include <QList>
#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class PlanRepository;

// The payment methods this client offers, read once per holder.
class PaymentMethodNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"paymentMethod\"")
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(QVariantList methods READ methods NOTIFY changed)
public:
    static constexpr const char *kHolder = "paymentMethod";

    PaymentMethodNotifier(PlanRepository &repository, const Translations &t, QObject *parent = nullptr);

    AsyncState state() const { return m_value.state(); }
    const QList<OrderPaymentMethodEntity> &value() const { return m_value.value(); }
    // The methods a user can choose, in their QML form; one without an id is not offered.
    // Empty while they load.
    QVariantList methods() const;

Q_SIGNALS:
    void changed();

private:
    AsyncValue<QList<OrderPaymentMethodEntity>> m_value;
};
