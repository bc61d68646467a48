// The sign-in road (sign in, prefetch of what home needs, home) against the local panel over
// real HTTP: through the session's service alone, and through the form in the root view.

#include "panel/auth/auth_service.h"
#include "views/panel_view_fixture.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

using ojson = nlohmann::ordered_json;
const QString kRoadEmail = QString::fromLatin1(DevPanel::kDemoEmail);
const QString kRoadPassword = QString::fromLatin1(DevPanel::kDemoPassword);

// The panel answers `path` with `data` after `delayMs`.
DevPanel::Options slowRoadAnswer(const char *path, ojson data, int delayMs) {
    DevPanel::Options options;
    const QByteArray body = QByteArray::fromStdString(ojson{{"data", std::move(data)}}.dump());
    options.scripts.insert(QString::fromLatin1(path), [body, delayMs](const LocalHttpServer::Hit &) {
        return std::optional(DevPanel::Options::Scripted{200, body, delayMs});
    });
    return options;
}

QStringList roadUserCalls(const DevPanel &panel) {
    QStringList asked;
    for (const auto &hit : panel.requests())
        if (hit.path.startsWith("/api/v1/user/"))
            asked << QString::fromLatin1(hit.path);
    return asked;
}

}  // namespace

// Signed in, the road starts the prefetch (user settings, then the account, both cached) and
// shows home, or the intro first while it is not done; a refused sign-in is answered and shows
// nothing.
TEST(SignInRoad, SignsInPrefetchesAndShowsHome) {
    for (const bool introDone : {true, false}) {
        SCOPED_TRACE(introDone);
        PanelViewFixture f;
        ASSERT_TRUE(f.container.get<Preferences>().introCompleted().update(introDone));
        AuthService &session = f.container.get<AuthService>();
        f.router().go(QStringLiteral("/register"));

        const AuthState refused = runTask(session.enter(kRoadEmail, QStringLiteral("wrong-password")));
        EXPECT_EQ(refused.kind(), AuthState::Kind::error);
        EXPECT_EQ(f.router().location(), "/register");

        EXPECT_EQ(runTask(session.enter(kRoadEmail, kRoadPassword)), AuthState::loggedIn());
        EXPECT_EQ(f.router().location(), introDone ? "/index" : "/intro");
        CacheManager &cache = f.container.get<CacheManager>();
        ASSERT_TRUE(waitUntil([&] { return cache.getUserConfig() && runTask(cache.getUserData()); }));
        EXPECT_EQ(runTask(cache.getUserData())->email, kRoadEmail);
        EXPECT_EQ(roadUserCalls(f.panel), (QStringList{"/api/v1/user/comm/config", "/api/v1/user/info"}));
    }
}

// A sign-in the panel answers after a sign-out is dropped: the road shows the sign-in page and
// fetches nothing.
TEST(SignInRoad, ASignInAnsweredAfterASignOutShowsTheSignInPage) {
    PanelViewFixture f(slowRoadAnswer("/api/v1/passport/auth/login", ojson{{"token", "t"}, {"is_admin", 0}, {"auth_data", "late-token"}}, 500));
    f.router().go(QStringLiteral("/register"));
    auto entering = f.container.get<AuthService>().enter(kRoadEmail, kRoadPassword);
    ASSERT_TRUE(waitUntil([&] { return f.requestsTo("/api/v1/passport/auth/login") == 1; }));
    f.container.get<AuthStateProvider>().logout();
    EXPECT_EQ(runTask(std::move(entering)), AuthState::loggedOut());
    EXPECT_EQ(f.router().location(), "/login");
    QTest::qWait(200);
    EXPECT_TRUE(roadUserCalls(f.panel).isEmpty());
}

// Through the form, the sign-in and the home screen it opens ask the panel once for the account
// (the prefetch and the account card meet while the panel is slow to answer) and once for the
// subscription (three holders of the home screen want it at once); home shows both.
TEST(SignInRoad, ASignInAsksThePanelOncePerNeed) {
    const ojson account{{"email", DevPanel::kDemoEmail}, {"transfer_enable", 0}, {"balance", 0}, {"commission_balance", 0},
                        {"uuid", "u-1"}, {"plan_id", 1}, {"expired_at", nullptr}};
    PanelViewFixture f(slowRoadAnswer("/api/v1/user/info", account, 1500));
    ASSERT_TRUE(f.container.get<Preferences>().introCompleted().update(true));
    f.load();
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "loginPage"; }, 10000));
    ASSERT_TRUE(f.pagesInPlace());
    f.one("emailField")->setProperty("text", kRoadEmail);
    f.one("passwordField")->setProperty("text", kRoadPassword);
    f.click(f.one("loginButton"));
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "indexPage"; }, 10000))
        << f.router().location().toStdString();
    // The card's own 10-second poll is a later need, not this one's.
    ASSERT_TRUE(waitUntil([&] { return f.one("idCard") != nullptr; }));
    f.one("idCard")->findChild<QObject *>(QStringLiteral("pollTimer"))->setProperty("running", false);
    ASSERT_TRUE(waitUntil([&] { return !f.textOf("planName").isEmpty() && f.textOf("planName") != "--"; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return f.textOf("accountEmail") == kRoadEmail; }, 10000)) << f.textOf("accountEmail").toStdString();
    QTest::qWait(1000);
    EXPECT_EQ(f.requestsTo("/api/v1/user/info"), 1);
    EXPECT_EQ(f.requestsTo("/api/v1/user/getSubscribe"), 1);
}
