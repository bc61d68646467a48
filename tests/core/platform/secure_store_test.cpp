#include "core/platform/secure_store.h"
#include "support/async.h"
#include "support/gated_secure_store.h"

#include <QElapsedTimer>
#include <QTest>

#include <QUuid>
#include <gtest/gtest.h>

namespace {

// The same contract for every store: a missing key reads as nothing, a write is read back,
// a removal (also of a missing key) succeeds and leaves nothing.
void checkRoundTrip(SecureStore &store) {
    const QString key = QStringLiteral("warp-license-key-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto missing = runTask(store.read(key));
    ASSERT_TRUE(missing) << missing.error().toStdString();
    EXPECT_FALSE(missing->has_value());

    auto written = runTask(store.write(key, QStringLiteral("secret-Ключ-密钥")));
    ASSERT_TRUE(written) << written.error().toStdString();
    auto read = runTask(store.read(key));
    ASSERT_TRUE(read) << read.error().toStdString();
    EXPECT_EQ(read->value_or(QString()), QStringLiteral("secret-Ключ-密钥"));

    ASSERT_TRUE(runTask(store.write(key, QString())));
    EXPECT_EQ(runTask(store.read(key))->value_or(QStringLiteral("none")), QString());

    ASSERT_TRUE(runTask(store.remove(key)));
    EXPECT_FALSE(runTask(store.read(key))->has_value());
    EXPECT_TRUE(runTask(store.remove(key)));
}

TEST(SecureStore, InMemoryStoreKeepsTheContract) {
    InMemorySecureStore store;
    checkRoundTrip(store);
}

// Runs against a real Secret Service; tests/support/secret_service_test.sh starts one.
TEST(SecretService, KeychainStoreKeepsTheContract) {
    if (qEnvironmentVariableIsEmpty("VARCEL_SECRET_SERVICE"))
        GTEST_SKIP() << "runs under tests/support/secret_service_test.sh with a Secret Service";
    KeychainSecureStore store(QStringLiteral("VarcelTests"));
    checkRoundTrip(store);
}

}  // namespace

// A keychain that keeps a call waiting (for its password, or for ever): each call ends with a
// failure saying so once the bound runs out. A write that lands after that is taken back, so
// no caller finds a value it was told was not stored; a later write on the key is kept.
TEST(SecureStore, EveryCallIsBoundedAndALateWriteIsTakenBack) {
    auto gate = std::make_shared<GatedSecureStore::Gate>();
    BoundedSecureStore store(std::make_unique<GatedSecureStore>(gate), std::chrono::milliseconds(200));
    QElapsedTimer watch;
    watch.start();
    const auto written = runTask(store.write(QStringLiteral("StoreKey.token"), QStringLiteral("late-token")));
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error(), "the keyring did not answer within 0.2 s (it may be waiting for its password)");
    EXPECT_FALSE(runTask(store.read(QStringLiteral("StoreKey.token"))));
    EXPECT_FALSE(runTask(store.remove(QStringLiteral("other"))));
    EXPECT_LT(watch.elapsed(), 2000);

    gate->release();
    EXPECT_TRUE(waitUntil([&] { return gate->waiting == 0 && !gate->store.values().contains("StoreKey.token"); }));
    ASSERT_TRUE(runTask(store.write(QStringLiteral("StoreKey.token"), QStringLiteral("in-time"))));
    EXPECT_EQ(runTask(store.read(QStringLiteral("StoreKey.token")))->value_or(QString()), "in-time");

    // A late write and one made while it still waited, which succeeds: the later value stays.
    auto slow = std::make_shared<GatedSecureStore::Gate>();
    BoundedSecureStore again(std::make_unique<GatedSecureStore>(slow), std::chrono::milliseconds(1000));
    QCoro::Task<Result<void, QString>> first = again.write(QStringLiteral("k"), QStringLiteral("first"));
    QTest::qWait(500);
    QCoro::Task<Result<void, QString>> second = again.write(QStringLiteral("k"), QStringLiteral("second"));
    ASSERT_FALSE(runTask(std::move(first)));
    slow->release();
    ASSERT_TRUE(runTask(std::move(second)));
    QTest::qWait(100);  // the first one's completion has run by now
    EXPECT_EQ(slow->store.values().value(QStringLiteral("k")), "second");
}

// The keychain answers its calls in order: while one that ran out of time is unanswered, a
// new call would only wait its whole bound behind it. It fails at once instead, without
// reaching the keychain, and calls reach it again once it has answered.
TEST(SecureStore, CallsBehindAnUnansweredOneFailAtOnce) {
    auto gate = std::make_shared<GatedSecureStore::Gate>();
    BoundedSecureStore store(std::make_unique<GatedSecureStore>(gate), std::chrono::milliseconds(300));
    ASSERT_FALSE(runTask(store.read(QStringLiteral("StoreKey.token"))));
    QElapsedTimer watch;
    watch.start();
    const QString behind = QStringLiteral("the keyring has not answered an earlier request yet (it may be waiting for its password)");
    EXPECT_EQ(runTask(store.read(QStringLiteral("StoreKey.password"))).error(), behind);
    EXPECT_EQ(runTask(store.write(QStringLiteral("StoreKey.token"), QStringLiteral("t"))).error(), behind);
    EXPECT_EQ(runTask(store.remove(QStringLiteral("StoreKey.user"))).error(), behind);
    EXPECT_LT(watch.elapsed(), 200);
    EXPECT_EQ(gate->waiting, 1);

    gate->release();
    ASSERT_TRUE(waitUntil([&] { return gate->waiting == 0; }));
    ASSERT_TRUE(runTask(store.write(QStringLiteral("StoreKey.token"), QStringLiteral("t"))));
    EXPECT_EQ(gate->store.values().value(QStringLiteral("StoreKey.token")), "t");
}
