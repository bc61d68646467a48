#include "engine/connection/connection_fixture.h"
#include "engine/connection/options_reconnector.h"

#include <QTest>
#include <gtest/gtest.h>

// The option follower with no view at all: it restarts a live connection once the options
// differ from the applied ones, never a stopped one, and one restart at a time.
namespace {
using Kind = ConnectionStatus::Kind;

struct OptionsReconnectorTest : ::testing::Test, ConnectionFixture {
    OptionsReconnector &reconnector() { return container.get<OptionsReconnector>(); }
    ConfigOptionNotifier &check() { return container.get<ConfigOptionNotifier>(); }
};

TEST_F(OptionsReconnectorTest, AChangeWhileDisconnectedStartsNothing) {
    addDirectProfile();
    reconnector().start();
    reconnector().start();  // a second start adds no second follower
    ASSERT_TRUE(options().mtu.update(1400));
    QTest::qWait(300);
    EXPECT_EQ(calls("restart"), 0);
    EXPECT_EQ(calls("start"), 0);
    EXPECT_FALSE(connection().isConnected());

    // Connected afterwards: the core starts with the changed value, and nothing restarts.
    ASSERT_TRUE(connectNow());
    QTest::qWait(300);
    EXPECT_EQ(calls("restart"), 0);
    EXPECT_EQ(core.trace("changeConfigOptions").back()["args"][0]["mtu"], 1400);
}

// A change that comes while the restart of an earlier one runs starts no second restart; the
// core runs the last value afterwards.
TEST_F(OptionsReconnectorTest, AChangeDuringARestartStartsNoSecondOne) {
    addDirectProfile();
    reconnector().start();
    ASSERT_TRUE(connectNow());
    QTest::qWait(150);
    int duringRestart = 0;
    // Connected after the follower: runs once its restart is under way.
    QObject::connect(&check(), &ConfigOptionNotifier::changed, &check(), [&] {
        if (!check().value() || duringRestart++ > 0)
            return;
        EXPECT_TRUE(reconnector().isReconnecting());
        Q_EMIT check().changed();  // the next change, before the restart finished
    });
    ASSERT_TRUE(options().mtu.update(1300));
    ASSERT_TRUE(waitUntil([&] { return calls("restart") == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !reconnector().isReconnecting(); }));
    ASSERT_TRUE(waitFor(Kind::connected));
    QTest::qWait(300);
    EXPECT_EQ(duringRestart, 2);
    EXPECT_EQ(calls("restart"), 1);
    EXPECT_EQ(core.trace("changeConfigOptions").back()["args"][0]["mtu"], 1300);
    EXPECT_EQ(logs->messages().count(QStringLiteral("options changed, reconnecting")), 1);

    // Once it finished, the next change restarts again.
    ASSERT_TRUE(options().mtu.update(1280));
    ASSERT_TRUE(waitUntil([&] { return calls("restart") == 2; }));
    ASSERT_TRUE(waitFor(Kind::connected));
    EXPECT_EQ(core.trace("changeConfigOptions").back()["args"][0]["mtu"], 1280);
}
}  // namespace
