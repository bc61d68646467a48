// The main road in the root view, as a person walks it with the demo: against the local
// panel over real HTTP, the development core and a real SQLite file, nothing leaving the
// machine.

#include "views/panel_view_fixture.h"

#include <QTest>
#include <QTime>
#include <gtest/gtest.h>

// Sign in with the demo account through the form, start from the intro, see the plan, connect
// (the plan's servers are the panel's own SOCKS5 servers), watch a download raise the traffic,
// test the latencies and pick a server, and see the latency on the home screen.
TEST(MainRoad, SignInConnectWatchTrafficAndPickAServer) {
    PanelViewFixture f;
    f.load(QSize(860, 900));
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "loginPage"; }));
    ASSERT_TRUE(f.pagesInPlace());
    f.one("emailField")->setProperty("text", QString::fromLatin1(DevPanel::kDemoEmail));
    f.one("passwordField")->setProperty("text", QString::fromLatin1(DevPanel::kDemoPassword));
    f.click(f.one("loginButton"));

    ASSERT_TRUE(waitUntil([&] { return f.router().location() == QStringLiteral("/intro"); }, 10000))
        << f.router().location().toStdString();
    ASSERT_TRUE(f.pagesInPlace());
    f.click(f.one("introStartButton"));
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "indexPage"; }))
        << f.router().location().toStdString() << " " << f.topPageName("rootNavigator").toStdString();

    // The plan card names the demo account's plan once the record is in.
    ASSERT_TRUE(waitUntil([&] { return !f.one("planName")->property("text").toString().isEmpty(); }, 10000));
    EXPECT_NE(f.one("planName")->property("text").toString(), "--");

    ASSERT_TRUE(waitUntil([&] { return f.one("connectionButton") != nullptr; }, 15000));
    ASSERT_TRUE(f.pagesInPlace());
    f.click(f.one("connectionButton"));
    ASSERT_TRUE(f.waitFor(ConnectionStatus::Kind::connected, 10000));

    // A download through the mixed port: the panel's server answers it, the card counts it.
    auto figure = [&](int index) {
        const auto cards = itemsNamed(f.one("flowStats"), QStringLiteral("figureCard"));
        return cards.value(index) ? cards[index]->findChild<QQuickItem *>("figureValue")->property("text").toString()
                                  : QString();
    };
    const QString before = figure(0);
    auto reply = runTask(f.container.get<AppHttpClient>().get(f.panel.url(QStringLiteral("/bytes/300000"))));
    ASSERT_TRUE(reply) << reply.error().toString().toStdString();
    ASSERT_TRUE(waitUntil([&] { return figure(0) != before; }, 5000)) << before.toStdString();

    // The proxies page: test, pick the second server, back home.
    f.click(f.one("proxiesSelected"));
    ASSERT_TRUE(waitUntil([&] { return itemsNamed(f.view->contentItem(), "proxyTile", true).size() >= 2; }, 5000));
    ASSERT_TRUE(f.pagesInPlace());
    f.click(f.one("testDelayButton"));
    ASSERT_TRUE(waitUntil([&] { return !f.core.trace("urlTest").empty(); }));
    QQuickItem *second = itemsNamed(f.view->contentItem(), "proxyTile", true).value(1);
    const QString name = second->findChild<QQuickItem *>("proxyName")->property("text").toString();
    f.click(second);
    ASSERT_TRUE(waitUntil([&] { return !f.core.trace("selectOutbound").empty(); }));
    EXPECT_EQ(f.core.trace("selectOutbound").back()["args"][1], name.toStdString());
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "indexPage"; }));
    EXPECT_TRUE(waitUntil([&] { return f.one("selectedProxyName")->property("text").toString() == name; }, 5000));

    // The latency of the server in use: a number of milliseconds.
    static const QRegularExpression ms(QStringLiteral("^[0-9]+ ms$"));
    EXPECT_TRUE(waitUntil([&] { return ms.match(figure(2)).hasMatch() && figure(2) != "0 ms"; }, 10000))
        << figure(2).toStdString();

    ASSERT_TRUE(f.pagesInPlace());
    f.view->grabWindow().save(QStringLiteral(VARCEL_BINARY_DIR "/Testing/main-road-home.png"));
}
