#include "core/async/shared_read.h"
#include "support/async.h"

#include <QCoroTimer>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// A read that answers `value` after a moment, counting its starts; a negative value fails.
QCoro::Task<int> readLater(int value, int *starts) {
    ++*starts;
    co_await QCoro::sleepFor(20ms);
    if (value < 0)
        throw std::runtime_error("read failed");
    co_return value;
}

}  // namespace

// Callers under one key while a read runs all get its outcome, its value or its error; a
// caller under another key starts its own read without taking the first one's callers; a
// caller after the end starts a new read.
TEST(SharedRead, EveryCallerGetsTheOutcomeOfTheReadItJoined) {
    SharedRead<int, int> reads;
    int starts = 0;
    const auto join = [&](int key, int value) { return reads.join(key, [&starts, value] { return readLater(value, &starts); }); };

    auto first = join(1, 7);
    auto second = join(1, 8);
    auto otherKey = join(2, 9);
    auto third = join(1, 10);  // the read under way is the other key's: a new one
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(runTask(std::move(first)), 7);
    EXPECT_EQ(runTask(std::move(second)), 7);
    EXPECT_EQ(runTask(std::move(otherKey)), 9);
    EXPECT_EQ(runTask(std::move(third)), 10);

    EXPECT_EQ(runTask(join(1, 11)), 11);
    EXPECT_EQ(starts, 4);

    auto failing = join(1, -1);
    auto failingToo = join(1, 12);
    for (auto *task : {&failing, &failingToo})
        EXPECT_THROW(runTask(std::move(*task)), std::runtime_error);
    EXPECT_EQ(starts, 5);
}

// Callers that outlive the object their read was started by still get its outcome.
TEST(SharedRead, ReadsOutliveTheirStarter) {
    int starts = 0;
    QCoro::Task<int> first;
    QCoro::Task<int> second;
    {
        SharedRead<int, int> reads;
        first = reads.join(1, [&starts] { return readLater(3, &starts); });
        second = reads.join(1, [&starts] { return readLater(4, &starts); });
    }
    EXPECT_EQ(runTask(std::move(second)), 3);
    EXPECT_EQ(runTask(std::move(first)), 3);
    EXPECT_EQ(starts, 1);
}
