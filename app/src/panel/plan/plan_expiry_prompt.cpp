/*
 * Turns each changed() that finds the plan expired into an immediate prompt request and a freshly
 * started repeating timer, while m_prompting holds back further requests until closed() clears it.
 */
#include "panel/plan/plan_expiry_prompt.h"

#include "panel/plan/plan_expired_notifier.h"

PlanExpiryPrompt::PlanExpiryPrompt(PlanExpiredNotifier &check, QObject *parent) : QObject(parent), m_check(check) {
    m_timer.setObjectName(QStringLiteral("planCheckTimer"));
    m_timer.setParent(this);
    m_timer.setInterval(kInterval);
    connect(&m_timer, &QTimer::timeout, this, &PlanExpiryPrompt::checkNow);
    connect(&m_check, &PlanExpiredNotifier::changed, this, [this] {
        if (m_check.expired())
            restart();
    });
}

void PlanExpiryPrompt::restart() {
    m_timer.stop();
    checkNow();
    m_timer.start();
}

void PlanExpiryPrompt::checkNow() {
    // The timer is not stopped when the plan becomes current, so each tick tests expired() anew
    // and then does nothing.
    if (!m_check.expired() || m_prompting)
        return;
    m_prompting = true;
    Q_EMIT promptingChanged();
    Q_EMIT promptRequested();
}

void PlanExpiryPrompt::closed() {
    if (!m_prompting)
        return;
    m_prompting = false;
    Q_EMIT promptingChanged();
}

#include "moc_plan_expiry_prompt.cpp"
