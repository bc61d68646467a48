#include "engine/connection/connection_fixture.h"
#include "engine/connection/options_reconnector.h"

#include "shell/window/window_notifier.h"
#include "core/platform/platform.h"
#include "support/fake_window_frame.h"

#include "peers.h"
#include "support/dev_panel.h"
#include "v2ray_server.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "qml_modules.h"

namespace {
using Kind = ConnectionStatus::Kind;

struct ConnectionTest : ::testing::Test, ConnectionFixture {
    std::vector<std::string> coreCalls() const {
        std::vector<std::string> names;
        for (const auto &c : core.trace())
            if (c["call"] != "parse")
                names.push_back(c["call"]);
        return names;
    }
    // The statuses the holder goes through, in order.
    // The fixture's own teardown stops the core after `seen` is gone: stop following first.
    ~ConnectionTest() override { QObject::disconnect(following); }
    QList<Kind> followStatuses() {
        following = QObject::connect(&connection(), &ConnectionNotifier::changed, &connection(), [this] {
            if (auto s = connection().status(); s && (seen.isEmpty() || seen.last() != s->kind()))
                seen.append(s->kind());
        });
        return seen;
    }
    QList<Kind> seen;
    QMetaObject::Connection following;
};
}  // namespace

// First connect sets the core up; later ones do not; two quick taps start once; a tap while
// connected stops.
TEST_F(ConnectionTest, ConnectsDisconnectsAndReconnectsWithTheCoreCallsInOrder) {
    addDirectProfile();
    ASSERT_TRUE(waitFor(Kind::disconnected));
    followStatuses();
    connection().toggle();
    connection().toggle();  // before the core has reported anything
    ASSERT_TRUE(waitFor(Kind::connected));
    EXPECT_EQ(coreCalls(), (std::vector<std::string>{"setupOnce", "setup", "changeConfigOptions", "start"}));
    EXPECT_TRUE(container.get<Preferences>().startedByUser().value());

    connection().toggle();
    ASSERT_TRUE(waitFor(Kind::disconnected));
    EXPECT_EQ(calls("stop"), 1);
    EXPECT_FALSE(container.get<Preferences>().startedByUser().value());

    ASSERT_TRUE(connectNow());
    EXPECT_EQ(calls("setup"), 1);
    EXPECT_EQ(calls("start"), 2);
    EXPECT_EQ(seen, (QList<Kind>{Kind::connecting, Kind::connected, Kind::disconnecting, Kind::disconnected,
                                 Kind::connecting, Kind::connected}));
}

// A tap made the moment the status a toggle waited for is shown, before that toggle has woken
// up to finish, is not lost: it waits for the toggle and then acts.
TEST_F(ConnectionTest, ATapAsTheAwaitedStatusArrivesIsKept) {
    addDirectProfile();
    ASSERT_TRUE(waitFor(Kind::disconnected));
    ASSERT_TRUE(connectNow());
    int tapped = 0;
    const auto tapOnArrival = QObject::connect(&connection(), &ConnectionNotifier::changed, &connection(), [&] {
        const auto s = connection().status();
        if (tapped == 0 && s && s->kind() == Kind::disconnected) {
            ++tapped;
            connection().toggle();
        }
    });
    connection().toggle();
    EXPECT_TRUE(waitUntil([&] { return tapped == 1 && connection().isConnected(); }, 15000));
    QObject::disconnect(tapOnArrival);
    EXPECT_EQ(tapped, 1);
    EXPECT_EQ(calls("stop"), 1);
    EXPECT_EQ(calls("start"), 2);
}

// A start the core stops with a reason shows that reason; a refused start is the error state;
// only a failure that mentions a panic is reported, once.
TEST_F(ConnectionTest, FailuresOfTheCoreBecomeTheRightFailures) {
    addDirectProfile();
    ASSERT_TRUE(waitFor(Kind::disconnected));
    QSignalSpy raised(&connection(), &ConnectionNotifier::failed);
    core.script({{{"call", "start"}, {"times", 1}, {"answer", ""},
                  {"post", {{{"to", "status"}, {"text", R"({"status":"Starting"})"}},
                            {{"to", "status"}, {"text", R"({"status":"Stopped","alert":"CreateService","message":"bad outbound"})"}, {"delay-ms", 50}}}}}});
    connection().toggle();
    ASSERT_TRUE(waitUntil([&] { return raised.count() == 1; }));
    ASSERT_TRUE(connection().status());
    EXPECT_EQ(connection().status()->format(),
              "CONNECTION FAILURE: ConnectionFailure.unexpected(error: bad outbound, stackTrace: null)");
    EXPECT_EQ(raised.at(0).at(0).toString(), "Unexpected Error");
    EXPECT_EQ(raised.at(0).at(1).toString(), "bad outbound");
    EXPECT_FALSE(container.get<Preferences>().startedByUser().value());

    core.script({{{"call", "start"}, {"times", 1}, {"answer", "runtime panic: nil map"}}});
    connection().toggle();
    ASSERT_TRUE(waitUntil([&] { return connection().state().hasError(); }));
    EXPECT_EQ(connection().errorType(), "Unexpected Error");
    EXPECT_EQ(connection().errorMessage(), "runtime panic: nil map");
    ASSERT_EQ(reporter->sent.size(), 1u);
    EXPECT_TRUE(reporter->sent[0].exception->toString().contains("panic"));

    core.script({{{"call", "changeConfigOptions"}, {"times", 1}, {"answer", "invalid options: mtu: too small"}}});
    connection().toggle();
    ASSERT_TRUE(waitUntil([&] { return connection().errorMessage() == "invalid options: mtu: too small"; }));
    EXPECT_EQ(connection().errorType(), "Invalid Configuration Options");
    EXPECT_EQ(calls("start"), 2);  // none after the refused options
    EXPECT_EQ(reporter->sent.size(), 1u);
}

// Missing geo assets and TUN mode without privilege refuse a connect before the core hears of
// it; a disconnect always stops. An unreadable user id counts as administrator.
TEST_F(ConnectionTest, ConnectChecksGuardConnectingOnly) {
    addDirectProfile();
    ASSERT_TRUE(connectNow());
    const int before = int(core.trace().size());

    QDir geo(dir.filePath("geo-assets"));
    for (const QString &file : geo.entryList(QDir::Files))
        geo.rename(file, file + ".moved");
    ASSERT_TRUE(options().serviceMode.update(ServiceMode::tun));
    effectiveUserId = 1000;
    connection().toggle();
    ASSERT_TRUE(waitFor(Kind::disconnected));  // disconnecting is never refused
    EXPECT_EQ(calls("stop"), 1);

    connection().toggle();
    ASSERT_TRUE(waitUntil([&] { return connection().state().hasError(); }));
    EXPECT_EQ(connection().errorType(), "Missing Geo Assets");
    for (const QString &file : geo.entryList(QDir::Files))
        geo.rename(file, file.chopped(6));
    connection().toggle();
    ASSERT_TRUE(waitUntil([&] { return connection().errorType() == "Missing Privilege"; }));
    EXPECT_EQ(int(core.trace().size()), before + 1);  // the stop alone

    ConnectionPlatformSourceImpl unreadable([]() -> unsigned { throw std::runtime_error("no id"); });
    EXPECT_TRUE(runTask(unreadable.checkPrivilege()));
}

// With the option follower started: a burst of option changes while connected reconnects
// once, with the last value; a change of active profile restarts with the new profile's
// configuration.
TEST_F(ConnectionTest, OptionAndProfileChangesWhileConnectedRestartTheCore) {
    container.get<OptionsReconnector>().start();

    const QString first = addDirectProfile("First");
    ASSERT_TRUE(connectNow());
    QTest::qWait(150);
    ASSERT_TRUE(options().mtu.update(1400));
    QTest::qWait(40);
    ASSERT_TRUE(options().mtu.update(1300));
    ASSERT_TRUE(waitUntil([&] { return calls("restart") == 1; }));
    ASSERT_TRUE(waitFor(Kind::connected));
    QTest::qWait(300);
    EXPECT_EQ(calls("restart"), 1);
    EXPECT_EQ(core.trace("changeConfigOptions").back()["args"][0]["mtu"], 1300);
    // The log names the reason of each restart.
    const QStringList afterOptions = logs->messages();
    EXPECT_EQ(afterOptions.count(QStringLiteral("options changed, reconnecting")), 1) << afterOptions.join('\n').toStdString();
    EXPECT_FALSE(afterOptions.contains(QStringLiteral("active profile changed, reconnecting")));

    const QString second = addDirectProfile("Second");  // becomes the active one
    ASSERT_TRUE(waitUntil([&] { return calls("restart") == 2; }));
    EXPECT_EQ(core.trace("restart").back()["args"][0], paths().file(second).toStdString());
    ASSERT_TRUE(waitFor(Kind::connected));
    EXPECT_NE(first, second);
    const QStringList afterProfile = logs->messages();
    EXPECT_EQ(afterProfile.count(QStringLiteral("active profile changed, reconnecting")), 1) << afterProfile.join('\n').toStdString();
    EXPECT_EQ(afterProfile.count(QStringLiteral("options changed, reconnecting")), 1);
}

// Through a SOCKS profile: requests of the shared client reach the local server through the
// mixed port and the SOCKS server while connected, and directly once disconnected.
TEST_F(ConnectionTest, TrafficGoesThroughTheSocksProfileWhileConnected) {
    peers::Socks5Server socks;
    // The subscription on a server of its own: a kept-alive tunnel to the first one would carry
    // the download without a new SOCKS connection.
    LocalHttpServer subscriptions;
    server.reply("/hello", {200, "hello"});
    subscriptions.reply("/sub", {200, shareLinks()});
    const QString link = subscriptions.url("/sub").toString();
    addActive(QStringLiteral("socks5://127.0.0.1:%1#Local SOCKS\n").arg(socks.port()), "Local SOCKS");
    ASSERT_TRUE(connectNow());
    auto &http = container.get<AppHttpClient>();
    auto reply = runTask(http.get(server.url("/hello")));
    ASSERT_TRUE(reply) << reply.error().toString().toStdString();
    EXPECT_EQ(reply->data, "hello");
    EXPECT_EQ(socks.connects.load(), 1);

    ASSERT_TRUE(runTask(ProfileFixture::repository().addByUrl(link, {}, true, false)));
    EXPECT_EQ(socks.connects.load(), 2);

    connection().toggle();
    ASSERT_TRUE(waitFor(Kind::disconnected));
    ASSERT_TRUE(runTask(ProfileFixture::repository().addByUrl(link, {}, true, false)));
    EXPECT_EQ(socks.connects.load(), 2);
    EXPECT_EQ(subscriptions.hits("/sub"), 2);
}

// The local panel's subscription with its v2ray servers only: the first one, Shadowsocks,
// carries the traffic to the panel's own answering server, and nothing leaves the machine.
TEST_F(ConnectionTest, TheLocalPanelsShadowsocksServerCarriesTheTraffic) {
    if (v2ray_server::executable().empty())
        GTEST_SKIP() << "v2ray is not installed";
    DevPanel::Options options;
    options.servers = 0;
    options.v2ray = true;
    DevPanel panel(options);
    const auto added = runTask(ProfileFixture::repository().addByUrl(panel.subscribeUrl().toString(), {}, true, true));
    ASSERT_TRUE(added) << added.error().toString().toStdString();
    ASSERT_TRUE(connectNow()) << (connection().status() ? connection().status()->toString().toStdString() : "no status");
    auto &http = container.get<AppHttpClient>();
    auto reply = runTask(http.get(QUrl(QStringLiteral("http://nowhere.invalid/generate_204"))));
    ASSERT_TRUE(reply) << reply.error().toString().toStdString();
    EXPECT_EQ(reply->statusCode, 204);
    connection().toggle();
    ASSERT_TRUE(waitFor(Kind::disconnected));
}

// Quitting while connected stops the core and ends within 2 s.
TEST_F(ConnectionTest, QuittingWhileConnectedStopsTheCore) {
    FakeWindowFrame frame;
    WindowNotifier window(&frame);
    window.setBeforeQuit([this] { connection().abortBeforeQuit(); });
    addDirectProfile();
    ASSERT_TRUE(connectNow());
    QElapsedTimer watch;
    watch.start();
    window.quit();
    EXPECT_LT(watch.elapsed(), 2000);
    EXPECT_EQ(calls("stop"), 1);
}
