#include "platform/secure_store.h"
#include "support/async.h"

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
