#include "core/failure/exception_handler.h"

#include <gtest/gtest.h>

namespace {
struct StatsFailure {
    QString error;
};
}  // namespace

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
