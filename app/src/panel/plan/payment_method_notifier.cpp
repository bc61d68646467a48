/*
 * Loads the payment methods once, on construction, and offers those with an id to QML; each change
 * of the loaded value is passed on as changed().
 */
#include "panel/plan/payment_method_notifier.h"

#include "core/session/auth_state_provider.h"

#include "panel/cache/cache_manager.h"
#include "panel/plan/plan_pack_name.h"
#include "panel/plan/plan_repository.h"
#include "panel/subscribe/subscribe_repository.h"
#include "panel/utils/panel_format.h"

#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

#include <stdexcept>

PaymentMethodNotifier::PaymentMethodNotifier(PlanRepository &repository, const Translations &t, QObject *parent)
    : QObject(parent), m_value(t, [this] { Q_EMIT changed(); }) {
    // Started in the body, when m_value and its callback are already built.
    m_value.load(repository.selectOrderPaymentMethodList());
}

QVariantList PaymentMethodNotifier::methods() const {
    QVariantList methods;
    // value() still holds the methods without an id, so its indexes may differ from this list's.
    for (const OrderPaymentMethodEntity &method : m_value.value())
        if (method.id)
            methods << method.toQml();
    return methods;
}

#include "moc_payment_method_notifier.cpp"
