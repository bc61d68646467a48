/*
 * Keeps the latest outcome of an order action and announces it to the views. publish() replaces
 * the whole state, so a trade number, address or failure from an earlier outcome does not linger.
 * The error texts are not stored but worked out from the state's failure each time they are read.
 */
#include "panel/order/order_action_notifier.h"

#include "panel/order/order_repository.h"
#include "panel/plan/current_plan_sync.h"
#include "panel/plan/plan_repository.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"
#include "core/router/app_routes.h"
#include "core/utils/uri_utils.h"
#include "core/widget/dialog_view.h"

#include <QQuickItem>
#include <QQuickWindow>

#include <stdexcept>

QString OrderActionNotifier::State::toString() const {
    switch (kind) {
    case Loading:
        return QStringLiteral("OrderState.loading()");
    case Cancelled:
        return QStringLiteral("OrderState.cancelled()");
    case Success:
        return QStringLiteral("OrderState.success()");
    case Save:
        return QStringLiteral("OrderState.save(tradeNo: %1)").arg(tradeNo);
    case Payment:
        return QStringLiteral("OrderState.payment(url: %1)").arg(url);
    case Error:
        // Nothing forces an Error state to carry a failure, so a missing one prints as empty text.
        return QStringLiteral("OrderState.error(error: %1)").arg(failure ? failure->toString() : QString());
    }
    return {};
}

// The translations are kept by reference and must outlive this object.
OrderActionNotifier::OrderActionNotifier(const Translations &t, QObject *parent)
    : QObject(parent), m_translations(t), m_action(&t) {}

QString OrderActionNotifier::errorType() const {
    if (!m_state.failure)
        return {};
    return ErrorPresenter(m_translations).errorToPair(ErrorObject(*m_state.failure)).type;
}

QString OrderActionNotifier::errorMessage() const {
    if (!m_state.failure)
        return {};
    return ErrorPresenter(m_translations).errorToPair(ErrorObject(*m_state.failure)).message.value_or(QString());
}

void OrderActionNotifier::publish(State state) {
    // Stored before the signal, because listeners read the new outcome back through the getters.
    m_state = std::move(state);
    Q_EMIT published();
}

#include "moc_order_action_notifier.cpp"
