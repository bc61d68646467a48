// The local support page: its script values, how it is written and when it is not.

#include "panel/account/account_entity.h"
#include "panel/account/subscribe_entity.h"
#include "panel/panel_fixture.h"
#include "panel/support/customer_service_notifier.h"
#include "panel/support/web_online_entity.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <cmath>
#include <sys/stat.h>

namespace {

// Builds support page notifiers over the fixture's cache, with the page and web view folder kept
// under the test's own directory. Each notifier made here writes to the same page file, so a test
// with two of them can't tell from the file alone which one wrote it.
struct SupportPageFixture : PanelFixture {
    QString pageFile() const { return dir.filePath(QStringLiteral("configs/web_online.html")); }

    std::unique_ptr<CustomerServiceNotifier> notifier(bool webView = true) {
        // The callback looks the translations up at each call instead of keeping one set. It holds
        // a bare pointer into the container, so the notifier must be destroyed before the fixture;
        // the tests get this by declaring the fixture first.
        TranslationsProvider *translations = &container.get<TranslationsProvider>();
        return std::make_unique<CustomerServiceNotifier>(
            cache(), [translations]() -> const Translations & { return translations->translations(); }, pageFile(),
            dir.filePath(QStringLiteral("Library/webview")),
            WebOnlineEntity(QStringLiteral("site-1"), QStringLiteral("http://127.0.0.1:9/loader.js")),
            [webView] { return webView; });
    }
    // Prepares and waits until it is done.
    void prepare(CustomerServiceNotifier &service) {
        // The spy must exist before prepare() runs, because the signal may come during the call
        // itself; the size check covers that case and the wait covers a later one. The signal is
        // expected even when there is nothing to write. A failed ASSERT leaves only this helper,
        // and the test goes on.
        QSignalSpy done(&service, &CustomerServiceNotifier::prepared);
        service.prepare();
        ASSERT_TRUE(done.size() == 1 || done.wait(5000));
        QTest::qWait(20);  // the turn of the event loop before the address
    }
    // A missing page reads as an empty string, the same as an empty file.
    QString page() {
        QFile file(pageFile());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    static AccountEntity account() {
        AccountEntity a;
        // The quote, the backslash and the closing tag would each break a script that pasted the
        // address in unescaped.
        a.email = QStringLiteral("a\"b\\c</script>@x");
        a.uuid = QStringLiteral("u-1");
        a.balance = 1500;
        return a;
    }
};

// The session pairs of the page's script, read back as JSON (each value a JSON string).
QList<QPair<QString, QString>> sessionPairs(const QString &page) {
    // The dot doesn't match a line break, so the whole call must stand on one line of the page.
    // The greedy match runs to the last closing brackets on that line, so brackets inside a value
    // don't cut it short.
    static const QRegularExpression data(QStringLiteral(R"(\["set", "session:data", (\[\[.*\]\])\]\);)"));
    const auto match = data.match(page);
    EXPECT_TRUE(match.hasMatch());
    QList<QPair<QString, QString>> pairs;
    const QJsonArray outer = QJsonDocument::fromJson(match.captured(1).toUtf8()).array();
    // The captured text is a list holding one list of pairs, hence the single outer element.
    // Without a match the checks fail but the function still returns, with no pairs, and callers
    // reading by value() get empty strings rather than a crash.
    EXPECT_EQ(outer.size(), 1);
    for (const auto &pair : outer.at(0).toArray())
        pairs.append({pair.toArray().at(0).toString(), pair.toArray().at(1).toString()});
    return pairs;
}

}  // namespace

TEST(WebOnlineEntityTest, ScriptStringsReadBackAndCannotEndTheScript) {
    // The samples cover a closing tag, a comment opener, line breaks, the two Unicode separators
    // that older JavaScript treats as line ends inside a string, a control character and a
    // character outside the 16-bit range.
    for (const QString &text : {QStringLiteral("a\"b\\c</script>@x"), QStringLiteral("<!-- & -->\n\t\u2028\u2029"),
                                QStringLiteral("\u0001 \U0001F600 plain"), QString()}) {
        const QString literal = WebOnlineEntity::scriptString(text);
        for (const char *banned : {"<", ">", "&", "\u2028", "\u2029", "\n"})
            EXPECT_FALSE(literal.contains(QString::fromUtf8(banned))) << literal.toStdString();
        // The brackets are needed because QJsonDocument holds only an array or an object at its
        // top level, not a bare string.
        const QJsonArray back = QJsonDocument::fromJson((u'[' + literal + u']').toUtf8()).array();
        EXPECT_EQ(back.at(0).toString(), text) << literal.toStdString();
    }
}

TEST(WebOnlineEntityTest, RealsAsText) {
    // Whole numbers keep one decimal, negative zero keeps its sign, and 1e21 is written out in
    // full instead of with an exponent. A third stops at sixteen digits, the shortest text that
    // reads back as the same double.
    const std::vector<std::pair<double, const char *>> cases{
        {1500, "1500.0"}, {0, "0.0"}, {-0.0, "-0.0"}, {1e21, "1000000000000000000000.0"}, {12.5, "12.5"},
        {0.1, "0.1"}, {-3.25, "-3.25"}, {1.0 / 3, "0.3333333333333333"}, {NAN, "NaN"}, {INFINITY, "Infinity"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(WebOnlineEntity::realText(value), QString::fromLatin1(text)) << value;
}

// Written owner-only, ending as it must, with one inline script whose values read back.
TEST(SupportPageTest, WritesThePageFromTheCachedRecords) {
    SupportPageFixture f;
    // Both records have to be in the cache before prepare(), or no page is written.
    runTask(f.cache().setUserData(SupportPageFixture::account()));
    runTask(f.cache().setSubscriptionData(SubscribeEntity{}));  // no plan
    auto service = f.notifier();
    f.prepare(*service);

    const QString page = f.page();
    struct stat mode {};
    ASSERT_EQ(::stat(QFile::encodeName(f.pageFile()).constData(), &mode), 0);
    // The mask drops the file type bits that stat returns along with the permissions.
    EXPECT_EQ(mode.st_mode & 0777, 0600u);
    EXPECT_TRUE(page.endsWith(QStringLiteral("\n</html>\n")));
    EXPECT_EQ(page.count(QStringLiteral("<script")), 1);
    // The account's email contains a closing tag too, so an unescaped value would make this count
    // two.
    EXPECT_EQ(page.count(QStringLiteral("</script>")), 1);
    EXPECT_TRUE(page.contains(QStringLiteral("s.src = \"http://127.0.0.1:9/loader.js\"")));
    EXPECT_TRUE(page.contains(QStringLiteral("window.CRISP_WEBSITE_ID = \"site-1\"")));
    const auto pairs = sessionPairs(page);
    // The order is part of the check, and other tests rely on it: they read the email at index 1,
    // the plan at 3 and the expiry at 4. With no plan, the name and expiry become dashes while the
    // traffic figures are still written as zero.
    const QList<QPair<QString, QString>> expected{
        {"user-id", "u-1"}, {"Email", "a\"b\\c</script>@x"}, {"Balance", "1500.0"}, {"Plan", "--"},
        {"ExpireTime", "--"}, {"UsedTraffic", "0.0"}, {"AllTraffic", "0.0"}};
    EXPECT_EQ(pairs, expected);
    EXPECT_TRUE(service->canOpen());
    EXPECT_EQ(service->pageUrl(), QUrl::fromLocalFile(QFileInfo(f.pageFile()).absoluteFilePath()));
}

TEST(SupportPageTest, PlanWithoutExpiryIsLongTermAndNoLoaderWithoutItsAddress) {
    SupportPageFixture f;
    runTask(f.cache().setUserData(SupportPageFixture::account()));
    SubscribeEntity subscription;
    subscription.planId = 1;
    // The plan needs an object before its name can be set. The expiry is left unset on purpose:
    // together with a plan it gives the long-term text, where no plan at all gives dashes.
    subscription.plan = UserPlanEntity();
    subscription.plan->name = QStringLiteral("Starter");
    subscription.transferEnable = 100;
    subscription.u = 10;
    subscription.d = 15;
    runTask(f.cache().setSubscriptionData(subscription));
    auto service = f.notifier();
    f.prepare(*service);
    const auto pairs = sessionPairs(f.page());
    EXPECT_EQ(pairs.value(3).second, QStringLiteral("Starter"));
    EXPECT_EQ(pairs.value(4).second, QStringLiteral("Valid Long-Term"));

    // The HTML is built directly here, without cache or file. An empty loader address and one with
    // a file scheme must both leave out the line that sets the script's source.
    EXPECT_FALSE(WebOnlineEntity(QString(), QString())
                     .getLocalHtml(SupportPageFixture::account(), subscription)
                     .contains(QStringLiteral("s.src")));
    EXPECT_FALSE(WebOnlineEntity(QString(), QStringLiteral("file:///x.js"))
                     .getLocalHtml(SupportPageFixture::account(), subscription)
                     .contains(QStringLiteral("s.src")));
}

// An account without a subscription: nothing written, the failure logged, nothing to open;
// without an account nothing happens at all; without a web view nothing opens.
TEST(SupportPageTest, MissingRecordsOrWebViewOpenNothing) {
    SupportPageFixture f;
    auto service = f.notifier();
    f.prepare(*service);
    EXPECT_FALSE(QFile::exists(f.pageFile()));
    EXPECT_FALSE(service->canOpen());
    // This has to be checked before the account is stored, since the log text accumulates and the
    // next step does write the message.
    EXPECT_FALSE(f.allLogText().contains(CustomerServiceNotifier::kMissingRecords));

    runTask(f.cache().setUserData(SupportPageFixture::account()));
    f.prepare(*service);
    EXPECT_FALSE(QFile::exists(f.pageFile()));
    EXPECT_FALSE(service->canOpen());
    EXPECT_TRUE(f.allLogText().contains(CustomerServiceNotifier::kMissingRecords)) << f.allLogText().toStdString();

    runTask(f.cache().setSubscriptionData(SubscribeEntity{}));
    auto noWebView = f.notifier(false);
    f.prepare(*noWebView);
    // With the page on disk and both records present, the missing web view is the one reason left
    // for canOpen() to be false.
    EXPECT_TRUE(QFile::exists(f.pageFile()));
    EXPECT_FALSE(noWebView->canOpen());
}

// Set up before the records arrive (as after a sign-in): nothing opens until both are there;
// then the page comes by itself, follows a changed account and goes with the records.
TEST(SupportPageTest, ThePageFollowsTheRecords) {
    SupportPageFixture f;
    auto service = f.notifier();
    f.prepare(*service);
    runTask(f.cache().setUserData(SupportPageFixture::account()));
    // An event that must not happen can't be waited for, so this gives a page written too early
    // time to show up.
    QTest::qWait(50);
    EXPECT_FALSE(service->canOpen());
    EXPECT_FALSE(QFile::exists(f.pageFile()));

    runTask(f.cache().setSubscriptionData(SubscribeEntity{}));
    // prepare() isn't called again: storing the second record has to be enough to produce the
    // page.
    ASSERT_TRUE(waitUntil([&] { return service->canOpen(); }));
    EXPECT_EQ(sessionPairs(f.page()).value(1).second, QStringLiteral("a\"b\\c</script>@x"));

    AccountEntity other = SupportPageFixture::account();
    other.email = QStringLiteral("other@x");
    runTask(f.cache().setUserData(other));
    // Each poll also runs the checks inside sessionPairs, so a moment with the page absent or half
    // written would fail the test even if the new address arrived later.
    ASSERT_TRUE(waitUntil([&] { return sessionPairs(f.page()).value(1).second == QStringLiteral("other@x"); }));
    EXPECT_TRUE(service->canOpen());

    f.cache().cleanCurrentData();
    EXPECT_TRUE(waitUntil([&] { return !service->canOpen(); }));
}

// Beside the main window where the screen has room (right, else left), else over its right
// part; never past the screen, whose free area cuts the size; the frame counted when there is one.
TEST(SupportPageTest, ChatWindowPlacement) {
    // Left, top, right and bottom: a framed window is 2 wider and 31 taller than its content,
    // which is why the framed main windows below measure 862 by 571 instead of 860 by 540.
    const QMargins frame(1, 30, 1, 1);
    struct Case {
        const char *name;
        QRect main, available;
        QMargins frame;
        QRect expected;
    };
    // Expected rectangles are the chat's content, inside any frame. On the right, the main window
    // ends at 960 and a gap of 8 gives 968; on the left, 1000 - 8 - 400 = 592. Over a centred
    // window, the right edges line up: 1070 - 400 = 670. Framed, the chat takes 402 by 631, so its
    // outer top rises to 900 - 631 = 269 and its content starts at 299. The short screen leaves
    // 576 - 31 = 545 for the height.
    const Case cases[] = {
        {"right", {100, 100, 860, 540}, {0, 0, 1920, 1080}, {}, {968, 100, 400, 600}},
        {"left", {1000, 100, 860, 540}, {0, 0, 1920, 1080}, {}, {592, 100, 400, 600}},
        {"over, centred main", {210, 242, 860, 540}, {0, 0, 1280, 1024}, {}, {670, 242, 400, 600}},
        {"framed, lifted into the screen", {210, 400, 862, 571}, {0, 0, 1280, 900}, frame, {671, 299, 400, 600}},
        {"short screen cuts the height", {0, 0, 862, 571}, {0, 24, 1280, 576}, frame, {871, 54, 400, 545}},
        {"narrow screen", {0, 0, 860, 540}, {0, 0, 360, 640}, {}, {0, 0, 360, 600}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CustomerServiceNotifier::placeChatWindow(c.main, c.available, QSize(400, 600), c.frame), c.expected)
            << c.name;
}
