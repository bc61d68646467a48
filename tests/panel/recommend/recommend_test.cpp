// The invitation programme below the screen: its records, the figures and texts it makes of
// them, and its panel calls against the local panel over real HTTP.

#include "panel/panel_fixture.h"
#include "panel/recommend/invite_entity.h"
#include "panel/recommend/invite_format.h"
#include "panel/recommend/add_user_invite.h"
#include "panel/recommend/recommend_repository.h"
#include "panel/user/user_repository.h"
#include "support/dev_panel.h"

#include <QTest>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Decoding as UTF-8 matters for the transfer cases below: their Arabic and full-width digits must
// arrive as characters, not as separate bytes.
QString inviteText(const char *text) { return QString::fromUtf8(text); }

}  // namespace

// The expected texts follow rate × share / 100. 15 with a share of 30 gives 4.50%, while 20 with
// 50 gives exactly 10 and loses its decimals. Other results keep two places, with halves going up:
// 1 with 0.5 is 0.005 and reads 0.01%. A missing, empty or non-numeric share counts as zero.
TEST(InviteFormat, TierRateIsExact) {
    struct Case {
        qint64 rate;
        std::optional<QString> share;
        // Null marks a case without an exact text; for it the loop checks only the ending and the
        // length.
        const char *expected;
    };
    const Case cases[] = {
        {20, inviteText("50"), "10%"},       {15, inviteText("30"), "4.50%"},  {10, inviteText("33"), "3.30%"},
        {7, inviteText("1"), "0.07%"},       {10, inviteText("35"), "3.50%"},  {10, inviteText("12.5"), "1.25%"},
        {20, inviteText(""), "0%"},          {20, inviteText("0"), "0%"},      {20, std::nullopt, "0%"},
        {20, inviteText("abc"), "0%"},       {0, inviteText("50"), "0%"},      {20, inviteText("50.00"), "10%"},
        {1, inviteText("0.5"), "0.01%"},     {3, inviteText("33.3333"), "1.00%"},  // 0.999999 rounds up, yet is no whole value
        {9223372036854775807LL, inviteText("999999999.999999"), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " " + c.share.value_or(QStringLiteral("<none>")).toStdString());
        const QString rate = invite_format::tierRate(c.rate, c.share);
        // For the largest qint64 and a share just under 1e9 the true result is about 9.2e25, which
        // has 26 digits before the point, so a correct text passes the length check easily.
        if (c.expected)
            EXPECT_EQ(rate, inviteText(c.expected));
        else
            EXPECT_TRUE(rate.endsWith(u'%') && rate.size() > 20) << rate.toStdString();  // no overflow
    }
}

// Digits after the second decimal are cut, not rounded, so 12.345 gives 1234. An empty text or a
// lone point is a valid zero, while signs, exponents, spaces, letters and non-ASCII digits are
// refused.
TEST(InviteFormat, TransferAmountIsReadFromItsText) {
    const std::pair<const char *, std::optional<qint64>> cases[] = {
        {"19.99", 1999},  // a floating-point product gives 1998
        {"12.345", 1234}, {".", 0},       {"", 0},         {"5", 500},        {"5.", 500},
        {".5", 50},       {"0.01", 1},    {"007.1", 710},
        {"92233720368547758.07", 9223372036854775807LL},
        {"92233720368547758.08", std::nullopt},  // one fen beyond
        {"99999999999999999999", std::nullopt},
        {"1.2.3", std::nullopt},  {"-1", std::nullopt}, {"+1", std::nullopt}, {"1e3", std::nullopt},
        {"١٢", std::nullopt},     {"１２", std::nullopt}, {"12a", std::nullopt}, {" 12", std::nullopt},
    };
    for (const auto &[text, fen] : cases) {
        SCOPED_TRACE(text);
        // Both sides are optionals, so a refused text (nullopt) can't pass for an amount of 0, nor
        // the other way round.
        EXPECT_EQ(invite_format::transferFen(inviteText(text)), fen);
    }
}

// User info, path, query and fragment are dropped, and an IPv6 host keeps its brackets. A base
// without a usable host still gives a link, starting at the slash, instead of an error.
TEST(InviteFormat, SignUpLinkKeepsSchemeHostAndPortOnly) {
    const std::pair<const char *, const char *> cases[] = {
        {"http://127.0.0.1:7001", "http://127.0.0.1:7001/#/register?code=abc"},
        {"http://u:p@127.0.0.1:7001", "http://127.0.0.1:7001/#/register?code=abc"},
        {"https://panel.example.com/api/?x=1#frag", "https://panel.example.com/#/register?code=abc"},
        {"http://[::1]:8080/", "http://[::1]:8080/#/register?code=abc"},
        {"", "/#/register?code=abc"},
        {"not an address", "/#/register?code=abc"},
    };
    for (const auto &[base, link] : cases) {
        SCOPED_TRACE(base);
        EXPECT_EQ(invite_format::signUpLink(inviteText(base), QStringLiteral("abc")), inviteText(link));
    }
}

TEST(InviteRecords, OverviewReadsCodesAndFiguresLeniently) {
    // The numbers come in mixed forms on purpose: 2.0 must read as the integer 2, and 1700000000.9
    // loses its fraction. updated_at is left out to show that a missing member is accepted.
    const auto info = UserInviteInfoListEntity::fromJson(nlohmann::json::parse(R"({
        "codes": [{"id": 1, "user_id": 2.0, "code": "abc", "status": 0, "pv": 3, "created_at": 1700000000.9}],
        "stat": [3, 0, 1234.5, 20.9, 1500.0]})"));
    // Fatal, because the lines below read element 0 and would go out of bounds on an empty list.
    ASSERT_TRUE(info.codes && info.codes->size() == 1);
    EXPECT_EQ(info.codes->at(0).code, inviteText("abc"));
    EXPECT_EQ(info.codes->at(0).userId, 2);
    EXPECT_EQ(info.codes->at(0).createdAt, 1700000000);
    EXPECT_FALSE(info.codes->at(0).updatedAt);
    // The pending commission is rounded to the fen, the other figures cut.
    EXPECT_EQ(info.stat, (QList<qint64>{3, 0, 1235, 20, 1500}));
    // Comparing the dumped text also fixes the order of the members, which is not alphabetical.
    // The missing updated_at is written back as an explicit null.
    EXPECT_EQ(info.toJson().dump(),
              R"({"codes":[{"id":1,"user_id":2,"code":"abc","status":0,"pv":3,"created_at":1700000000,"updated_at":null}],)"
              R"("stat":[3,0,1235,20,1500]})");

    // Each entry of the list is read by itself: one that is no number, or is too large like 1e300,
    // becomes 0 without spoiling its neighbours. Short lists are filled up with zeros, and entries
    // past the fifth have no effect on the five figures.
    const struct {
        const char *json;
        QList<qint64> figures;  // positions 0 to 4 as read
        bool hasStat;
    } stats[] = {
        {R"({})", {0, 0, 0, 0, 0}, false},
        {R"({"stat": [7]})", {7, 0, 0, 0, 0}, true},
        {R"({"stat": ["x", null, {}, 4, 1e300]})", {0, 0, 0, 4, 0}, true},
        {R"({"stat": "3,0,1"})", {0, 0, 0, 0, 0}, false},
        {R"({"stat": [1, 2, 3, 4, 5, 6, 7]})", {1, 2, 3, 4, 5}, true},
    };
    for (const auto &c : stats) {
        SCOPED_TRACE(c.json);
        const auto read = UserInviteInfoListEntity::fromJson(nlohmann::json::parse(c.json));
        // A stat that is absent or not a list leaves the optional empty, yet statAt still answers
        // 0 for it, so callers need no check of their own.
        EXPECT_EQ(read.stat.has_value(), c.hasStat);
        EXPECT_FALSE(read.codes);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(read.statAt(i), c.figures[i]) << i;
    }
    // The leniency ends at the codes: an entry that is no object, or a code that is no text, makes
    // the whole read throw rather than skip that entry.
    EXPECT_THROW(UserInviteInfoListEntity::fromJson(nlohmann::json::parse(R"({"codes": [1]})")), FormatError);
    EXPECT_THROW(UserInviteInfoListEntity::fromJson(nlohmann::json::parse(R"({"codes": [{"code": 5}]})")), FormatError);
}

TEST(InviteRecords, CommissionRecords) {
    const auto records = inviteDetailFromJson(nlohmann::json::parse(
        R"([{"id": 1, "email": "a@b.c", "order_amount": 1500.0, "get_amount": 300, "created_at": 1700000000}, {}])"));
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records[0].orderAmount, 1500);
    EXPECT_EQ(records[0].amount, 300);
    EXPECT_EQ(records[0].toString(),
              "InviteDetailEntity(id: 1, email: a@b.c, orderAmount: 1500, amount: 300, createdAt: 1700000000)");
    EXPECT_EQ(records[0].toJson().dump(),
              R"({"id":1,"email":"a@b.c","order_amount":1500,"get_amount":300,"created_at":1700000000})");
    // An empty object is a valid record and equals a default-constructed one, so missing members
    // raise no error.
    EXPECT_EQ(records[1], InviteDetailEntity());
    EXPECT_NE(records[0], records[1]);
    // The three bad shapes are an object in place of the list, an entry that is no object, and an
    // e-mail that is no text.
    for (const char *bad : {R"({"id": 1})", R"([1])", R"([{"email": 3}])"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(inviteDetailFromJson(nlohmann::json::parse(bad)), FormatError);
    }
}

// ---------------------------------------------------------------------------------------------

namespace {

struct RecommendRepositoryTest : ::testing::Test {
    RecommendRepositoryTest() {
        // The address has to be set before the login below, which already goes to the local panel.
        f.cache().setBaseUrl(panel.url().toString());
        const auto token = runTask(f.container.get<UserRepository>()
                                       .login(QString::fromLatin1(DevPanel::kDemoEmail), QString::fromLatin1(DevPanel::kDemoPassword)));
        // A constructor can't use the fatal ASSERT macros, so a failed login is only reported here
        // and the token must be tested before it is read.
        EXPECT_TRUE(token);
        authData = token ? token->authData : QString();
        // The repository's login only answers the token; this call puts it into use for the
        // requests that follow.
        f.auth().login(authData);
    }
    RecommendRepository &repository() { return f.container.get<RecommendRepository>(); }
    // Needs at least one recorded request. Read straight after a runTask, it shows the request
    // that call has just made.
    const LocalHttpServer::Hit &last() const { return panel.requests().back(); }
    // The panel's (or the HTTP layer's) text a failure carries; empty for an unexpected one.
    static QString message(const AccountFailure &failure) {
        const auto *withMessage = failure.as<AccountExceptionError>();
        return withMessage ? withMessage->message : QString();
    }

    // Both f and panel are complete before the constructor body runs, so the body may ask panel
    // for its address although it is declared later.
    PanelFixture f;
    DevPanel panel;
    QString authData;
};

}  // namespace

// Every call carries the token; the page goes in the query, the amounts and the withdrawal in
// the JSON body, the amount as a number of fen.
TEST_F(RecommendRepositoryTest, CallsReachThePanelAsItExpectsThem) {
    const auto overview = runTask(repository().getUserInviteInfoList());
    ASSERT_TRUE(overview) << overview.error().toString().toStdString();
    EXPECT_EQ(overview->codes->size(), 2);
    EXPECT_EQ(overview->statAt(UserInviteInfoListEntity::kAvailable), 12345);
    EXPECT_EQ(last().method, "GET");
    EXPECT_EQ(last().path, "/api/v1/user/invite/fetch");
    // The token is sent exactly as the login answered it, with no scheme word such as Bearer in
    // front.
    EXPECT_EQ(last().header("Authorization"), authData.toUtf8());

    // Were the page size of 6 honoured, page 3 would hold records 13 to 18, six of them; the three
    // received come from the panel's own paging.
    const auto page = runTask(repository().watchAll(3, 6));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->size(), 3);  // the panel pages by 10: 23 records, 3 on the third page
    EXPECT_EQ(last().query, "pageSize=6&current=3");

    ASSERT_TRUE(runTask(repository().transfer(1999)));
    EXPECT_EQ(last().path, "/api/v1/user/transfer");
    EXPECT_EQ(last().method, "POST");
    EXPECT_EQ(last().query, "");
    EXPECT_EQ(last().body, R"({"transfer_amount":1999})");

    ASSERT_TRUE(runTask(repository().withdraw(QStringLiteral("USDT"), QStringLiteral("me@x.y"))));
    // The body is compared byte for byte, so the method must come before the account.
    EXPECT_EQ(last().body, R"({"withdraw_method":"USDT","withdraw_account":"me@x.y"})");

    ASSERT_TRUE(runTask(repository().saveInvite()));
    EXPECT_EQ(last().path, "/api/v1/user/invite/save");
    // The two codes seen at the start plus the one just saved.
    EXPECT_EQ(runTask(repository().getUserInviteInfoList())->codes->size(), 3);
    // The login is left out because it is the request that obtains the token.
    for (const auto &hit : panel.requests())
        if (hit.path != "/api/v1/passport/auth/login")
            EXPECT_EQ(hit.header("Authorization"), authData.toUtf8()) << hit.path.toStdString();
}

// A refusal carries the panel's own text; data of the wrong shape is unexpected; a false
// answer still counts as done; a refused page holds no records, a malformed one fails.
TEST_F(RecommendRepositoryTest, FailuresAndOddAnswers) {
    // One fen more than the 12345 available, the smallest amount that must be refused.
    const auto tooMuch = runTask(repository().transfer(12346));
    ASSERT_FALSE(tooMuch);
    EXPECT_TRUE(tooMuch.error().as<AccountExceptionError>());
    EXPECT_EQ(message(tooMuch.error()), inviteText("Insufficient commission balance"));

    // An entry in answers replaces the panel's reply for that path with this status and body, and
    // stays in force until it is overwritten.
    panel.options().answers[QStringLiteral("/api/v1/user/invite/save")] = {200, R"({"data":false})"};
    const auto saved = runTask(repository().saveInvite());
    ASSERT_TRUE(saved);
    // Two levels are checked: the result holds a value, so the call succeeded, and that value is
    // the panel's false.
    EXPECT_FALSE(*saved);

    panel.options().answers[QStringLiteral("/api/v1/user/invite/save")] = {200, R"({"data":{"ok":1}})"};
    const auto odd = runTask(repository().saveInvite());
    ASSERT_FALSE(odd);
    EXPECT_TRUE(odd.error().as<AccountUnexpectedFailure>());

    panel.options().answers[QStringLiteral("/api/v1/user/invite/fetch")] = {200, R"({"data":[1,2]})"};
    EXPECT_FALSE(runTask(repository().getUserInviteInfoList()));

    // The status decides here: a 500 becomes a successful but empty page, while the 200 below,
    // with an object where the list belongs, is a failure.
    panel.options().answers[QStringLiteral("/api/v1/user/invite/details")] = {500, R"({"message":"boom"})"};
    const auto refused = runTask(repository().watchAll(1, 6));
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->isEmpty());
    panel.options().answers[QStringLiteral("/api/v1/user/invite/details")] = {200, R"({"data":{"rows":[]}})"};
    EXPECT_FALSE(runTask(repository().watchAll(1, 6)));

    // The odd answer for saving is still set and led to an unexpected failure above, so the text
    // expected here can't stem from it.
    f.auth().logout();
    const auto signedOut = runTask(repository().saveInvite());
    ASSERT_FALSE(signedOut);
    EXPECT_EQ(message(signedOut.error()), panel_texts::notLoggedIn);
}

// The local panel keeps at most 5 unused codes and moves no more commission than there is.
TEST_F(RecommendRepositoryTest, LocalPanelLimits) {
    // Three new codes join the two the panel starts with and reach the limit of five.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(runTask(repository().saveInvite()));
    const auto sixth = runTask(repository().saveInvite());
    ASSERT_FALSE(sixth);
    EXPECT_EQ(message(sixth.error()), inviteText("The maximum number of creations has been reached"));
    // Moving the whole balance is allowed; after it even a single fen is refused.
    ASSERT_TRUE(runTask(repository().transfer(12345)));
    EXPECT_EQ(runTask(repository().getUserInviteInfoList())->statAt(UserInviteInfoListEntity::kAvailable), 0);
    EXPECT_FALSE(runTask(repository().transfer(1)));
}

// Each action publishes loading, then its outcome; the outcome stays until the next action,
// and a press while one runs publishes nothing. The text forms name the failure.
TEST_F(RecommendRepositoryTest, ActionsPublishTheirInviteState) {
    AddUserInvite actions(repository(), f.container.get<TranslationsProvider>().translations());
    // Before any action the state already reads loading, although nothing runs. This isn't counted
    // below, since the recording is connected afterwards.
    EXPECT_EQ(actions.state().toString(), QStringLiteral("InviteState.loading()"));
    QStringList published;
    // The text is taken at the moment of the signal, because state() holds only the latest state
    // and the loading step would otherwise be lost.
    QObject::connect(&actions, &AddUserInvite::published, [&] { published << actions.state().toString(); });

    actions.add();
    actions.add();  // while the first runs: nothing
    ASSERT_TRUE(waitUntil([&] { return published.size() == 2; }));
    EXPECT_EQ(published, (QStringList{"InviteState.loading()", "InviteState.success()"}));
    EXPECT_EQ(actions.state(), InviteState::success());

    actions.transfer(12346);  // more than there is
    // The list keeps growing across actions: entries 0 and 1 belong to add, 2 and 3 to this
    // transfer.
    ASSERT_TRUE(waitUntil([&] { return published.size() == 4; }));
    EXPECT_EQ(published[2], QStringLiteral("InviteState.loading()"));
    EXPECT_EQ(actions.state().kind(), InviteState::Kind::error);
    ASSERT_TRUE(actions.state().failure());
    EXPECT_EQ(message(*actions.state().failure()), inviteText("Insufficient commission balance"));
    EXPECT_EQ(published[3], QStringLiteral("InviteState.error(error: ") + actions.state().failure()->toString() + u')');
    // Leaves time for a late signal, which would raise the count above 4.
    QTest::qWait(50);
    EXPECT_EQ(published.size(), 4);
}
