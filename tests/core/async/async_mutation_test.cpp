/*
 * Checks how a MutationTracker follows an action that answers with a Result. Setting a future puts
 * the tracker in progress; the outcome then settles the state and emits stateChanged, and the
 * callback runs later from the event loop. That is why the tests wait instead of checking at once.
 * The delays in the actions decide which of them ends first.
 */
#include "core/async/async_mutation.h"
#include "panel/user/user_failure.h"
#include "support/async.h"

#include <QCoroTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
// Failure here is a returned value, not an exception; throwingRun covers the other way an action
// can go wrong.
QCoro::Task<Result<void, UserFailure>> after(std::chrono::milliseconds delay, bool fail) {
    co_await QCoro::sleepFor(delay);
    if (fail)
        co_return failure(UserFailure(UserExceptionError(QStringLiteral("outbound refused"))));
    co_return Result<void, UserFailure>();
}

// Throws only after the sleep, so the error arrives when the tracker is already following the
// task.
QCoro::Task<Result<void, UserFailure>> throwingRun() {
    co_await QCoro::sleepFor(1ms);
    throw std::runtime_error("socket closed");
}
}  // namespace

TEST(AsyncMutation, TextForms) {
    EXPECT_EQ(AsyncMutation::idle().toString(), "AsyncMutation.idle()");
    EXPECT_EQ(AsyncMutation::inProgress().toString(), "AsyncMutation.inProgress()");
    EXPECT_EQ(AsyncMutation::fail("e", "s").toString(), "AsyncMutation.fail(error: e, stackTrace: s)");
    EXPECT_EQ(AsyncMutation::success().toString(), "AsyncMutation.success()");
}

TEST(MutationTracker, FailureCallbackRunsOnceAfterTheFrameWithThePresentedFailure) {
    QList<PresentationPair> errors;
    MutationTracker tracker(nullptr, [&](const PresentationPair &p) { errors << p; });
    EXPECT_EQ(tracker.state(), AsyncMutation::idle());
    // Stays -1 if the Fail state is never announced, so the 0 expected below proves both that the
    // observer ran and that it ran before the callback.
    int callbacksWhenSettled = -1;
    QObject::connect(&tracker, &MutationTracker::stateChanged, [&] {
        if (tracker.state().kind == AsyncMutation::Kind::Fail)
            callbacksWhenSettled = int(errors.size());
    });
    tracker.setFuture(after(10ms, true));
    EXPECT_TRUE(tracker.inProgress());
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(callbacksWhenSettled, 0);  // not while settling: after the current frame
    // Leaves time for a wrongly repeated call to show up before the count is checked.
    QTest::qWait(20);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], (PresentationPair{"Unexpected Error", QStringLiteral("outbound refused")}));
    EXPECT_EQ(tracker.errorMessage(), "outbound refused");
    EXPECT_EQ(tracker.state().error, "UserFailure.error(message: outbound refused)");

    // A new callback sees the same failure once more.
    QList<PresentationPair> second;
    tracker.setOnFailure([&](const PresentationPair &p) { second << p; });
    ASSERT_TRUE(waitUntil([&] { return !second.isEmpty(); }));
    QTest::qWait(20);
    // The first callback stays at one call: the settled failure is passed on to the new callback
    // alone.
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(second.size(), 1);
}

TEST(MutationTracker, ACallbackReplacedInTheSameTurnAsTheOutcomeRunsOnce) {
    int calls = 0;
    MutationTracker tracker;
    QObject::connect(&tracker, &MutationTracker::stateChanged, [&] {
        // The view rebuilds on the new state and hands over its callback again.
        if (tracker.state().kind == AsyncMutation::Kind::Fail)
            tracker.setOnFailure([&](const PresentationPair &) { ++calls; });
    });
    tracker.setFuture(after(5ms, true));
    ASSERT_TRUE(waitUntil([&] { return calls > 0; }));
    // Both the settling and the replacement made during it could schedule a call. The wait gives a
    // second one time to arrive.
    QTest::qWait(30);
    EXPECT_EQ(calls, 1);
}

TEST(MutationTracker, AThrownErrorSettlesAsAPresentedFailure) {
    QList<PresentationPair> errors;
    MutationTracker tracker(nullptr, [&](const PresentationPair &p) { errors << p; });
    tracker.setFuture(throwingRun());
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(tracker.state().kind, AsyncMutation::Kind::Fail);
    EXPECT_EQ(tracker.state().error, "socket closed");
    EXPECT_EQ(errors[0].type, "Unexpected Error");
    EXPECT_NE(errors[0].message.value_or(QString()), "unknown error");
}

TEST(MutationTracker, ANewActionReplacesTheOld) {
    int successes = 0;
    QList<PresentationPair> errors;
    MutationTracker tracker(nullptr, [&](const PresentationPair &p) { errors << p; }, [&] { ++successes; });
    // Both actions run at once: the success comes after about 10 ms, the old failure after about
    // 80 ms. The 120 ms wait that follows the success reaches past it.
    tracker.setFuture(after(80ms, true));
    tracker.setFuture(after(10ms, false));
    ASSERT_TRUE(waitUntil([&] { return successes == 1; }));
    QTest::qWait(120);  // the replaced action fails later and is ignored
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(tracker.state(), AsyncMutation::success());
}
