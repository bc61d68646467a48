// The subscription record against the local panel over real HTTP.

#include "panel/session_fixture.h"
#include "panel/subscribe/subscribe_repository.h"

#include <gtest/gtest.h>

// The holders a screen opens ask for the record at once: one exchange answers them all, and
// the caching caller's record is kept before it is answered; the next read is its own.
TEST(SubscribeRepository, ReadsAtOnceShareOneExchange) {
    SessionFixture f;
    f.signIn();
    SubscribeRepository &subscriptions = f.container.get<SubscribeRepository>();
    auto plain = subscriptions.getSubscriptions(false);
    auto caching = subscriptions.getSubscriptions(true);
    auto another = subscriptions.getSubscriptions(false);
    const auto cached = runTask(std::move(caching));
    ASSERT_TRUE(cached) << cached.error().toString().toStdString();
    const auto kept = runTask(f.cache().getSubscriptionData());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->planId, cached->planId);  // the record as the cache keeps it, secrets apart
    for (auto *task : {&plain, &another}) {
        const auto read = runTask(std::move(*task));
        ASSERT_TRUE(read);
        EXPECT_EQ(read->toJson(), cached->toJson());
    }
    EXPECT_EQ(f.hits("/api/v1/user/getSubscribe").size(), 1u);
    EXPECT_TRUE(runTask(subscriptions.getSubscriptions(false)));
    EXPECT_EQ(f.hits("/api/v1/user/getSubscribe").size(), 2u);
}
