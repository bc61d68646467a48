/*
 * Drives the user repository against a local HTTP server and checks both ends: the request that
 * went out and the result, stored token or cached configuration that came of it. A call returns an
 * operation that does its work when runTask runs the loop, so the server's reply has to be
 * registered before that. Signing in takes two steps here: the repository's login stores the
 * token, and the fixture's auth().login then opens the calls that need a signed-in user. Failures
 * are compared through the texts the presenter makes of them.
 */
#include "core/failure/error_presenter.h"
#include "panel/user/user_repository.h"
#include "panel/panel_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace panel_texts;
using Reply = LocalHttpServer::Reply;

// Taken from the fixture's container, so the repository works on the same cache that the tests
// inspect; the reference must not outlive the fixture.
UserRepository &repo(PanelFixture &f) { return f.container.get<UserRepository>(); }

// Built in English whatever the machine's language, since the tests compare with fixed English
// titles such as "Unexpected Error".
PresentationPair presented(const UserFailure &failure) {
    const Translations t = Translations::build(AppLocale::en);
    return ErrorPresenter(t).errorToPair(failure);
}

// Comparing parsed JSON makes the order of the keys irrelevant; a body that is not JSON throws and
// fails the test.
nlohmann::json bodyOf(const LocalHttpServer::Hit &hit) { return nlohmann::json::parse(hit.body.toStdString()); }

}  // namespace

TEST(UserRepository, SignInStoresTheTokenAndLaterCallsCarryIt) {
    PanelFixture f;
    f.server.reply("/api/v1/passport/auth/login",
                   Reply{200, R"({"data":{"token":"t1","is_admin":0,"auth_data":"abc|def"}})"});
    f.server.reply("/api/v1/user/comm/config", Reply{200, R"({"data":{"currency":"CNY","currency_symbol":"¥"}})"});

    // The operation is kept unrun so that the next line can show that creating it sends nothing.
    auto op = repo(f).login(QStringLiteral("a@b.co"), QStringLiteral("password1"));
    EXPECT_EQ(f.server.hits("/api/v1/passport/auth/login"), 0);  // sent once the loop runs
    const auto token = runTask(std::move(op));
    ASSERT_TRUE(token) << token.error().toString().toStdString();
    EXPECT_EQ(token->authData, QStringLiteral("abc|def"));
    // The stored token is the reply's auth_data, not its "token" field, which holds "t1" here.
    EXPECT_EQ(runTask(f.cache().getToken()), QStringLiteral("abc|def"));
    const auto login = f.server.requests("/api/v1/passport/auth/login");
    ASSERT_EQ(login.size(), 1u);
    EXPECT_EQ(login[0].body, R"({"email":"a@b.co","password":"password1"})");

    // Storing the token does not by itself mark the user as signed in for this test; getUserConfig
    // answers "not logged in" without this step.
    f.auth().login(token->authData);
    const auto config = runTask(repo(f).getUserConfig());
    ASSERT_TRUE(config);
    EXPECT_EQ(config->currencySymbol, QStringLiteral("¥"));
    // The configuration is also left in the cache, equal to the returned one.
    EXPECT_EQ(f.cache().getUserConfig(), *config);
    const auto got = f.server.requests("/api/v1/user/comm/config");
    ASSERT_EQ(got.size(), 1u);
    // The auth_data goes into the header as it stands, with no scheme word such as "Bearer" before
    // it.
    EXPECT_EQ(got[0].header("Authorization"), "abc|def");
    EXPECT_TRUE(got[0].body.isEmpty());
}

TEST(UserRepository, SignInFailuresStoreNoToken) {
    struct Case {
        const char *name;
        Reply reply;
        std::optional<QString> message;  // the presented message, when it is the panel's
    };
    // The first row is an error status with the panel's own message, which must reach the user
    // unchanged. The others have status 200 but no usable auth_data, and must fail just the same
    // instead of storing an empty or converted token, such as "5" for the number 5.
    const std::vector<Case> cases{
        {"refusal", {500, R"({"message":"邮箱或密码错误"})"}, QStringLiteral("邮箱或密码错误")},
        {"no auth_data", {200, R"({"data":{"token":"t","is_admin":0}})"}, std::nullopt},
        {"auth_data not a text", {200, R"({"data":{"token":"t","is_admin":0,"auth_data":5}})"}, std::nullopt},
        {"auth_data empty", {200, R"({"data":{"token":"t","is_admin":0,"auth_data":""}})"}, std::nullopt},
        {"data not an object", {200, R"({"data":"x"})"}, std::nullopt},
        {"html page", {200, "<html></html>"}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PanelFixture f;
        f.server.reply("/api/v1/passport/auth/login", c.reply);
        const auto result = runTask(repo(f).login(QStringLiteral("a@b.co"), QStringLiteral("password1")));
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().as<UserUnexpectedFailure>());
        const PresentationPair pair = presented(result.error());
        EXPECT_EQ(pair.type, QStringLiteral("Unexpected Error"));
        // Rows without a message are checked for the failure's type and title alone.
        if (c.message)
            EXPECT_EQ(pair.message, *c.message);
        // The fixture's secret store must still be empty, so a failed sign-in leaves nothing to be
        // picked up later.
        EXPECT_TRUE(f.memorySecrets()->values().isEmpty());
    }
    {
        SCOPED_TRACE("token write refused");
        // The server's answer is good this time, so the failure can come from the store alone: a
        // sign-in whose token cannot be kept must not count as a success.
        PanelFixture f(std::make_unique<UnreachableSecureStore>());
        f.server.reply("/api/v1/passport/auth/login", Reply{200, R"({"data":{"token":"t","is_admin":0,"auth_data":"a"}})"});
        EXPECT_FALSE(runTask(repo(f).login(QStringLiteral("a@b.co"), QStringLiteral("p"))));
    }
}

TEST(UserRepository, PasswordsTravelInTheBodyOnly) {
    PanelFixture f;
    // A base address with a path and a query of its own. The requests below are still found under
    // /api/v1, so the path is replaced, while k=v stays on each of the four.
    QUrl base = f.server.url(QStringLiteral("/panel/"));
    base.setQuery(QStringLiteral("k=v"));
    f.cache().setBaseUrl(base.toString());
    for (const char *path : {"/api/v1/passport/auth/forget", "/api/v1/passport/comm/sendEmailVerify",
                             "/api/v1/user/changePassword", "/api/v1/passport/auth/register"})
        f.server.reply(path, Reply{200, R"({"data":true})"});

    ASSERT_TRUE(runTask(repo(f).passportAuthForget(QStringLiteral("a+b@c.de"), QStringLiteral("new pass"), QStringLiteral("12"))));
    const auto forget = f.server.requests("/api/v1/passport/auth/forget");
    ASSERT_EQ(forget.size(), 1u);
    // The reset code, like the password, stays out of the address.
    EXPECT_EQ(forget[0].url.query(QUrl::FullyEncoded), QStringLiteral("k=v"));
    EXPECT_EQ(forget[0].body, R"({"email":"a+b@c.de","password":"new pass","email_code":"12"})");

    ASSERT_TRUE(runTask(repo(f).sendEmail(QStringLiteral("a@b.co"))));
    const auto email = f.server.requests("/api/v1/passport/comm/sendEmailVerify");
    ASSERT_EQ(email.size(), 1u);
    // This call repeats its fields in the query after the base's k=v, with "@" escaped as %40.
    // That is acceptable because no password or code is among them.
    EXPECT_EQ(email[0].url.query(QUrl::FullyEncoded), QStringLiteral("k=v&email=a%40b.co&recaptcha_data="));
    EXPECT_EQ(email[0].body, R"({"email":"a@b.co","recaptcha_data":""})");

    // A null invite code is sent as an empty text, not as null and not left out.
    ASSERT_TRUE(runTask(repo(f).addAccount(QStringLiteral("a@b.co"), QStringLiteral("pw1"), QStringLiteral("7"), QString())));
    const auto added = f.server.requests("/api/v1/passport/auth/register");
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].url.query(QUrl::FullyEncoded), QStringLiteral("k=v"));
    EXPECT_EQ(added[0].body, R"({"email":"a@b.co","password":"pw1","email_code":"7","invite_code":""})");

    // Changing the password needs a signed-in user, unlike the three calls above.
    f.auth().login(QStringLiteral("tok"));
    ASSERT_TRUE(runTask(repo(f).updatePassword(QStringLiteral("old pw"), QStringLiteral("new pw"))));
    const auto changed = f.server.requests("/api/v1/user/changePassword");
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].url.query(QUrl::FullyEncoded), QStringLiteral("k=v"));
    EXPECT_EQ(bodyOf(changed[0]), nlohmann::json({{"old_password", "old pw"}, {"new_password", "new pw"}}));
}

TEST(UserRepository, GatesAnswerAsFailuresWithTheirTexts) {
    PanelFixture f;
    // Nobody is signed in on this fixture, so both calls must come back as failures that carry the
    // sign-in text, not as exceptions.
    const auto config = runTask(repo(f).getUserConfig());
    ASSERT_FALSE(config);
    EXPECT_EQ(presented(config.error()).message, notLoggedIn);
    const auto change = runTask(repo(f).updatePassword(QStringLiteral("a"), QStringLiteral("b")));
    ASSERT_FALSE(change);
    EXPECT_EQ(presented(change.error()).message, notLoggedIn);

    *f.offline = true;
    // The guest configuration needs no sign-in, so the network gate is the one that answers here.
    // The hit count of 0 shows that it does so before a request leaves.
    const auto guest = runTask(repo(f).getGustConfig());
    ASSERT_FALSE(guest);
    EXPECT_EQ(presented(guest.error()).message, network);
    EXPECT_EQ(f.server.hits("/api/v1/guest/comm/config"), 0);
}

TEST(UserRepository, GuestConfigurationWhitelist) {
    struct Case {
        const char *suffix;
        QStringList whitelist;
    };
    // Anything but an array yields an empty list, even a single domain given as plain text. Inside
    // an array a number becomes its text, so 163 turns into "163" instead of being dropped.
    const std::vector<Case> cases{
        {R"(["gmail.com","qq.com"])", {"gmail.com", "qq.com"}},
        {R"("gmail.com")", {}},
        {R"([163, "qq.com"])", {"163", "qq.com"}},
        {"0", {}},
        {"null", {}},
        {R"({"a":"b"})", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.suffix);
        EXPECT_EQ(UserRepositoryImpl::getWhiteList(nlohmann::json::parse(c.suffix)), c.whitelist);
    }
    PanelFixture f;
    // The null tos_url must not spoil the rest of the record.
    f.server.reply("/api/v1/guest/comm/config",
                   Reply{200, R"({"data":{"tos_url":null,"is_email_verify":1,"email_whitelist_suffix":["a.co","b.co"]}})"});
    const auto config = runTask(repo(f).getGustConfig());
    ASSERT_TRUE(config) << config.error().toString().toStdString();
    EXPECT_EQ(config->whitelist, QStringList({"a.co", "b.co"}));
    EXPECT_EQ(config->isEmailVerify, 1);
}

// Pins the exact text form, including the case name and the field label.
TEST(UserRepository, MessageCaseTextForm) {
    EXPECT_EQ(UserFailure(UserExceptionError(QStringLiteral("m"))).toString(), QStringLiteral("UserFailure.error(message: m)"));
}
