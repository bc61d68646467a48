// The home screen in the root view, signed in as the demo account of the local panel (real
// HTTP), with a real SQLite file and the development core.

#include "panel/plan/plan_expired_notifier.h"
#include "views/panel_view_fixture.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

constexpr const char *kSubscribeApi = "/api/v1/user/getSubscribe";

struct IndexPageTest : ::testing::Test, PanelViewFixture {
    bool onHome() { return router().location() == QStringLiteral("/index") && topPageName("shellNavigator") == "indexPage"; }
    SubscribeNotifier *sync() const { return qobject_cast<SubscribeNotifier *>(container.peek<SubscribeNotifier>()); }
    bool syncSettled() const { return sync() && !sync()->state().isLoading(); }
    double top(const char *name) {
        QQuickItem *item = one(name);
        return item ? item->mapToScene(QPointF(0, 0)).y() : -1;
    }
};

}  // namespace

// The parts top to bottom in a column that always scrolls; the static button until the
// subscription sync has made the plan's profile active, then the real one, which connects.
TEST_F(IndexPageTest, ShowsThePartsAndTheSyncBringsTheRealButton) {
    signIn();
    load();
    ASSERT_TRUE(waitUntil([&] { return onHome(); }));
    ASSERT_TRUE(waitUntil([&] { return one("connectionButton") != nullptr; }, 15000));
    EXPECT_EQ(one("customConnectionButton"), nullptr);
    EXPECT_EQ(activeIds(), QStringList{kAutoProfileId});

    const double modes = top("modeSelection"), button = top("connectionButton"), selected = top("proxiesSelected"),
                 traffic = top("flowStats"), plan = top("subscribeCard");
    EXPECT_GE(modes, 0);
    EXPECT_LT(modes, button);
    EXPECT_LT(button, selected);
    EXPECT_LT(selected, traffic);
    EXPECT_LT(traffic, plan);
    QQuickItem *scroll = one("indexScroll");
    ASSERT_TRUE(scroll);
    auto *flickable = scroll->property("contentItem").value<QQuickItem *>();
    ASSERT_TRUE(flickable);
    EXPECT_GT(flickable->property("contentHeight").toReal(), flickable->height());

    click(one("connectionButton"));
    EXPECT_TRUE(waitFor(ConnectionStatus::Kind::connected, 10000));
}

// An expired plan: one prompt, still one after two more checks; its button closes it and
// opens the plans, whose page leads back home.
TEST_F(IndexPageTest, ExpiredPlanPromptsOnceAndItsButtonOpensThePlans) {
    panel.options().expired = true;
    signIn();
    load();
    ASSERT_TRUE(waitUntil([&] { return onHome(); }));
    ASSERT_TRUE(waitUntil([&] { return one("planExpiredText") != nullptr; }, 10000));
    QQuickItem *text = one("planExpiredText");
    EXPECT_EQ(text->property("text").toString(), "Package not ordered");
    QObject *prompt = view->rootObject()->findChild<QObject *>("planExpiredPrompt", Qt::FindChildrenRecursively);
    ASSERT_TRUE(prompt);
    EXPECT_EQ(prompt->property("title").toString(), "Prompt");
    ASSERT_TRUE(waitUntil([&] { return prompt->property("opened").toBool(); }));
    QSignalSpy reopened(prompt, SIGNAL(opened()));
    // The repeating check belongs to the page's expiry holder.
    QObject *page = one("indexPage");
    ASSERT_TRUE(page);
    auto *holder = page->property("planExpiry").value<QObject *>();
    ASSERT_TRUE(holder);
    QObject *checks = holder->findChild<QObject *>("planCheckTimer", Qt::FindChildrenRecursively);
    ASSERT_TRUE(checks);
    EXPECT_TRUE(checks->property("active").toBool());
    EXPECT_EQ(checks->property("interval").toInt(), 5000);

    // Two more checks, without waiting five seconds for each.
    QSignalSpy ticks(checks, SIGNAL(timeout()));
    checks->setProperty("interval", 50);
    ASSERT_TRUE(waitUntil([&] { return ticks.count() >= 2; }));
    EXPECT_EQ(countOf("planExpiredText"), 1);
    EXPECT_TRUE(prompt->property("opened").toBool());
    EXPECT_EQ(reopened.count(), 0);
    EXPECT_TRUE(checks->property("active").toBool());
    // The sync's, the expiry check's and the plan card's reads, made at once, share one
    // exchange: the checks read the holder's value and fetch nothing.
    EXPECT_EQ(requestsTo(kSubscribeApi), 1);


    // A press outside leaves it open.
    QTest::mouseClick(&*view, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::qWait(100);
    EXPECT_TRUE(prompt->property("opened").toBool());

    QQuickItem *order = one("orderPlanButton");
    ASSERT_TRUE(order);
    EXPECT_EQ(order->property("text").toString(), "Please order a package");
    click(order);
    EXPECT_TRUE(waitUntil([&] { return router().location() == QStringLiteral("/subscription"); }));
    EXPECT_TRUE(waitUntil([&] { return countOf("planExpiredText") == 0; }));

    // The store's screen, a page of the shell (its title bar has no back arrow).
    ASSERT_TRUE(waitUntil([&] { return topPageName("shellNavigator") == "subscriptionPage"; }));
    ASSERT_TRUE(pagesInPlace());
    EXPECT_FALSE(topPage("shellNavigator")->findChild<QQuickItem *>("backButton"));
}

// Without an active profile (an expired plan clears it) the static button stands in: "Tap To
// Connect", 250 wide, and a tap on it starts nothing.
TEST_F(IndexPageTest, StaticButtonWithoutAProfileDoesNothing) {
    panel.options().expired = true;
    signIn();
    load();
    ASSERT_TRUE(waitUntil([&] { return onHome(); }));
    ASSERT_TRUE(waitUntil([&] { return syncSettled(); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return one("planExpiredText") != nullptr; }, 10000));
    QMetaObject::invokeMethod(view->rootObject()->findChild<QObject *>("planExpiredPrompt", Qt::FindChildrenRecursively),
                              "close");
    ASSERT_TRUE(waitUntil([&] { return one("planExpiredText") == nullptr; }));
    QQuickItem *placeholder = one("customConnectionButton");
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(one("connectionButton"), nullptr);
    EXPECT_EQ(placeholder->property("label").toString(), "Tap To Connect");
    EXPECT_EQ(placeholder->width(), 250);
    click(placeholder);
    QTest::qWait(500);
    EXPECT_EQ(calls("start"), 0);
    EXPECT_TRUE(connection().status() && connection().status()->kind() == ConnectionStatus::Kind::disconnected);
}

// A subscription fetch the panel answers with 500 keeps the home screen, fetched once per
// visit; leaving releases the sync and the expiry check at once, and coming back fetches
// again.
TEST_F(IndexPageTest, FailedSyncStaysHomeAndEachVisitFetchesOnce) {
    signIn();
    panel.options().failAll = true;
    load();
    ASSERT_TRUE(waitUntil([&] { return onHome(); }));
    ASSERT_TRUE(waitUntil([&] { return syncSettled(); }, 10000));
    EXPECT_TRUE(sync()->state().hasError());
    QTest::qWait(1500);
    EXPECT_TRUE(onHome());
    // The sync's, the expiry check's and the plan card's reads, made at once: one exchange.
    const int firstVisit = requestsTo(kSubscribeApi);
    EXPECT_EQ(firstVisit, 1);
    ASSERT_TRUE(container.peek<PlanExpiredNotifier>());

    router().go(QStringLiteral("/notice"));
    ASSERT_TRUE(waitUntil([&] { return topPageName("shellNavigator") != "indexPage"; }));
    // Released with the page, not after a linger.
    EXPECT_TRUE(waitUntil([&] { return !container.peek<SubscribeNotifier>(); }));
    EXPECT_FALSE(container.peek<PlanExpiredNotifier>());
    // The account card of the navigation rail keeps its subscription holder on every page.
    EXPECT_TRUE(container.peek<PollingSubscribeNotifier>());

    router().go(QStringLiteral("/index"));
    ASSERT_TRUE(waitUntil([&] { return onHome(); }));
    ASSERT_TRUE(waitUntil([&] { return syncSettled(); }, 10000));
    QTest::qWait(1500);
    EXPECT_TRUE(onHome());
    // The sync and the check read once more, in one exchange; the plan card reads the rail's
    // account card's holder, which stayed.
    EXPECT_EQ(requestsTo(kSubscribeApi) - firstVisit, 1);
}

// A token the panel refuses at the subscription fetch signs the user out: the sign-in screen.
TEST_F(IndexPageTest, RefusedTokenAtTheSyncShowsTheSignIn) {
    signIn();
    panel.options().refuseTokens = true;
    load();
    ASSERT_TRUE(waitUntil([&] { return topPageName("rootNavigator") == "loginPage"; }, 10000));
    EXPECT_EQ(router().location(), QStringLiteral("/login"));
    EXPECT_FALSE(container.get<AuthStateProvider>().isLoggedIn());
}

// Signed out under the home screen by a refused token, then signed in again through the form:
// the same home screen fetches and syncs for the new session (the plan, the real button).
TEST_F(IndexPageTest, SigningInAgainAfterARefusedTokenFetchesTheHomeScreenAnew) {
    signIn();
    panel.options().refuseTokens = true;
    load();
    ASSERT_TRUE(waitUntil([&] { return topPageName("rootNavigator") == "loginPage"; }, 10000));
    ASSERT_TRUE(pagesInPlace());
    const int refused = requestsTo(kSubscribeApi);

    panel.options().refuseTokens = false;
    one("emailField")->setProperty("text", QString::fromLatin1(DevPanel::kDemoEmail));
    one("passwordField")->setProperty("text", QString::fromLatin1(DevPanel::kDemoPassword));
    click(one("loginButton"));
    ASSERT_TRUE(waitUntil([&] { return onHome() && topPageName("rootNavigator") != "loginPage"; }, 10000));
    EXPECT_TRUE(waitUntil([&] { return textOf("planName") == QStringLiteral("Starter"); }, 10000))
        << textOf("planName").toStdString();
    EXPECT_TRUE(waitUntil([&] { return one("connectionButton") != nullptr; }, 15000));
    EXPECT_TRUE(syncSettled() && sync()->state().hasData());
    EXPECT_GT(requestsTo(kSubscribeApi), refused);
}
