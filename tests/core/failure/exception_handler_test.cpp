#include "core/failure/exception_handler.h"
#include "panel/user/user_failure.h"
#include "support/async.h"

#include <QCoroTimer>
#include <gtest/gtest.h>

namespace {
struct StatsFailure {
    QString error;
};

UserFailure toUserFailure(const ErrorObject &error, const std::optional<QString> &stackTrace) {
    return UserFailure::unexpected(error, stackTrace);
}

template <class G>
auto awaitOnce(G guarded) -> decltype(guarded.run()) {
    co_return co_await guarded;
}
}  // namespace

// Nothing runs until the guarded value is awaited; each run calls the body again.
TEST(ExceptionHandler, GuardedBodyRunsOnEachAwaitAndNotBefore) {
    int runs = 0;
    auto guarded = ExceptionHandler::exceptionHandler(
        [&runs]() -> QCoro::Task<Result<int, UserFailure>> { co_return ++runs; }, toUserFailure);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(runTask(awaitOnce(guarded)).value(), 1);
    EXPECT_EQ(runTask(guarded.run()).value(), 2);
    EXPECT_EQ(runTask(awaitOnce(guarded)).value(), 3);
}

TEST(ExceptionHandler, ThrownErrorBecomesTheMappersFailureAndStopsTheBody) {
    int steps = 0;
    const auto throwing = ExceptionHandler::exceptionHandler(
        [&steps]() -> QCoro::Task<Result<void, UserFailure>> {
            ++steps;
            throw std::runtime_error("disk full");
            ++steps;
            co_return {};
        },
        toUserFailure);
    const auto result = runTask(awaitOnce(throwing));
    ASSERT_FALSE(result);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(result.error(), UserFailure::unexpected(QStringLiteral("disk full")));

    // A failure the body returns passes unchanged.
    const auto refusing = ExceptionHandler::exceptionHandler(
        []() -> QCoro::Task<Result<void, UserFailure>> { co_return failure(UserFailure(UserExceptionError("no"))); },
        toUserFailure);
    EXPECT_EQ(runTask(refusing.run()).error(), UserFailure(UserExceptionError("no")));
}

// A run keeps its own body: the value it came from may go while the run waits.
TEST(ExceptionHandler, RunOutlivesTheGuardedValue) {
    QCoro::Task<Result<QString, UserFailure>> pending;
    {
        const QString kept = QStringLiteral("kept");
        auto guarded = ExceptionHandler::exceptionHandler(
            [kept]() -> QCoro::Task<Result<QString, UserFailure>> {
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
                co_return kept;
            },
            toUserFailure);
        pending = guarded.run();
    }
    EXPECT_EQ(runTask(std::move(pending)).value(), QStringLiteral("kept"));
}

// Values pass, each error event becomes the operation's failure, and the stream goes on;
// the source is listened to only while the guarded stream is.
TEST(StreamExceptionHandler, ErrorsBecomeFailuresAndTheStreamGoesOn) {
    bool sourceListened = false, sourceCancelled = false;
    EventStream<int> source({[&] { sourceListened = true; }, [&] { sourceCancelled = true; }});
    auto guarded = ExceptionHandler::streamExceptionHandler<int, StatsFailure>(
        source, [](const ErrorObject &error, const std::optional<QString> &) { return StatsFailure{error.toString()}; });
    EXPECT_FALSE(sourceListened);

    std::vector<Result<int, StatsFailure>> seen;
    auto subscription = guarded.listen([&](const Result<int, StatsFailure> &r) { seen.push_back(r); });
    EXPECT_TRUE(sourceListened);
    source.add(1);
    source.addError("error: command client closed");
    source.add(2);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].value(), 1);
    ASSERT_FALSE(seen[1].has_value());
    EXPECT_EQ(seen[1].error().error, "error: command client closed");
    EXPECT_EQ(seen[2].value(), 2);

    subscription.cancel();
    EXPECT_TRUE(sourceCancelled);
    EXPECT_EQ(source.listenerCount(), 0);
}

TEST(StreamExceptionHandler, GuardedStreamDroppedFirstLeavesNothingBehind) {
    EventStream<int> source;
    std::weak_ptr<int> witness;
    {
        auto token = std::make_shared<int>(0);
        witness = token;
        auto guarded = ExceptionHandler::streamExceptionHandler<int, StatsFailure>(
            source, [token](const ErrorObject &e, const std::optional<QString> &) { return StatsFailure{e.toString()}; });
        auto subscription = guarded.listen([](const Result<int, StatsFailure> &) {});
        source.add(1);
    }
    EXPECT_TRUE(witness.expired());  // no cycle keeps the mapper alive
    EXPECT_EQ(source.listenerCount(), 0);
}
