#pragma once

#include "panel/account/subscribe_entity.h"
#include "panel/plan/plan_failure.h"
#include "panel/user/user_failure.h"
#include "core/async/async_state.h"
#include "core/logger/logger.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>

class PlanExpiryPrompt;

// Whether the signed-in user has no plan or an expired one, read from the panel once per
// holder. Never an error: when the subscription cannot be read, the plan counts as current.
class PlanExpiredNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"planExpired\"")
    VARCEL_APP_LOGGER(PlanExpiredNotifier)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(bool expired READ expired NOTIFY changed)
    Q_PROPERTY(PlanExpiryPrompt *prompt READ prompt CONSTANT)
    Q_MOC_INCLUDE("panel/plan/plan_expiry_prompt.h")
public:
    static constexpr const char *kHolder = "planExpired";

    // The user's subscription record as the panel has it now.
    using SubscriptionFetch = std::function<QCoro::Task<Result<SubscribeEntity, UserFailure>>()>;

    PlanExpiredNotifier(SubscriptionFetch fetch, const Translations &t, QObject *parent = nullptr);

    // Checks again (made, and for a new session).
    void build();

    AsyncState state() const { return m_value.state(); }
    bool expired() const { return m_value.state().hasData() && m_value.value(); }
    // When to ask the user to buy a plan, for the screen that shows this check.
    PlanExpiryPrompt *prompt() const { return m_prompt; }

    // No plan (id absent or 0), or an expiry that is set and passed.
    static bool isExpired(const SubscribeEntity &subscription);

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<Result<bool, PlanFailure>> check(SubscriptionFetch fetch);

    SubscriptionFetch m_fetch;
    AsyncValue<bool> m_value;
    PlanExpiryPrompt *m_prompt = nullptr;
};
