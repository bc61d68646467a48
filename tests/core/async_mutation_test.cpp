/*
 * Checks a MutationTracker that follows tasks without a value, where an action fails by throwing
 * and the callback receives the error as text. The state settles first and the callback follows
 * from the event loop, so the tests wait for it.
 */
#include "core/async/async_mutation.h"
#include "support/async.h"

#include <QCoroTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
// Reaching the end means success; the exception's text is what the failure callback is expected to
// receive.
QCoro::Task<void> after(std::chrono::milliseconds delay, bool fail) {
    co_await QCoro::sleepFor(delay);
    if (fail)
        throw std::runtime_error("outbound refused");
}
}  // namespace

TEST(AsyncMutation, TextForms) {
    EXPECT_EQ(AsyncMutation::idle().toString(), "AsyncMutation.idle()");
    EXPECT_EQ(AsyncMutation::inProgress().toString(), "AsyncMutation.inProgress()");
    EXPECT_EQ(AsyncMutation::fail("e", "s").toString(), "AsyncMutation.fail(error: e, stackTrace: s)");
    EXPECT_EQ(AsyncMutation::success().toString(), "AsyncMutation.success()");
}

TEST(MutationTracker, FailureCallbackRunsOnceAfterTheFrame) {
    QStringList errors;
    MutationTracker tracker([&](const QString &e) { errors << e; });
    EXPECT_EQ(tracker.state(), AsyncMutation::idle());
    // The -1 tells "Fail was never announced" apart from "announced before the callback ran",
    // which gives 0.
    int callbacksWhenSettled = -1;
    QObject::connect(&tracker, &MutationTracker::stateChanged, [&] {
        if (tracker.state().kind == AsyncMutation::Kind::Fail)
            callbacksWhenSettled = int(errors.size());
    });
    tracker.setFuture(after(10ms, true));
    EXPECT_TRUE(tracker.inProgress());
    ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(callbacksWhenSettled, 0);  // not while settling: after the current frame
    QTest::qWait(20);
    // Comparing the whole list checks the text and that the callback ran once.
    EXPECT_EQ(errors, QStringList{"outbound refused"});

    // A new callback sees the same failure once more.
    QStringList second;
    tracker.setOnFailure([&](const QString &e) { second << e; });
    ASSERT_TRUE(waitUntil([&] { return !second.isEmpty(); }));
    // Setting a new callback must not run the old one again.
    EXPECT_EQ(errors.size(), 1);
}

TEST(MutationTracker, ANewActionReplacesTheOld) {
    int successes = 0;
    QStringList errors;
    MutationTracker tracker([&](const QString &e) { errors << e; }, [&] { ++successes; });
    // This action would fail at about 80 ms, well inside the 120 ms wait that starts after the
    // second one succeeds.
    tracker.setFuture(after(80ms, true));
    tracker.setFuture(after(10ms, false));
    ASSERT_TRUE(waitUntil([&] { return successes == 1; }));
    QTest::qWait(120);  // the replaced action fails later and is ignored
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(tracker.state(), AsyncMutation::success());
}
