// One request per need: what a sign-in asks of the panel, through the form in the root view,
// against the local panel over real HTTP.

#include "views/panel_view_fixture.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {
using ojson = nlohmann::ordered_json;
}  // namespace

// The sign-in reads the account while the home screen's cards ask for it too (a panel slow to
// answer makes them meet), and three holders of the home screen want the subscription at once:
// one request each serves them all, and the home screen shows both.
TEST(PanelRequests, ASignInReadsTheAccountAndTheSubscriptionOnce) {
    DevPanel::Options options;
    options.scripts.insert(QStringLiteral("/api/v1/user/info"), [](const LocalHttpServer::Hit &) {
        const ojson account{{"email", DevPanel::kDemoEmail}, {"transfer_enable", 0}, {"balance", 0}, {"commission_balance", 0},
                            {"uuid", "u-1"}, {"plan_id", 1}, {"expired_at", nullptr}};
        return std::optional(DevPanel::Options::Scripted{200, QByteArray::fromStdString(ojson{{"data", account}}.dump()), 1500});
    });
    PanelViewFixture f(options);
    ASSERT_TRUE(f.container.get<Preferences>().introCompleted().update(true));
    f.load();
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "loginPage"; }, 10000));
    ASSERT_TRUE(f.pagesInPlace());
    f.one("emailField")->setProperty("text", QString::fromLatin1(DevPanel::kDemoEmail));
    f.one("passwordField")->setProperty("text", QString::fromLatin1(DevPanel::kDemoPassword));
    f.click(f.one("loginButton"));
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "indexPage"; }, 10000))
        << f.router().location().toStdString();
    // The card's own 10-second poll is a later need, not this one's.
    ASSERT_TRUE(waitUntil([&] { return f.one("idCard") != nullptr; }));
    f.one("idCard")->findChild<QObject *>(QStringLiteral("pollTimer"))->setProperty("running", false);
    ASSERT_TRUE(waitUntil([&] { return !f.textOf("planName").isEmpty() && f.textOf("planName") != "--"; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return f.requestsTo("/api/v1/user/info") == 1 && f.textOf("accountEmail") == DevPanel::kDemoEmail; }, 10000))
        << f.textOf("accountEmail").toStdString();
    QTest::qWait(1000);
    EXPECT_EQ(f.requestsTo("/api/v1/user/info"), 1);
    EXPECT_EQ(f.requestsTo("/api/v1/user/getSubscribe"), 1);
}
