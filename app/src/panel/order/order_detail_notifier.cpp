/*
 * Reads one order and keeps reading it while it is unpaid. build() hands fetch() to m_value, and
 * fetch() starts the timer after an unpaid answer, whose timeout calls build() again. Any other
 * status, or a failed read, leaves the timer unstarted, and the cycle rests until build() is
 * called.
 */
#include "panel/order/order_detail_notifier.h"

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

OrderDetailNotifier::OrderDetailNotifier(OrderRepository &repository, QString tradeNo, const Translations &t,
                                         std::chrono::milliseconds refetch, QObject *parent)
    : QObject(parent), m_repository(repository), m_tradeNo(std::move(tradeNo)), m_value(t, [this] { Q_EMIT changed(); }) {
    // A single shot restarted by the answer counts the pause from that answer, so a slow read is
    // not overtaken by the timer's next one.
    m_timer.setSingleShot(true);
    m_timer.setInterval(refetch);
    connect(&m_timer, &QTimer::timeout, this, &OrderDetailNotifier::build);
    build();
}

OrderDetailNotifier::~OrderDetailNotifier() {
    log().debug(QStringLiteral("disposing"));
    m_timer.stop();
}

void OrderDetailNotifier::build() { m_value.load(fetch()); }

QCoro::Task<Result<UserOrderEntity, OrderFailure>> OrderDetailNotifier::fetch() {
    // The holder may be gone when the coroutine resumes; the order is then returned without
    // touching any member.
    QPointer<OrderDetailNotifier> self(this);
    QCoro::Task<Result<UserOrderEntity, OrderFailure>> call = m_repository.selectOrderDetail(m_tradeNo);
    Result<UserOrderEntity, OrderFailure> order = co_await std::move(call);
    if (self && order) {
        self->m_hasOrder = true;
        // Only an unpaid order is followed: the user pays it on the panel's page.
        if (order->status == 0)
            self->m_timer.start();
        // Delivered once the value holds it.
        QMetaObject::invokeMethod(
            self, [self] { if (self && self->m_hasOrder) Q_EMIT self->orderDelivered(self->orderVariant()); },
            Qt::QueuedConnection);
    }
    co_return order;
}

void OrderDetailNotifier::markCancelled() {
    if (!m_hasOrder)
        return;
    UserOrderEntity order = m_value.value();
    // Both forms of the status change together, so readers of either see the cancellation. The
    // timer is not stopped: a pending refetch still asks the panel.
    order.status = 2;
    order.statusEnum = OrderStateEnum::cancelled;
    m_value.setData(std::move(order));
    // Emitted after setData() because orderVariant() reads the order from m_value.
    Q_EMIT orderDelivered(orderVariant());
}

#include "moc_order_detail_notifier.cpp"
