#include "core/localization/translations.h"
#include "panel/plan/plan_expiry_prompt.h"
#include "panel/plan/plan_expired_notifier.h"
#include "support/async.h"

#include <QSignalSpy>
#include <QCoroTimer>
#include <QTest>
#include <gtest/gtest.h>

// The plan prompt's rule with no view: a check every 5 s once the plan is expired, and a
// request for the prompt only while none is open.
namespace {

// Answers on a later turn of the loop, as a panel does.
QCoro::Task<Result<SubscribeEntity, UserFailure>> subscriptionOnPlan(qint64 planId) {
    QTimer later;
    later.setSingleShot(true);
    later.start(1);
    co_await later;
    SubscribeEntity record;
    record.planId = planId;
    co_return record;
}

struct ExpiryCheck {
    explicit ExpiryCheck(qint64 planId)
        : plan(planId), holder([this] { return subscriptionOnPlan(plan); }, english) {}
    PlanExpiryPrompt &prompt() { return *holder.prompt(); }
    bool settle() { return waitUntil([&] { return holder.state().hasData(); }); }

    const Translations english = Translations::build(AppLocale::en);
    qint64 plan;
    PlanExpiredNotifier holder;
};

TEST(PlanExpiryPrompt, AnExpiredPlanAsksOnceUntilThePromptCloses) {
    // No plan: expired. The first answer comes after the prompt rule follows the holder.
    ExpiryCheck check(0);
    QSignalSpy asked(&check.prompt(), &PlanExpiryPrompt::promptRequested);
    ASSERT_TRUE(check.settle());
    ASSERT_TRUE(check.holder.expired());
    EXPECT_EQ(asked.count(), 1);
    EXPECT_TRUE(check.prompt().prompting());
    QTimer &timer = check.prompt().timer();
    EXPECT_EQ(timer.objectName(), "planCheckTimer");
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 5000);

    // Checks while it is open ask for nothing more.
    QSignalSpy ticks(&timer, &QTimer::timeout);
    timer.setInterval(20);
    ASSERT_TRUE(waitUntil([&] { return ticks.count() >= 3; }));
    EXPECT_EQ(asked.count(), 1);

    // Closed: the next check asks again, once.
    check.prompt().closed();
    EXPECT_FALSE(check.prompt().prompting());
    ASSERT_TRUE(waitUntil([&] { return asked.count() == 2; }));
    QTest::qWait(100);
    EXPECT_EQ(asked.count(), 2);

    // A new check (a new session) that finds it expired again: while the prompt is open,
    // nothing; once closed, at once, without waiting for the timer.
    timer.setInterval(5000);
    check.holder.build();
    ASSERT_TRUE(check.settle());
    EXPECT_EQ(asked.count(), 2);
    check.prompt().closed();
    check.holder.build();
    ASSERT_TRUE(check.settle());
    EXPECT_EQ(asked.count(), 3);
    EXPECT_TRUE(timer.isActive());
}

TEST(PlanExpiryPrompt, ACurrentPlanNeverAsks) {
    ExpiryCheck check(1);  // a plan without expiry
    QSignalSpy asked(&check.prompt(), &PlanExpiryPrompt::promptRequested);
    ASSERT_TRUE(check.settle());
    EXPECT_FALSE(check.holder.expired());
    check.holder.build();
    ASSERT_TRUE(check.settle());
    QTest::qWait(50);
    EXPECT_EQ(asked.count(), 0);
    EXPECT_FALSE(check.prompt().timer().isActive());
    EXPECT_FALSE(check.prompt().prompting());
}
}  // namespace
