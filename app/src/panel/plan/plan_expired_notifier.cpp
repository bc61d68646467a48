/*
 * Answers whether the user's plan is missing or expired by awaiting the injected fetch in check()
 * and loading the resulting bool into m_value, whose changes go out as changed(). The constructor
 * starts the first check and then makes the prompt, which listens to that signal; build() runs the
 * same check again.
 */
#include "panel/plan/plan_expired_notifier.h"
#include "panel/plan/plan_expiry_prompt.h"

#include "core/session/auth_state_provider.h"

#include "panel/cache/cache_manager.h"
#include "panel/plan/plan_pack_name.h"
#include "panel/plan/plan_repository.h"
#include "panel/subscribe/subscribe_repository.h"
#include "panel/utils/panel_format.h"

#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"

#include <stdexcept>

PlanExpiredNotifier::PlanExpiredNotifier(SubscriptionFetch fetch, const Translations &t, QObject *parent)
    : QObject(parent), m_fetch(std::move(fetch)), m_value(t, [this] { Q_EMIT changed(); }, false) {
    build();
    m_prompt = new PlanExpiryPrompt(*this, this);
}

void PlanExpiredNotifier::build() { m_value.load(check(m_fetch)); }

bool PlanExpiredNotifier::isExpired(const SubscribeEntity &subscription) {
    return panel_format::isPlanExpired(subscription);
}

// The fetch is taken by value, so the coroutine's frame owns the callable while it is suspended.
QCoro::Task<Result<bool, PlanFailure>> PlanExpiredNotifier::check(SubscriptionFetch fetch) {
    std::optional<ErrorObject> error;
    try {
        const Result<SubscribeEntity, UserFailure> subscription = co_await fetch();
        if (subscription)
            co_return isExpired(*subscription);
        error = ErrorObject(subscription.error());
    } catch (...) {
        error = ErrorObject::fromCurrentException();
    }
    // A failure result and a thrown exception both end here and count as not expired, so a read
    // error raises no prompt.
    log().error(QStringLiteral("getSubscriptions error ") + error->toString(), *error);
    co_return false;
}

#include "moc_plan_expired_notifier.cpp"
