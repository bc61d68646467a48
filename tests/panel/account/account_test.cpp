#include "core/failure/error_presenter.h"
#include "panel/account/account_info_notifier.h"
#include "panel/account/update_password_notifier.h"
#include "panel/session_fixture.h"

#include <gtest/gtest.h>

namespace {

using namespace panel_texts;
constexpr const char *kInfo = "/api/v1/user/info";

PresentationPair presented(const AccountFailure &failure) {
    const Translations t = Translations::build(AppLocale::en);
    return ErrorPresenter(t).errorToPair(failure);
}

std::optional<AccountEntity> cachedAccount(PanelFixture &f) { return runTask(f.cache().getUserData()); }

}  // namespace

// Nothing reaches the panel before the loop runs; a caching call stores the record before it answers, a plain
// one stores nothing; both carry the token.
TEST(AccountRepository, ReadsTheAccountAndCachesItOnlyWhenAsked) {
    SessionFixture f;
    const QString token = f.signIn();
    auto plain = f.accounts().getAccountInfo();
    EXPECT_TRUE(f.hits(kInfo).empty());
    const auto account = runTask(std::move(plain));
    ASSERT_TRUE(account) << account.error().toString().toStdString();
    EXPECT_EQ(account->email, kDemoEmail);
    EXPECT_FALSE(cachedAccount(f));

    const auto cached = runTask(f.accounts().getAccountInfo(true));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cachedAccount(f), *cached);
    EXPECT_TRUE(runTask(f.accounts().validateToken()).value_or(false));
    const auto sent = f.hits(kInfo);
    ASSERT_EQ(sent.size(), 3u);
    for (const auto &hit : sent) {
        EXPECT_EQ(hit.method, "GET");
        EXPECT_EQ(hit.header("Authorization"), token.toUtf8());
        EXPECT_TRUE(hit.body.isEmpty());
    }
}

// Reads made at once within one session share one exchange: every caller gets the record and
// a caching one caches it. A read for the next session, or after a sign-out, is never given
// the earlier session's answer.
TEST(AccountRepository, ReadsAtOnceShareOneExchangeWithinASession) {
    {
        SCOPED_TRACE("next session");
        SessionFixture f;
        const QString token = f.signIn();
        auto plain = f.accounts().getAccountInfo();
        auto caching = f.accounts().getAccountInfo(true);
        f.auth().login(QStringLiteral("next-session-token"));
        auto nextSession = f.accounts().getAccountInfo();
        const auto read = runTask(std::move(plain));
        const auto cached = runTask(std::move(caching));
        ASSERT_TRUE(read && cached);
        EXPECT_EQ(read->email, kDemoEmail);
        EXPECT_EQ(*read, *cached);
        EXPECT_EQ(cachedAccount(f), *cached);
        EXPECT_FALSE(runTask(std::move(nextSession)));  // the panel knows no such token
        const auto sent = f.hits(kInfo);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].header("Authorization"), token.toUtf8());
        EXPECT_EQ(sent[1].header("Authorization"), QByteArray("next-session-token"));
    }
    {
        SCOPED_TRACE("signed out");
        SessionFixture f;
        f.signIn();
        auto before = f.accounts().getAccountInfo();
        f.auth().logout();
        auto after = f.accounts().getAccountInfo();
        EXPECT_TRUE(runTask(std::move(before)));
        const auto refused = runTask(std::move(after));
        ASSERT_FALSE(refused);
        EXPECT_EQ(presented(refused.error()).message, notLoggedIn);
        EXPECT_EQ(f.hits(kInfo).size(), 1u);
    }
}

// Every way the call can fail is an unexpected failure whose presented message is the
// panel's or the HTTP layer's; validateToken never answers false; nothing is cached.
TEST(AccountRepository, FailuresCarryThePanelsMessage) {
    struct Case {
        const char *name;
        std::function<void(SessionFixture &)> arrange;
        std::optional<QString> message;  // of validateToken; nothing: it succeeds
        std::optional<QString> accountMessage;  // nothing: a record that does not read
        size_t sent;
    };
    const QString refused = QStringLiteral("Not logged in or the login has expired");
    const std::vector<Case> cases{
        // A refused token also ends the session: the next call is not sent.
        {"token refused", [](SessionFixture &f) { f.panel.options().refuseTokens = true; }, refused, notLoggedIn, 1},
        {"panel error", [](SessionFixture &f) { f.panel.options().failAll = true; }, QStringLiteral("Server error"),
         QStringLiteral("Server error"), 2},
        {"signed out", [](SessionFixture &f) { f.auth().logout(); }, notLoggedIn, notLoggedIn, 0},
        {"offline", [](SessionFixture &f) { *f.offline = true; }, network, network, 0},
        {"member of the wrong type",
         [](SessionFixture &f) {
             f.server.reply(kInfo, LocalHttpServer::Reply{200, R"({"data":{"email":5}})"});
             f.cache().setBaseUrl(f.server.url(QStringLiteral("/")).toString());
         },
         std::nullopt, std::nullopt, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        SessionFixture f;
        f.signIn();
        c.arrange(f);
        const auto valid = runTask(f.accounts().validateToken());
        const auto account = runTask(f.accounts().getAccountInfo(true));
        ASSERT_FALSE(account);
        EXPECT_TRUE(account.error().as<AccountUnexpectedFailure>());
        EXPECT_EQ(presented(account.error()).type, QStringLiteral("Unexpected Error"));
        if (c.message) {
            ASSERT_FALSE(valid);
            EXPECT_TRUE(valid.error().as<AccountUnexpectedFailure>());
            EXPECT_EQ(presented(valid.error()).message, *c.message);
        } else {
            EXPECT_TRUE(valid);
        }
        if (c.accountMessage)
            EXPECT_EQ(presented(account.error()).message, *c.accountMessage);
        EXPECT_FALSE(cachedAccount(f));
        EXPECT_EQ(f.hits(kInfo).size(), c.sent);
    }
}

// The account card's holder: a cached account is the value and the panel is not asked, also
// when its record changed since; without one it fetches once and stores nothing.
TEST(AccountInfoNotifier, CachedAccountFirstElseOneFetchNotStored) {
    SessionFixture f;
    f.signIn();
    AccountEntity cached;
    cached.email = QStringLiteral("cached@varcel.test");
    runTask(f.cache().setUserData(cached));
    {
        const HolderLease lease = f.container.lease<AccountInfoNotifier>();
        auto *holder = lease.as<AccountInfoNotifier>();
        ASSERT_TRUE(waitUntil([&] { return holder->state().hasData(); }));
        EXPECT_EQ(holder->email(), QStringLiteral("cached@varcel.test"));
        EXPECT_TRUE(f.hits(kInfo).empty());
    }
    f.cache().remove(storeKeyText(StoreKey::user));
    const HolderLease lease = f.container.lease<AccountInfoNotifier>();
    auto *holder = lease.as<AccountInfoNotifier>();
    ASSERT_TRUE(waitUntil([&] { return holder->state().hasData(); }));
    EXPECT_EQ(holder->email(), kDemoEmail);
    EXPECT_EQ(f.hits(kInfo).size(), 1u);
    EXPECT_FALSE(cachedAccount(f));
}

// Whatever failed, the holder reads "Failed to get account information"; the cause is
// logged as an error.
TEST(AccountInfoNotifier, AFailedFetchIsTheFixedMessage) {
    SessionFixture f;
    f.signIn();
    f.panel.options().refuseTokens = true;
    const HolderLease lease = f.container.lease<AccountInfoNotifier>();
    auto *holder = lease.as<AccountInfoNotifier>();
    ASSERT_TRUE(waitUntil([&] { return holder->state().hasError(); }));
    EXPECT_EQ(holder->state().errorType(), QStringLiteral("Unexpected Error"));
    EXPECT_EQ(holder->state().errorMessage(), QStringLiteral("Failed to get account information"));
    EXPECT_EQ(holder->state().errorText(), QStringLiteral("AccountFailure.error(message: Failed to get account information)"));
    const auto logged = std::find_if(f.logs->records.begin(), f.logs->records.end(), [](const LogRecord &r) {
        return r.message.startsWith(QStringLiteral("error getting persisted AccountEntity AccountFailure.unexpected("));
    });
    ASSERT_NE(logged, f.logs->records.end());
    EXPECT_EQ(logged->level, LogLevel::Error);
    EXPECT_TRUE(logged->error.value_or(QString()).contains(QStringLiteral("Not logged in or the login has expired")));
}

// A wrong current password ends in the error state with the panel's message; the right one
// ends with the completion marker and the panel takes the new password.
TEST(UpdatePasswordNotifier, WrongCurrentPasswordFailsRightOneChangesIt) {
    SessionFixture f;
    f.signIn();
    const HolderLease lease = f.container.lease<UpdatePasswordNotifier>();
    auto *holder = lease.as<UpdatePasswordNotifier>();
    EXPECT_TRUE(holder->state().hasData());
    EXPECT_FALSE(holder->done());

    holder->update(QStringLiteral("new-password-1"), QStringLiteral("not-the-password"));
    EXPECT_TRUE(holder->state().isLoading());
    ASSERT_TRUE(waitUntil([&] { return holder->state().hasError(); }));
    EXPECT_EQ(holder->state().errorMessage(), QStringLiteral("The old password is wrong"));
    EXPECT_FALSE(holder->done());
    EXPECT_TRUE(f.logs->messages(QStringLiteral("UpdatePasswordNotifier")).first().startsWith("failed to update UserFailure."));

    holder->update(QStringLiteral("new-password-1"), kDemoPassword);
    ASSERT_TRUE(waitUntil([&] { return holder->state().hasData(); }));
    EXPECT_TRUE(holder->done());
    EXPECT_TRUE(f.logs->messages(QStringLiteral("UpdatePasswordNotifier")).contains(QStringLiteral("successfully update")));
    const auto changed = f.hits("/api/v1/user/changePassword");
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(nlohmann::json::parse(changed[1].body.toStdString()),
              nlohmann::json({{"old_password", DevPanel::kDemoPassword}, {"new_password", "new-password-1"}}));
    EXPECT_TRUE(runTask(f.users().login(kDemoEmail, QStringLiteral("new-password-1"))));
}
