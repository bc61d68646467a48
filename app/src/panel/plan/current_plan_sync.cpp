/*
 * Rereads the subscription after a checkout and compares it with the record from before, until
 * plan, expiry or allowance differ or the time runs out. Checkouts and completed orders start
 * settle() detached; it lets one refresh() run at a time, and later callers wait for the settled
 * signal. A new session raises a counter, by which a read begun earlier is recognised and ignored.
 */
#include "panel/plan/current_plan_sync.h"

#include "panel/cache/cache_manager.h"
#include "panel/subscribe/subscribe_repository.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/session/auth_state_provider.h"

#include <QCoroSignal>
#include <QPointer>

std::unique_ptr<CurrentPlanSync> CurrentPlanSync::create(AppContainer &container) {
    auto sync = std::make_unique<CurrentPlanSync>(container.get<SubscribeRepository>(), container.get<CacheManager>());
    // The callback keeps the raw pointer, which stays valid when ownership moves to the caller.
    CurrentPlanSync *made = sync.get();
    container.get<AuthStateProvider>().onNewSession(made, [made] { made->reset(); });
    return sync;
}

CurrentPlanSync::CurrentPlanSync(SubscribeRepository &subscriptions, CacheManager &cache, QObject *parent)
    : QObject(parent), m_subscriptions(subscriptions), m_cache(cache) {}

void CurrentPlanSync::orderCheckedOut() {
    // A second checkout during the wait keeps the first baseline; once the wait is over, the old
    // one is dropped and taken afresh.
    if (!pending())
        m_before.reset();
    m_pending = true;
    m_since.start();
    runDetached(settle(), QStringLiteral("reading the subscription after a checkout"));
}

void CurrentPlanSync::orderCompleted() {
    if (pending())
        runDetached(settle(), QStringLiteral("reading the subscription after an order"));
}

// With 30 minutes the limit is 1,800,000 ms: at 1,799,999 an effect is still awaited, at 1,800,000
// no longer.
bool CurrentPlanSync::pending() const {
    return m_pending && m_since.isValid() && m_since.elapsed() < std::chrono::milliseconds(kPendingFor).count();
}

void CurrentPlanSync::reset() {
    ++m_session;
    m_pending = false;
    m_before.reset();
}

QCoro::Task<void> CurrentPlanSync::settle() {
    if (m_running) {
        co_await qCoro(this, &CurrentPlanSync::settled);
        co_return;
    }
    if (!pending())
        co_return;
    QCoro::Task<void> reading = refresh();
    co_await std::move(reading);
}

QCoro::Task<void> CurrentPlanSync::refresh() {
    // The object may be destroyed during either await, so the guard is tested before members are
    // touched again.
    QPointer<CurrentPlanSync> self(this);
    const quint64 session = m_session;
    m_running = true;
    // The baseline must be taken before the fetch. A cache that fails to read is only logged, and
    // the fetch goes on.
    if (!m_before) {
        std::optional<SubscribeEntity> cached;
        try {
            QCoro::Task<std::optional<SubscribeEntity>> reading = m_cache.getSubscriptionData();
            cached = co_await std::move(reading);
        } catch (...) {
            log().warning(QStringLiteral("the cached subscription could not be read"), ErrorObject::fromCurrentException());
        }
        if (!self)
            co_return;
        if (cached)
            m_before = Effect{cached->planId, cached->expiredAt, cached->transferEnable};
    }
    QCoro::Task<Result<SubscribeEntity, UserFailure>> fetching = m_subscriptions.getSubscriptions(true);
    const Result<SubscribeEntity, UserFailure> fetched = co_await std::move(fetching);
    if (!self)
        co_return;
    // Cleared before the signals, so a slot that calls settle() does not wait for a read already
    // over.
    m_running = false;
    if (session != m_session) {
        // Read for the session before this one: what it says is not this account's plan.
    } else if (!fetched) {
        log().warning(QStringLiteral("the subscription could not be read after an order: ") + fetched.error().toString());
    } else {
        const Effect now{fetched->planId, fetched->expiredAt, fetched->transferEnable};
        if (!m_before)
            m_before = now;  // nothing was cached: the first read is what the order changes
        else if (*m_before != now)
            m_pending = false;  // the order shows
        Q_EMIT refreshed(fetched->planId ? QVariant(*fetched->planId) : QVariant());
    }
    // Emitted on failure and on a changed session too, since waiting callers resume only here.
    Q_EMIT settled();
}
