#include "panel/auth/auth_notifier.h"
#include "panel/session_fixture.h"
#include "support/gated_secure_store.h"

#include <gtest/gtest.h>

namespace {

constexpr const char *kUserInfoPath = "/api/v1/user/info";

// A leased sign-in holder and every state it publishes, as text.
struct Holder {
    explicit Holder(AppContainer &c) : lease(c.lease<AuthNotifier>()), notifier(lease.as<AuthNotifier>()) {
        QObject::connect(notifier, &AuthNotifier::published, notifier, [this] { seen << notifier->state().toString(); });
    }
    HolderLease lease;
    AuthNotifier *notifier;
    QStringList seen;
};

}  // namespace

TEST(AuthState, TextForms) {
    EXPECT_EQ(AuthState::loading().toString(), "AuthState.loading()");
    EXPECT_EQ(AuthState::loggedIn().toString(), "AuthState.loggedIn()");
    EXPECT_EQ(AuthState::loggedOut().toString(), "AuthState.loggedOut()");
    EXPECT_EQ(AuthState::error(UserFailure(UserExceptionError("x"))).toString(),
              "AuthState.error(error: UserFailure.error(message: x))");
    EXPECT_EQ(AuthState::error(UserFailure(UserExceptionError("x"))), AuthState::error(UserFailure(UserExceptionError("x"))));
    EXPECT_NE(AuthState::error(UserFailure(UserExceptionError("x"))), AuthState::error(UserFailure(UserExceptionError("y"))));
}

// A sign-in turns the session on with the stored token; the prefetch then caches the user
// configuration and the account, asked for in this order.
TEST(AuthNotifier, SignInTurnsTheSessionOnAndThePrefetchCachesTheRecords) {
    SessionFixture f;
    Holder h(f.container);
    EXPECT_EQ(h.notifier->state(), AuthState::loading());
    const AuthState outcome = runTask(h.notifier->login(kDemoEmail, kDemoPassword));
    EXPECT_EQ(outcome, AuthState::loggedIn());
    EXPECT_EQ(h.seen, (QStringList{"AuthState.loading()", "AuthState.loggedIn()"}));
    EXPECT_TRUE(f.auth().isLoggedIn());
    EXPECT_FALSE(f.auth().authData().isEmpty());
    EXPECT_EQ(runTask(f.cache().getToken()), f.auth().authData());

    h.notifier->init();
    ASSERT_TRUE(waitUntil([&] { return f.cache().getUserConfig() && runTask(f.cache().getUserData()); }));
    EXPECT_EQ(runTask(f.cache().getUserData())->email, kDemoEmail);
    EXPECT_EQ(f.cache().getUserConfig()->currency, QStringLiteral("CNY"));
    QList<QByteArray> order;
    for (const auto &hit : f.panel.requests())
        order << hit.path;
    EXPECT_EQ(order, (QList<QByteArray>{"/api/v1/passport/auth/login", "/api/v1/user/comm/config", kUserInfoPath}));
}

// A refused or unreadable sign-in is the error state with the presented message; no token
// is stored and the session stays logged out. A failed prefetch is only logged.
TEST(AuthNotifier, FailedSignInsStoreNoToken) {
    struct Case {
        const char *name;
        QString password;
        std::function<void(SessionFixture &)> arrange;
        QString message;  // empty: any
    };
    const std::vector<Case> cases{
        {"wrong password", QStringLiteral("wrong-password"), [](SessionFixture &) {}, QStringLiteral("Incorrect email or password")},
        {"offline", kDemoPassword, [](SessionFixture &f) { *f.offline = true; }, panel_texts::network},
        {"answer without auth_data", kDemoPassword,
         [](SessionFixture &f) {
             f.server.reply("/api/v1/passport/auth/login", LocalHttpServer::Reply{200, R"({"data":{"token":"t","is_admin":0}})"});
             f.cache().setBaseUrl(f.server.url(QStringLiteral("/")).toString());
         },
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SessionFixture f;
        c.arrange(f);
        Holder h(f.container);
        const AuthState outcome = runTask(h.notifier->login(kDemoEmail, c.password));
        ASSERT_EQ(outcome.kind(), AuthState::Kind::error);
        EXPECT_EQ(h.notifier->status(), AuthNotifier::Status::Error);
        EXPECT_TRUE(outcome.toString().startsWith("AuthState.error(error: UserFailure.unexpected("));
        if (!c.message.isEmpty())
            EXPECT_EQ(h.notifier->errorMessage(), c.message);
        EXPECT_FALSE(f.auth().isLoggedIn());
        EXPECT_TRUE(runTask(f.cache().getToken()).isEmpty());
    }
    {
        SCOPED_TRACE("prefetch refused");
        SessionFixture f;
        Holder h(f.container);
        ASSERT_EQ(runTask(h.notifier->login(kDemoEmail, kDemoPassword)), AuthState::loggedIn());
        f.panel.options().failAll = true;
        h.notifier->init();
        ASSERT_TRUE(waitUntil([&] { return f.hits(kUserInfoPath).size() == 1 && f.hits("/api/v1/user/comm/config").size() == 1; }));
        EXPECT_TRUE(waitUntil([&] { return f.logs->count(LogLevel::Error) >= 2; }));
        EXPECT_EQ(h.notifier->state(), AuthState::loggedIn());
        EXPECT_TRUE(f.auth().isLoggedIn());
    }
}

// The start-up check: a stored token the panel accepts signs the session in with one call
// carrying it; a refused, missing or unreadable one, or no network, leaves it logged out with
// the stored token kept for the next start.
TEST(AuthNotifier, StartUpTokenCheck) {
    struct Case {
        const char *name;
        bool storeToken;
        std::function<void(SessionFixture &)> arrange;
        AuthState expected;
        QString reason;  // after "Token is invalid error "
        size_t calls;
    };
    const std::vector<Case> cases{
        {"accepted", true, [](SessionFixture &) {}, AuthState::loggedIn(), {}, 1},
        {"refused", true, [](SessionFixture &f) { f.panel.options().refuseTokens = true; }, AuthState::loggedOut(),
         QStringLiteral("Token is invalid false"), 1},
        {"offline", true, [](SessionFixture &f) { *f.offline = true; }, AuthState::loggedOut(),
         QStringLiteral("Token is invalid false"), 0},
        {"none stored", false, [](SessionFixture &) {}, AuthState::loggedOut(), QStringLiteral("Token is null"), 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SessionFixture f;
        QString token;
        if (c.storeToken) {
            token = f.signIn();
            f.auth().logout();  // a new process: the token is only stored
        }
        c.arrange(f);
        Holder h(f.container);
        EXPECT_EQ(runTask(h.notifier->fetch()), c.expected);
        EXPECT_EQ(h.seen, (QStringList{"AuthState.loading()", c.expected.toString()}));
        EXPECT_EQ(f.auth().isLoggedIn(), c.expected == AuthState::loggedIn());
        EXPECT_EQ(f.auth().authData(), c.expected == AuthState::loggedIn() ? token : QString());
        EXPECT_EQ(runTask(f.cache().getToken()), token);
        const auto calls = f.hits(kUserInfoPath);
        ASSERT_EQ(calls.size(), c.calls);
        if (!calls.empty())
            EXPECT_EQ(calls[0].header("Authorization"), token.toUtf8());
        const QStringList lines = f.logs->messages(QStringLiteral("AuthNotifier"));
        if (c.reason.isEmpty())
            EXPECT_TRUE(lines.isEmpty()) << lines.join('\n').toStdString();
        else
            EXPECT_EQ(lines, QStringList{QStringLiteral("Token is invalid error ") + c.reason});
        if (std::string(c.name) == "offline") {
            // The next start, online, signs in without the form.
            *f.offline = false;
            EXPECT_EQ(runTask(h.notifier->fetch()), AuthState::loggedIn());
            EXPECT_EQ(f.auth().authData(), token);
        }
    }
    {
        SCOPED_TRACE("secure store unreadable");
        SessionFixture f(std::make_unique<UnreachableSecureStore>());
        Holder h(f.container);
        EXPECT_EQ(runTask(h.notifier->fetch()), AuthState::loggedOut());
        EXPECT_TRUE(f.logs->messages(QStringLiteral("AuthNotifier")).contains("Token is invalid error Token is null"));
        EXPECT_TRUE(f.panel.requests().empty());
    }
    {
        SCOPED_TRACE("already signed in");
        SessionFixture f;
        f.signIn();
        Holder h(f.container);
        EXPECT_EQ(runTask(h.notifier->fetch()), AuthState::loggedIn());
        EXPECT_TRUE(f.hits(kUserInfoPath).empty());
    }
}

// A keyring that keeps the token write waiting (for its password, or for ever): the press
// shows it is working, a second press sends nothing, and once the store's bound runs out the
// sign-in ends in the unexpected failure naming the keyring. The session stays signed out,
// and a token that lands in the keyring later is taken back.
TEST(AuthNotifier, AKeyringThatDoesNotAnswerEndsTheSignIn) {
    auto gate = std::make_shared<GatedSecureStore::Gate>();
    SessionFixture f(std::make_unique<BoundedSecureStore>(std::make_unique<GatedSecureStore>(gate),
                                                          std::chrono::milliseconds(400)));
    Holder h(f.container);
    h.notifier->submit(kDemoEmail, kDemoPassword, false);
    EXPECT_TRUE(h.notifier->submitting());
    ASSERT_TRUE(waitUntil([&] { return gate->waiting > 0; }));
    h.notifier->submit(kDemoEmail, kDemoPassword, false);
    ASSERT_TRUE(waitUntil([&] { return !h.notifier->submitting(); }));
    EXPECT_EQ(f.hits("/api/v1/passport/auth/login").size(), 1u);
    EXPECT_EQ(h.notifier->status(), AuthNotifier::Status::Error);
    EXPECT_TRUE(h.notifier->state().toString().contains("the keyring did not answer within 0.4 s"))
        << h.notifier->state().toString().toStdString();
    EXPECT_FALSE(f.auth().isLoggedIn());

    gate->release();
    EXPECT_TRUE(waitUntil([&] { return gate->waiting == 0 && !gate->store.values().contains("StoreKey.token"); }));
    QTest::qWait(50);
    EXPECT_FALSE(gate->store.values().contains("StoreKey.token"));
    EXPECT_FALSE(f.auth().isLoggedIn());
}

// A logout while the panel is still answering a sign-in: the late answer is dropped, the
// session stays signed out and the token it brought is not kept.
TEST(AuthNotifier, ASignInAnsweredAfterALogoutIsDropped) {
    PanelFixture f;
    f.server.reply("/api/v1/passport/auth/login",
                   {200, R"({"data":{"token":"t1","is_admin":0,"auth_data":"late-token"}})", {}, 400});
    Holder h(f.container);
    QCoro::Task<AuthState> signing = h.notifier->login(kDemoEmail, kDemoPassword);
    ASSERT_TRUE(waitUntil([&] { return f.server.hits("/api/v1/passport/auth/login") == 1; }));
    f.auth().logout();
    EXPECT_EQ(runTask(std::move(signing)), AuthState::loggedOut());
    EXPECT_FALSE(f.auth().isLoggedIn());
    EXPECT_TRUE(f.auth().authData().isEmpty());
    EXPECT_TRUE(runTask(f.cache().getToken()).isEmpty());
    EXPECT_EQ(h.notifier->state(), AuthState::loggedOut());
}
