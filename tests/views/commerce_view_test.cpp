// The store, the plan details with the purchase, and the orders, in the root view against
// the local panel over real HTTP, with a recording opener in place of the browser.

#include "core/utils/uri_utils.h"
#include "core/widget/custom_toast.h"
#include "panel/notice/notice_image.h"
#include "panel/plan/payment_method_notifier.h"
#include "support/thread_clock.h"
#include "views/panel_view_fixture.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <algorithm>
#include <QElapsedTimer>
#include <QUrlQuery>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Scripted = DevPanel::Options::Scripted;
using ojson = nlohmann::ordered_json;

// The body is turned into bytes here, once. A script that captures the result repeats those bytes
// at each request without building the JSON again.
Scripted scriptedReply(int status, const ojson &body, int delayMs = 0) {
    return Scripted{status, QByteArray::fromStdString(body.dump()), delayMs};
}

// The panel's plan 1 with these prices (fen) and a formatted feature line.
ojson commercePlan(std::initializer_list<std::pair<const char *, qint64>> prices) {
    // The content is JSON text inside a string, not a nested array: the client gets a string and
    // has to parse it a second time.
    ojson plan{{"id", 1}, {"name", "Starter"}, {"transfer_enable", 100},
               {"content", R"([{"feature":"<b>Fast</b> servers","support":true}])"}};
    // A period that is not listed is missing from the reply rather than zero. With month_price
    // 3000 and onetime_price 5000 the details show two price cards.
    for (const auto &[key, price] : prices)
        plan[key] = price;
    return plan;
}

// One order with its plan nested inside. The total of 1500 fen reads as 15.00 on the page; tests
// that need a leaner order erase "plan" or "period" from the result.
ojson commerceOrder(const char *tradeNo, int status) {
    return ojson{{"trade_no", tradeNo}, {"status", status}, {"total_amount", 1500}, {"period", "month_price"},
                 {"plan_id", 1}, {"created_at", 1700000000},
                 {"plan", {{"id", 1}, {"name", "Starter"}, {"transfer_enable", 100}, {"month_price", 1500}}}};
}

// The root view signed in, with the opener recording what it would open.
struct CommerceFixture : PanelViewFixture {
    // The options are taken by value, so a test adds its scripts before it builds the fixture.
    // Later changes reach the panel only through state that the scripts share with the test, as
    // the replies of servePlans() do.
    explicit CommerceFixture(DevPanel::Options options = {}) : PanelViewFixture(std::move(options)) {
        // Returning true tells the client that the address was opened, so no browser starts. The
        // previous launcher is kept for the destructor.
        before = UriUtils::setLauncher([this](const QUrl &url) {
            opened << url.toString();
            return true;
        });
        signIn();
    }
    // The launcher set above captures this object and writes to its list, so it has to be taken
    // out before the members go. That also replaces a launcher which a test put in afterwards.
    ~CommerceFixture() { UriUtils::setLauncher(before); }

    // Opens a location and waits for its page on the shell's navigator.
    bool open(const QString &location, const char *page) {
        // The name of the top page is awaited first, up to 10 s, and only then that the pages
        // stand still: the name can match while the page is still moving, when a press would go
        // nowhere.
        router().go(location);
        return waitUntil([&] { return topPageName("shellNavigator") == page; }, 10000) && pagesInPlace();
    }
    // Copies the messages the overlay holds at the moment of the call. Tests call it again inside
    // waitUntil() to catch a toast that comes later.
    QStringList toasts() {
        QStringList out;
        auto &overlay = container.get<ToastOverlay>();
        for (int i = 0; i < overlay.count(); ++i)
            out << overlay.toastAt(i).message;
        return out;
    }
    // Requests to the order endpoints, as "METHOD path?query".
    QStringList orderCalls() const {
        // In order of arrival, so that a test can compare the whole list. The reading of the
        // payment methods is left out, since its place among the other calls is not what those
        // tests are about. A cancel reads "POST /api/v1/user/order/cancel?trade_no=A"; a call
        // without a query gets no question mark.
        QStringList out;
        for (const auto &hit : panel.requests())
            if (hit.path.startsWith("/api/v1/user/order/") && hit.path != "/api/v1/user/order/getPaymentMethod")
                out << QString::fromLatin1(hit.method + ' ' + hit.path + (hit.query.isEmpty() ? "" : "?" + hit.query));
        return out;
    }
    // Searches the scene anew at each call, a parent before what lies under it, so an index
    // follows the order in the visual tree. The pointers belong to the scene: fetch them again
    // after a page or a list has changed.
    QList<QQuickItem *> visible(const char *name) { return itemsNamed(view->contentItem(), QString::fromLatin1(name), true); }

    // The panel's only order, "A", unpaid, in the list and in its details; these payment methods.
    static void oneUnpaidOrder(DevPanel::Options &options, const ojson &methods) {
        // The list and the details are separate requests, so both are scripted with the same
        // unpaid order; otherwise the page would get two different states for "A".
        options.scripts.insert(QStringLiteral("/api/v1/user/order/fetch"), [](const LocalHttpServer::Hit &) {
            return std::optional(scriptedReply(200, ojson{{"data", ojson::array({commerceOrder("A", 0)})}}));
        });
        options.scripts.insert(QStringLiteral("/api/v1/user/order/detail"), [](const LocalHttpServer::Hit &) {
            return std::optional(scriptedReply(200, ojson{{"data", commerceOrder("A", 0)}}));
        });
        // The methods are captured by value because the script runs long after this function has
        // returned.
        options.scripts.insert(QStringLiteral("/api/v1/user/order/getPaymentMethod"), [methods](const LocalHttpServer::Hit &) {
            return std::optional(scriptedReply(200, ojson{{"data", methods}}));
        });
    }
    // Opens the orders and presses "Pay Now" once the payment methods are in.
    bool payFromTheOrders() {
        // False means that the page or its button did not come. True says no more than that the
        // button was pressed; what follows the press is for the caller to wait for.
        if (!open(QStringLiteral("/order"), "userOrderPage") || !waitUntil([&] { return one("payNowButton") != nullptr; }, 5000))
            return false;
        // The notifier need not exist yet when the polling starts, so the null test has to come
        // before its state is read.
        waitUntil([&] { return container.peek<PaymentMethodNotifier>() != nullptr &&
                               !container.peek<PaymentMethodNotifier>()->property("state").value<AsyncState>().isLoading(); });
        click(one("payNowButton"));
        return true;
    }

    // The launcher in place before the fixture, put back by the destructor.
    UriUtils::Launcher before;
    // The addresses the client asked to open, in order. Its length tells a single opening from a
    // repeated one.
    QStringList opened;
};

// Presses "Pay" on the local panel's payment page at `address`, as a browser would, outside the
// client; answers the page's status (0: no answer within the wait).
int payOnPanelPage(const QString &address) {
    // A manager of its own keeps this request apart from the client's network code, as another
    // program's would be.
    QNetworkAccessManager http;
    QNetworkRequest press{QUrl(address)};
    // Qt expects a content type on a POST, even though the form sent here is empty.
    press.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    QNetworkReply *reply = http.post(press, QByteArray());
    // The local panel answers on this same thread, so the wait has to keep the event loop running;
    // a blocking wait would hold up the very answer it waits for.
    const bool answered = waitUntil([&] { return reply->isFinished(); });
    // A reply that finished without an HTTP status, as after a failed connection, has no such
    // attribute and gives 0 too. Callers can therefore take any other value as an answer from the
    // page.
    const int status = answered ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    // The manager is the reply's parent and deletes it on return if the deferred deletion has not
    // run by then.
    reply->deleteLater();
    return status;
}

}  // namespace

// Runs on the demo panel's own answers, without scripts: four plans, of which the first is the
// user's current one. Buying another plan passes through a reminder, buying the current one does
// not.
TEST(StoreView, BuyOpensTheDetailsAtOnceForTheCurrentPlanAndAfterAReminderForAnother) {
    CommerceFixture f;
    f.load();
    ASSERT_TRUE(f.open(QStringLiteral("/subscription"), "subscriptionPage"));
    ASSERT_TRUE(waitUntil([&] { return f.visible("planCard").size() == 4; }));
    EXPECT_TRUE(f.one("storeTip"));
    // The demo's plan (1) wears the ribbon, inside its card's outline; a feature line's
    // markup is rendered.
    ASSERT_EQ(f.visible("currentRibbon").size(), 1);
    {
        QQuickItem *ribbon = f.visible("currentRibbon").front();
        // The ribbon may lie at any depth in its card, so the search climbs until the card's name
        // matches. It ends with null at the top of the tree, which the assertion below catches.
        QQuickItem *card = ribbon->parentItem();
        while (card && card->objectName() != u"planCard")
            card = card->parentItem();
        ASSERT_TRUE(card);
        // The outline's width is taken off on each side. For a card of 300 by 200 with an outline
        // of 2, the inside starts at (2, 2) and measures 296 by 196, so the ribbon's top right
        // corner has to lie at (298, 2).
        const qreal outline = card->property("background").value<QQuickItem *>()->property("border").value<QObject *>()->property("width").toReal();
        const QRectF inside = QRectF(0, 0, card->width(), card->height()).adjusted(outline, outline, -outline, -outline);
        // Mapped into the card's coordinates, because the ribbon's own position is relative to its
        // direct parent.
        const QRectF box = ribbon->mapRectToItem(card, QRectF(0, 0, ribbon->width(), ribbon->height()));
        EXPECT_TRUE(inside.contains(box)) << box.x() << "," << box.y() << " " << box.width() << " in " << inside.width();
        EXPECT_EQ(box.topRight(), inside.topRight());
    }
    EXPECT_EQ(f.visible("featureText").front()->property("textFormat").toInt(), 4);  // Text.StyledText

    // Looks the card up again at each press instead of keeping a pointer across the dialog.
    auto buyOf = [&](int card) { return f.visible("planCard")[card]->findChild<QQuickItem *>("buyButton"); };
    // Taken before the press, to show below that neither the reminder nor its cancelling sends a
    // request.
    const int before = int(f.panel.requests().size());
    f.click(buyOf(1));  // "Pro": the reminder
    ASSERT_TRUE(waitUntil([&] { return f.textOf("dialogMessage").startsWith(QStringLiteral("Please note")); }));
    // Two line breaks, so the reminder has three lines.
    EXPECT_EQ(f.textOf("dialogMessage").count(u'\n'), 2);
    f.click(f.one("cancelButton"));
    // The dialog has to be gone before the next press, which is meant for a card of the page below
    // it.
    ASSERT_TRUE(waitUntil([&] { return f.one("dialogMessage") == nullptr; }));
    EXPECT_EQ(int(f.panel.requests().size()), before);
    EXPECT_EQ(f.topPageName("shellNavigator"), "subscriptionPage");
    // Cancelling leaves the store open with the pressed card still selected.
    EXPECT_EQ(f.visible("planCard")[1]->property("selected").toBool(), true);

    f.click(buyOf(0));  // the current plan: no reminder
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "subscriptionDetailsPage"; }));
    // The id in the address shows that the right plan was passed on, not merely that some details
    // page opened.
    EXPECT_EQ(f.router().location(), QStringLiteral("/subscription/subscription-details?id=1"));
}

// An empty list and a refused one are different answers for the client, yet both have to end in
// the same view. A fixture per reply keeps the first round's page and data out of the second.
TEST(StoreView, AnEmptyListAndARefusalBothShowTheTipAndTheEmptyView) {
    for (const Scripted &reply : {scriptedReply(200, ojson{{"data", ojson::array()}}), scriptedReply(500, ojson{{"message", "服务器错误"}})}) {
        DevPanel::Options options;
        options.scripts.insert(QStringLiteral("/api/v1/user/plan/fetch"), [reply](const LocalHttpServer::Hit &) { return reply; });
        CommerceFixture f(options);
        f.load();
        ASSERT_TRUE(f.open(QStringLiteral("/subscription"), "subscriptionPage"));
        // The reply's status is printed on failure: 200 points to the empty list, 500 to the
        // refusal.
        ASSERT_TRUE(waitUntil([&] { return f.one("storeEmpty") != nullptr; })) << reply.status;
        EXPECT_TRUE(f.one("storeTip"));
        EXPECT_FALSE(f.one("planCard"));
    }
}

namespace {

// The longest turn of the event loop, in this thread's own work, until `done` holds.
double longestTurnUntil(const std::function<bool()> &done, int timeoutMs = 15000) {
    // Each turn is measured as the thread's own running time around one processEvents(), and the
    // largest value wins: turns of 2, 61 and 4 ms give 61. When the time runs out the value so far
    // is returned, so a caller must check separately that its condition came true.
    double longest = 0;
    QElapsedTimer overall;
    overall.start();
    // The condition is evaluated outside the measured span, so its searches through the scene do
    // not count as the client's work. The timeout is wall time, unlike the result.
    while (!done() && overall.elapsed() < timeoutMs) {
        const double turn = threadWorkMs();
        // The 5 ms limit decides whether another event is taken; it cannot interrupt a handler
        // that is running. One long handler therefore shows with its full length.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = qMax(longest, threadWorkMs() - turn);
        QTest::qWait(1);
    }
    return longest;
}

// A plan for the store: its content as the panel keeps it and its prices (fen).
ojson storePlan(int id, const char *name, const std::string &content, std::initializer_list<std::pair<const char *, qint64>> prices) {
    // The content goes in as it is given, so the same helper serves JSON feature lists, HTML and
    // Markdown.
    ojson plan{{"id", id}, {"name", name}, {"transfer_enable", 100}, {"content", content}};
    // With an empty price list no period is added at all, which makes a plan that offers nothing.
    for (const auto &[key, price] : prices)
        plan[key] = price;
    return plan;
}
// With VARCEL_SHOTS_DIR set, a grab of the window there, to look at.
void storeShot(QQuickWindow *window, const char *name) {
    // Unset means empty, and then no grab is made, so an ordinary run does not pay for the
    // pictures.
    const QString dir = qEnvironmentVariable("VARCEL_SHOTS_DIR");
    if (!dir.isEmpty())
        window->grabWindow().save(dir + u'/' + QString::fromLatin1(name));
}
// Gives the text of a JSON array, as the plan's content is a string. The lines "a" and "b" become
// [{"feature":"a","support":true},{"feature":"b","support":true}]. Quotes inside a line are
// escaped by the dump, so markup with attributes can be passed as it is.
std::string featureList(const std::vector<std::string> &features) {
    ojson list = ojson::array();
    for (const std::string &feature : features)
        list.push_back({{"feature", feature}, {"support", true}});
    return list.dump();
}

// The panel's plan list and each plan by its id, written once when set: the local panel
// runs on the window's thread, and its own work must not count as the client's.
struct PlanReplies {
    // The complete reply to a request without an id, with the "data" envelope around it.
    QByteArray list;
    // The complete reply for one plan; the key is the id as it stands in the query, such as "2".
    QHash<QString, QByteArray> byId;
    // Replaces both forms together, so that the list and the single plans agree. Clearing first
    // makes the ids of an earlier set unknown again.
    void set(const ojson &plans) {
        list = QByteArray::fromStdString(ojson{{"data", plans}}.dump());
        byId.clear();
        for (const ojson &plan : plans)
            byId.insert(QString::number(plan["id"].get<int>()), QByteArray::fromStdString(ojson{{"data", plan}}.dump()));
    }
};

// Answers the plan list, and one plan by its id, from `plans` as set at each request.
std::shared_ptr<PlanReplies> servePlans(DevPanel::Options &options, const ojson &plans) {
    // Shared between the script and the test. The options are copied on their way to the panel,
    // yet the copies of the script still point to these replies, so a later set() changes what a
    // running panel answers.
    auto replies = std::make_shared<PlanReplies>();
    replies->set(plans);
    options.scripts.insert(QStringLiteral("/api/v1/user/plan/fetch"), [replies](const LocalHttpServer::Hit &hit) {
        // The same path serves two kinds of read. Without an id the whole list goes out; with
        // "id=2" that one plan.
        const QString id = QUrlQuery(hit.url).queryItemValue(QStringLiteral("id"));
        if (id.isEmpty())
            return std::optional(Scripted{200, replies->list, 0});
        // An id outside the present set falls through to the refusal below, as for a plan that
        // does not exist.
        if (replies->byId.contains(id))
            return std::optional(Scripted{200, replies->byId.value(id), 0});
        return std::optional(scriptedReply(500, ojson{{"message", "订阅计划不存在"}}));
    });
    return replies;
}
}  // namespace

// Feature lines are sanitised: no picture is fetched, remote or file. Lines of 64 KiB, of
// 1 MiB of words or of 1 MiB inside 10,000 nested <b> show a few elided lines, and none
// holds the store or the details up over 50 ms of the window thread's work in one turn, the
// reading of their 1 MiB replies included.
TEST(StoreView, FeatureLinesFetchNoPictureAndHugeOnesDoNotStall) {
    // The limit for a single turn of the event loop, not for the whole time until the page stands.
    constexpr double kTurnLimitMs = 50;
    // A server apart from the panel, so that its count of hits holds nothing but attempts to fetch
    // the picture.
    LocalHttpServer pictures;
    pictures.reply("/p.png", {200, QByteArray(64, 'x'), {{"Content-Type", "image/png"}}});
    QTemporaryDir dir;
    // The file is created so that its address points to something that exists. Reading a local
    // file leaves no trace in the server's count; for this line the check of the shown text below
    // is the evidence.
    QFile local(dir.filePath(QStringLiteral("p.png")));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.close();
    const std::string remote = pictures.url(QStringLiteral("/p.png")).toString().toStdString();
    const std::string file = QUrl::fromLocalFile(local.fileName()).toString().toStdString();
    // Three lines: a remote picture of huge size, a local picture, and ordinary markup that has to
    // survive the cleaning.
    const ojson starter = storePlan(1, "Starter",
        featureList({"<img src=\"" + remote + "\" width=\"30000\" height=\"9000\">remote", "<img src='" + file + "'>file",
                     "<b>Fast</b> servers"}), {{"month_price", 1500}});
    DevPanel::Options options;
    const auto plans = servePlans(options, ojson::array({starter}));
    CommerceFixture f(options);
    f.load();
    ASSERT_TRUE(f.open(QStringLiteral("/subscription"), "subscriptionPage"));
    ASSERT_TRUE(waitUntil([&] { return f.visible("featureText").size() == 3; }));
    f.router().pushPage(QStringLiteral("/subscription/subscription-details?id=1"));
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "subscriptionDetailsPage" && f.visible("featureText").size() == 3; }));
    // That nothing is fetched has no event to wait for, so a late request gets 300 ms to arrive
    // before the count is read.
    QTest::qWait(300);
    EXPECT_EQ(pictures.hits("/p.png"), 0);
    for (QQuickItem *line : f.visible("featureText")) {
        EXPECT_FALSE(line->property("text").toString().contains(QStringLiteral("<img"))) << line->property("text").toString().toStdString();
        EXPECT_EQ(line->property("textFormat").toInt(), 4);  // Text.StyledText
    }
    // The third line shows that the cleaning takes out the pictures without flattening harmless
    // markup.
    EXPECT_EQ(f.visible("featureText")[2]->property("text").toString(), QStringLiteral("<b>Fast</b> servers"));

    // Text with many places to break. The phrase has 18 characters, so 58,255 repeats make
    // 1,048,590, the first length that is not below 1 MiB.
    const std::string words = [] {
        std::string text;
        while (text.size() < 1024 * 1024)
            text += "lorem ipsum dolor ";
        return text;
    }();
    // The opening tags take 30,000 bytes, the text 1,048,576 and the closing tags 40,000:
    // 1,118,576 in all. The depth is what sets this line apart from the one made of words.
    std::string nested;
    for (int i = 0; i < 10000; ++i)
        nested += "<b>";
    nested += std::string(1024 * 1024, 'x');
    for (int i = 0; i < 10000; ++i)
        nested += "</b>";
    // The first line is 65,536 letters without a single space, so it offers no word break. The
    // size in the trace tells the three rounds apart.
    for (const std::string &line : {std::string(64 * 1024, 'w'), words, nested}) {
        SCOPED_TRACE(line.size());
        // Another plan beside the current one, so that only the huge line is new work.
        plans->set(ojson::array({starter, storePlan(2, "Huge", featureList({line, "short"}), {{"month_price", 3000}})}));
        // Leaving for the orders makes the way back to the store a real change of page, on which
        // the replies just set are read.
        ASSERT_TRUE(f.open(QStringLiteral("/order"), "userOrderPage"));
        // Goes through the router and not through open(), whose own waiting would run the costly
        // turns before they could be measured.
        f.router().go(QStringLiteral("/subscription"));
        // Five lines: three of the first plan and two of the second.
        EXPECT_LT(longestTurnUntil([&] { return f.visible("planCard").size() == 2 && f.visible("featureText").size() == 5; }), kTurnLimitMs);
        // Needed beside the limit above: a page that stayed unfinished would also give short turns
        // until the time ran out.
        ASSERT_EQ(f.visible("featureText").size(), 5);
        f.router().pushPage(QStringLiteral("/subscription/subscription-details?id=2"));
        // The same measurement for the details, which read the plan by its id and lay the huge
        // line out again.
        EXPECT_LT(longestTurnUntil([&] { return f.topPageName("shellNavigator") == "subscriptionDetailsPage" &&
                                                f.visible("priceCard").size() == 1 && f.visible("featureText").size() == 2; }),
                  kTurnLimitMs);
        ASSERT_EQ(f.visible("featureText").size(), 2);
        QQuickItem *huge = f.visible("featureText")[0];
        // Cut off with an ellipsis within four lines at most, so the length of the text does not
        // set the height of the page.
        EXPECT_TRUE(huge->property("truncated").toBool());
        EXPECT_LE(huge->property("lineCount").toInt(), 4);
    }
}

// Content that is no JSON list shows as plain lines; a name loses its bidi controls; a plan
// with a negative or no price offers nothing: its details show its lines, say so and lead back.
TEST(StoreView, PlainContentAndPlansWithNothingOnSale) {
    // One plan per form of content: HTML with a price, Markdown with a negative price, and a JSON
    // list with no price.
    const ojson plans = ojson::array({
        storePlan(1, "Starter", "<p>Fast <b>servers</b> &amp; more</p><ul><li>Two devices<img src=\"file:///etc/hosts\"></li></ul>",
                  {{"month_price", 1500}}),
        storePlan(2, "\u202EProfessional", "# Pro\n- **500 GB** a month\n- [Support](https://x.test) all day", {{"month_price", -1500}}),
        storePlan(3, "Free", featureList({"<i>Everything</i>"}), {}),
    });
    DevPanel::Options options;
    servePlans(options, plans);
    CommerceFixture f(options);
    f.load();
    ASSERT_TRUE(f.open(QStringLiteral("/subscription"), "subscriptionPage"));
    ASSERT_TRUE(waitUntil([&] { return f.visible("planCard").size() == 3; }));
    // Limited to the item given, so that one card or one page can be read while others are on
    // screen.
    const auto linesOf = [&](QQuickItem *within) {
        QStringList lines;
        for (QQuickItem *line : itemsNamed(within, QStringLiteral("featureText"), true))
            lines << line->property("text").toString();
        return lines;
    };
    storeShot(f.view.get(), "store-plain-content.png");
    const QList<QQuickItem *> cards = f.visible("planCard");
    // The paragraph and the list item become a line each; the bold tags and the picture go. The
    // ampersand stays escaped because these lines are drawn as styled text, which turns "&amp;"
    // back into "&".
    EXPECT_EQ(linesOf(cards[0]), (QStringList{"Fast servers &amp; more", "Two devices"}));
    // The heading mark, the list dashes and the stars go, and the link is reduced to its words.
    EXPECT_EQ(linesOf(cards[1]), (QStringList{"Pro", "500 GB a month", "Support all day"}));
    // The name was sent with U+202E in front, which would make the text after it run from right to
    // left.
    EXPECT_EQ(cards[1]->findChild<QQuickItem *>("planCardName")->property("text").toString(), QStringLiteral("Professional"));
    EXPECT_EQ(cards[1]->findChild<QQuickItem *>("planPrice")->property("text").toString(), QStringLiteral("0.00"));  // no "-15.00"
    // With nothing on sale there is no period to name, so only the slash is left.
    EXPECT_EQ(cards[1]->findChild<QQuickItem *>("planCycle")->property("text").toString(), QStringLiteral("/"));

    // Plan 2 has a negative price and plan 3 has none; both have to end in the same notice.
    for (const char *id : {"2", "3"}) {
        SCOPED_TRACE(id);
        f.router().pushPage(QStringLiteral("/subscription/subscription-details?id=") + QLatin1String(id));
        ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "subscriptionDetailsPage" && f.one("notOnSale") != nullptr; }));
        ASSERT_TRUE(f.pagesInPlace());
        EXPECT_EQ(f.textOf("notOnSaleText"), QStringLiteral("This plan is not on sale at the moment."));
        storeShot(f.view.get(), QByteArray(id) == "2" ? "details-not-on-sale-markdown.png" : "details-not-on-sale.png");
        // Without a price there is nothing to pay, so both the button and the price cards have to
        // be missing.
        EXPECT_FALSE(f.one("payButton"));
        EXPECT_EQ(f.countOf("priceCard"), 0);
        // The line from the JSON list keeps its italic tags, while the lines from Markdown come
        // out as bare words: the two kinds of content take different ways to the same view.
        EXPECT_EQ(linesOf(f.one("subscriptionDetailsPage")),
                  QByteArray(id) == "2" ? (QStringList{"Pro", "500 GB a month", "Support all day"}) : QStringList{"<i>Everything</i>"});
        f.click(f.one("backToStoreButton"));
        // The next round pushes its details from the store, so the store has to be back in place
        // first.
        ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "subscriptionPage"; }));
        ASSERT_TRUE(f.pagesInPlace());
    }
    EXPECT_EQ(f.router().location(), QStringLiteral("/subscription"));
}

// Each card goes to the shorter column, in list order; feature lines stand 5 apart.
TEST(StoreView, CardsGoToTheShorterColumnAndLinesStandFiveApart) {
    // The first card has 16 lines and the others one each. It fills the left column; the right one
    // stays shorter after the second and the third card, so the remaining cards pile up there.
    const ojson plans = ojson::array({
        storePlan(1, "Tall", featureList(std::vector<std::string>(16, "line")), {{"month_price", 1500}}),
        storePlan(2, "B", featureList({"one"}), {{"month_price", 1500}}),
        storePlan(3, "C", featureList({"one"}), {{"month_price", 1500}}),
        storePlan(4, "D", featureList({"one"}), {{"month_price", 1500}}),
    });
    DevPanel::Options options;
    servePlans(options, plans);
    CommerceFixture f(options);
    f.load();
    ASSERT_TRUE(f.open(QStringLiteral("/subscription"), "subscriptionPage"));
    ASSERT_TRUE(waitUntil([&] { return f.visible("planCard").size() == 4; }));
    // The cards exist before they have their final places; this gives the layout time to settle.
    QTest::qWait(100);
    QQuickItem *grid = f.one("planGrid");
    ASSERT_TRUE(grid);
    storeShot(f.view.get(), "store-masonry.png");
    // Positions are mapped into the grid, since a card's own x and y are relative to its direct
    // parent. The index follows the order of the plans.
    const auto place = [&](int i) {
        QQuickItem *card = f.visible("planCard")[i];
        return card->mapRectToItem(grid, QRectF(0, 0, card->width(), card->height()));
    };
    const qreal half = grid->width() / 2;
    EXPECT_LT(place(0).left(), half);
    for (int i : {1, 2, 3})
        EXPECT_GE(place(i).left(), half) << i;  // beside the tall one, one under the other
    // A gap of 4 with a tolerance of 1: if the second card ends at 150, the third has to start
    // between 149 + 4 and 151 + 4.
    EXPECT_NEAR(place(2).top(), place(1).bottom() + 4, 1);
    EXPECT_NEAR(place(3).top(), place(2).bottom() + 4, 1);

    const QList<QQuickItem *> lines = itemsNamed(f.visible("planCard")[0], QStringLiteral("featureText"), true);
    ASSERT_EQ(lines.size(), 16);
    for (int i = 1; i < lines.size(); ++i) {
        // Measured between the rows that hold the texts. If the row above starts at 0 and is 20
        // high, the next one has to start between 24.5 and 25.5.
        QQuickItem *above = lines[i - 1]->parentItem();
        EXPECT_NEAR(lines[i]->parentItem()->y() - (above->y() + above->height()), 5, 0.5) << i;
    }
}

// After an order is paid the store marks the bought plan, without a visit home in between.
TEST(StoreView, TheCurrentMarkFollowsAPurchase) {
    // No scripts here: the purchase has to change the panel's own state, and scripted replies
    // would go on giving the old plan.
    CommerceFixture f;
    f.load();
    ASSERT_TRUE(f.open(QStringLiteral("/subscription"), "subscriptionPage"));
    ASSERT_TRUE(waitUntil([&] { return f.visible("planCard").size() == 4; }));
    // The name on the card that wears the ribbon, or an empty string while no card wears one, so
    // that it can be polled during a reload.
    const auto markedPlan = [&] {
        for (QQuickItem *ribbon : f.visible("currentRibbon")) {
            QQuickItem *card = ribbon->parentItem();
            while (card && card->objectName() != u"planCard")
                card = card->parentItem();
            if (card)
                return card->findChild<QQuickItem *>("planCardName")->property("text").toString();
        }
        return QString();
    };
    EXPECT_EQ(markedPlan(), QStringLiteral("Starter"));
    f.router().pushPage(QStringLiteral("/subscription/subscription-details?id=2"));
    ASSERT_TRUE(waitUntil([&] { return f.one("payButton") != nullptr; }));
    // The press below is meant to meet a finished list of methods.
    waitUntil([&] { return f.container.peek<PaymentMethodNotifier>() != nullptr &&
                           !f.container.peek<PaymentMethodNotifier>()->property("state").value<AsyncState>().isLoading(); });
    f.click(f.one("payButton"));
    // The demo panel has several methods, so the press asks for a choice; choosing the first one
    // leads to the payment address.
    ASSERT_TRUE(waitUntil([&] { return f.visible("paymentMethodRow").size() >= 1; }));
    f.click(f.visible("paymentMethodRow")[0]);
    ASSERT_TRUE(waitUntil([&] { return f.opened.size() == 1; }, 10000));
    // Paid on the panel's page, outside the client.
    ASSERT_NE(payOnPanelPage(f.opened.front()), 0);
    QTest::qWait(500);  // the panel opens the order

    // Goes back to the store page that lay under the details. Its cards have to pick up the new
    // plan without being opened anew.
    f.router().pop();
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "subscriptionPage"; }));
    // The mark moves once the client has read the subscription again, hence the wait; on failure
    // the plan still marked is printed.
    EXPECT_TRUE(waitUntil([&] { return markedPlan() == QStringLiteral("Pro"); }, 5000)) << markedPlan().toStdString();
    storeShot(f.view.get(), "store-current-after-purchase.png");
    // The old plan has to lose its ribbon as well, not just the new one gain it.
    EXPECT_EQ(f.visible("currentRibbon").size(), 1);
    // Opened anew, it marks the same.
    ASSERT_TRUE(f.open(QStringLiteral("/order"), "userOrderPage"));
    ASSERT_TRUE(f.open(QStringLiteral("/subscription"), "subscriptionPage"));
    ASSERT_TRUE(waitUntil([&] { return f.visible("planCard").size() == 4; }));
    EXPECT_EQ(markedPlan(), QStringLiteral("Pro"));
}

TEST(PlanDetailsView, PricesPeriodsAndARefusedPlanLeavesForTheStore) {
    DevPanel::Options options;
    // Only id 9 is refused. Any other id, or none, gets the same plan with a monthly and a
    // one-time price.
    options.scripts.insert(QStringLiteral("/api/v1/user/plan/fetch"), [](const LocalHttpServer::Hit &hit) {
        if (QUrlQuery(hit.url).queryItemValue(QStringLiteral("id")) == QStringLiteral("9"))
            return std::optional(scriptedReply(500, ojson{{"message", "订阅计划不存在"}}));
        return std::optional(scriptedReply(200, ojson{{"data", commercePlan({{"month_price", 3000}, {"onetime_price", 5000}})}}));
    });
    CommerceFixture f(options);
    f.load();
    // From the store, as a person gets there.
    ASSERT_TRUE(f.open(QStringLiteral("/subscription"), "subscriptionPage"));
    f.router().pushPage(QStringLiteral("/subscription/subscription-details?id=1"));
    ASSERT_TRUE(waitUntil([&] { return f.visible("priceCard").size() == 2; }));
    // The first price is chosen from the start: 3000 fen read as 30.00.
    EXPECT_EQ(f.textOf("payButton"), QStringLiteral("Pay(\uFFE5 30.00)"));
    QQuickItem *oneTime = f.visible("priceCard")[1];
    // A one-time price has no length in months to divide by, so both the price per month and its
    // unit are hidden.
    EXPECT_FALSE(oneTime->findChild<QQuickItem *>("monthPriceText")->isVisible());
    EXPECT_FALSE(oneTime->findChild<QQuickItem *>("monthUnit")->isVisible());
    EXPECT_EQ(f.visible("priceCard")[0]->findChild<QQuickItem *>("monthUnit")->property("text").toString(),
              QStringLiteral("\uFFE5/Month"));
    f.click(oneTime);
    // Choosing the other card changes the amount on the button: 5000 fen read as 50.00.
    EXPECT_TRUE(waitUntil([&] { return f.textOf("payButton") == QStringLiteral("Pay(\uFFE5 50.00)"); }));

    f.router().pop();
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "subscriptionPage"; }) && f.pagesInPlace());
    f.router().pushPage(QStringLiteral("/subscription/subscription-details?id=9"));
    // No press leads back here. The refusal alone has to take the details away and restore the
    // store's address.
    EXPECT_TRUE(waitUntil([&] { return f.router().location() == QStringLiteral("/subscription"); }, 10000))
        << f.router().location().toStdString();

    // Opened directly, the details lie on a store page that is not built yet: closing them or
    // a refused plan still ends on the store page.
    for (const char *id : {"1", "9"}) {
        SCOPED_TRACE(id);
        // Starting from the home page takes the visited store page away from the navigator.
        ASSERT_TRUE(f.open(QStringLiteral("/index"), "indexPage"));
        // go() takes the address as a whole, whereas pushPage() above laid the details on a store
        // already shown.
        f.router().go(QStringLiteral("/subscription/subscription-details?id=") + QLatin1String(id));
        // Plan 1 loads and is closed by the test; plan 9 is refused and has to leave on its own.
        // Both meet in the checks below.
        if (QByteArray(id) == "1") {
            ASSERT_TRUE(waitUntil([&] { return f.visible("priceCard").size() == 2; }));
            f.router().pop();
        }
        EXPECT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "subscriptionPage"; }, 10000))
            << f.topPageName("shellNavigator").toStdString();
        EXPECT_EQ(f.router().location(), QStringLiteral("/subscription"));
    }
}

// Opening a plan's details reads that plan once, by its id (nothing before the id is known).
TEST(PlanDetailsView, OpeningReadsThePlanOnce) {
    CommerceFixture f;
    f.load();
    ASSERT_TRUE(f.open(QStringLiteral("/subscription"), "subscriptionPage"));
    f.router().pushPage(QStringLiteral("/subscription/subscription-details?id=1"));
    ASSERT_TRUE(waitUntil([&] { return f.one("payButton") != nullptr; }));
    // A second read would come after the button is there, so it gets half a second to show up.
    QTest::qWait(500);
    // The store reads its list from the same path without a query; leaving those out keeps only
    // the reads of a single plan.
    QStringList reads;
    for (const auto &hit : f.panel.requests())
        if (hit.path == "/api/v1/user/plan/fetch" && !hit.query.isEmpty())
            reads << QString::fromLatin1(hit.query);
    // Comparing the whole list catches a repeated read as well as one with an empty id.
    EXPECT_EQ(reads, QStringList{QStringLiteral("id=1")});
}

TEST(PlanDetailsView, PayCancelsUnpaidOrdersSavesChecksOutAndOpensTheAddressOnce) {
    DevPanel::Options options;
    // Two unpaid orders and a completed one: the first two have to be cancelled, and "C" has to be
    // left alone.
    options.scripts.insert(QStringLiteral("/api/v1/user/order/fetch"), [](const LocalHttpServer::Hit &) {
        return std::optional(scriptedReply(200, ojson{{"data", ojson::array({commerceOrder("A", 0), commerceOrder("B", 0), commerceOrder("C", 3)})}}));
    });
    // The cancel of "A" is answered with false and that of "B" with true. Both come with status
    // 200, and the purchase goes on after either.
    options.scripts.insert(QStringLiteral("/api/v1/user/order/cancel"), [](const LocalHttpServer::Hit &hit) {
        return std::optional(scriptedReply(200, ojson{{"data", hit.query != "trade_no=A"}}));
    });
    // The new order's number. It has to come back in the checkout, in the query and in the body.
    options.scripts.insert(QStringLiteral("/api/v1/user/order/save"), [](const LocalHttpServer::Hit &) {
        return std::optional(scriptedReply(200, ojson{{"data", "NEW1"}}));
    });
    // With a single method there is nothing to choose, so the payment goes straight on with method
    // 1.
    options.scripts.insert(QStringLiteral("/api/v1/user/order/getPaymentMethod"), [](const LocalHttpServer::Hit &) {
        return std::optional(scriptedReply(200, ojson{{"data", ojson::array({{{"id", 1}, {"name", "Alipay"}, {"payment", "AlipayF2F"}}})}}));
    });
    // Type 1 comes with an address to open. The launcher records it, so nothing has to listen
    // there.
    options.scripts.insert(QStringLiteral("/api/v1/user/order/checkout"), [](const LocalHttpServer::Hit &) {
        return std::optional(scriptedReply(200, ojson{{"type", 1}, {"data", "http://127.0.0.1:9/pay?trade_no=NEW1"}}));
    });
    CommerceFixture f(options);
    f.load();
    ASSERT_TRUE(f.open(QStringLiteral("/subscription/subscription-details?id=1"), "subscriptionDetailsPage"));
    ASSERT_TRUE(waitUntil([&] { return f.one("payButton") != nullptr; }));
    // Pressed as soon as the button is there, without waiting for the payment methods first as
    // other tests do.
    f.click(f.one("payButton"));
    ASSERT_TRUE(waitUntil([&] { return !f.opened.isEmpty(); }, 10000));
    EXPECT_TRUE(waitUntil([&] { return f.one("payButton") != nullptr; }));
    // Leaves time for a second opening, which the exact comparison below would show.
    QTest::qWait(300);
    EXPECT_EQ(f.opened, QStringList{QStringLiteral("http://127.0.0.1:9/pay?trade_no=NEW1")});
    // The order of the calls matters: the old unpaid orders are cancelled one after the other
    // before the new one is saved, and the checkout needs the number that the save returned.
    EXPECT_EQ(f.orderCalls(), (QStringList{QStringLiteral("GET /api/v1/user/order/fetch"),
                                           QStringLiteral("POST /api/v1/user/order/cancel?trade_no=A"),
                                           QStringLiteral("POST /api/v1/user/order/cancel?trade_no=B"),
                                           QStringLiteral("POST /api/v1/user/order/save"),
                                           QStringLiteral("POST /api/v1/user/order/checkout?trade_no=NEW1&method=1")}));
    // The bodies are compared byte for byte, so the order of the fields counts as well as their
    // values.
    for (const auto &hit : f.panel.requests()) {
        if (hit.path == "/api/v1/user/order/save")
            EXPECT_EQ(hit.body, R"({"period":"month_price","plan_id":1})");
        if (hit.path == "/api/v1/user/order/checkout")
            EXPECT_EQ(hit.body, R"({"trade_no":"NEW1","method":1})");
    }
    EXPECT_EQ(f.topPageName("shellNavigator"), "subscriptionDetailsPage");
}

TEST(PlanDetailsView, RefusalsCheckoutAnswersAndMethodChoices) {
    struct Case {
        const char *what;
        // Empty stands for a cancel that succeeds.
        std::optional<Scripted> cancel;     // for the demo's unpaid order
        ojson methods;
        // Handed to the panel's script as it is, empty or not.
        std::optional<Scripted> checkout;
        QString toast;                      // the last toast, empty for none
        // True when a choice of methods has to appear. Such a case ends with cancelling the
        // choice, and its toast and saved fields are not looked at.
        bool dialog = false;
        // Whether a request to save the new order has to have been sent by the end.
        bool saved = true;
    };
    // A single method is used without asking; two make the client ask.
    const ojson one = ojson::array({{{"id", 1}, {"name", "Alipay"}}});
    const ojson two = ojson::array({{{"id", 1}, {"name", "Alipay"}}, {{"id", 2}, {"name", "Card"}}});
    // A cancel refused with status 500 stops before the save, unlike an answer of false. The
    // addresses with the file, javascript and varcel schemes all get the same message and are not
    // opened. In the remaining cases without a dialog the order is saved first, even where it then
    // turns out that there is no method to pay with.
    const std::vector<Case> cases{
        {"refused cancel", scriptedReply(500, ojson{{"message", "只可以取消待支付订单"}}), one, std::nullopt, QString(), false, false},
        {"paid", std::nullopt, one, scriptedReply(200, ojson{{"type", -1}, {"data", true}}), QStringLiteral("Order payment successful "), false, true},
        {"file", std::nullopt, one, scriptedReply(200, ojson{{"type", 1}, {"data", "file:///etc/passwd"}}), QStringLiteral("Invalid request, please retry.")},
        {"script", std::nullopt, one, scriptedReply(200, ojson{{"type", 1}, {"data", "javascript:alert(1)"}}), QStringLiteral("Invalid request, please retry.")},
        {"deep link", std::nullopt, one, scriptedReply(200, ojson{{"type", 1}, {"data", "varcel://install-config?url=http://x"}}), QStringLiteral("Invalid request, please retry.")},
        {"no data", std::nullopt, one, scriptedReply(200, ojson{{"type", 1}}), QStringLiteral("The operation failed")},
        {"no methods", std::nullopt, ojson::array(), std::nullopt, QStringLiteral("There are currently no payment methods available")},
        {"two methods", std::nullopt, two, std::nullopt, QString(), true},
    };
    for (const Case &c : cases) {
        DevPanel::Options options;
        options.scripts.insert(QStringLiteral("/api/v1/user/order/fetch"), [](const LocalHttpServer::Hit &) {
            return std::optional(scriptedReply(200, ojson{{"data", ojson::array({commerceOrder("A", 0)})}}));
        });
        const auto cancel = c.cancel.value_or(scriptedReply(200, ojson{{"data", true}}));
        options.scripts.insert(QStringLiteral("/api/v1/user/order/cancel"), [cancel](const LocalHttpServer::Hit &) { return std::optional(cancel); });
        const Scripted methods = scriptedReply(200, ojson{{"data", c.methods}});
        options.scripts.insert(QStringLiteral("/api/v1/user/order/getPaymentMethod"), [methods](const LocalHttpServer::Hit &) { return std::optional(methods); });
        const auto checkout = c.checkout;
        options.scripts.insert(QStringLiteral("/api/v1/user/order/checkout"), [checkout](const LocalHttpServer::Hit &) { return checkout; });
        // A new fixture per case, so that toasts and recorded calls of one case cannot satisfy the
        // checks of the next.
        CommerceFixture f(options);
        f.load();
        ASSERT_TRUE(f.open(QStringLiteral("/subscription/subscription-details?id=1"), "subscriptionDetailsPage")) << c.what;
        ASSERT_TRUE(waitUntil([&] { return f.one("payButton") != nullptr; })) << c.what;
        waitUntil([&] { return f.container.peek<PaymentMethodNotifier>() != nullptr &&
                               !f.container.peek<PaymentMethodNotifier>()->property("state").value<AsyncState>().isLoading(); });
        f.click(f.one("payButton"));
        if (c.dialog) {
            ASSERT_TRUE(waitUntil([&] { return f.one("paymentCancelButton") != nullptr; })) << c.what;
            // Every row is laid out in the frame the dialog opens, with its name.
            const QList<QQuickItem *> rows = f.visible("paymentMethodRow");
            ASSERT_EQ(rows.size(), 2) << c.what;
            EXPECT_EQ(itemsNamed(rows[1], QStringLiteral("paymentMethodName")).value(0)->property("text").toString(), QStringLiteral("Card")) << c.what;
            // Counted with the choice already open, so the comparison covers just what cancelling
            // it sends: nothing.
            const int before = int(f.panel.requests().size());
            f.click(f.one("paymentCancelButton"));
            EXPECT_TRUE(waitUntil([&] { return f.one("payButton") != nullptr && f.one("paymentCancelButton") == nullptr; })) << c.what;
            QTest::qWait(200);
            EXPECT_EQ(int(f.panel.requests().size()), before) << c.what;
            continue;
        }
        // The button being back and the busy sign gone mark the end of the attempt, whichever way
        // it went. The checks below depend on that.
        EXPECT_TRUE(waitUntil([&] { return f.one("payButton") != nullptr && f.one("payBusy") == nullptr; }, 10000)) << c.what;
        if (!c.toast.isEmpty())
            EXPECT_TRUE(waitUntil([&] { return f.toasts().contains(c.toast); })) << c.what << " " << f.toasts().join(u'|').toStdString();
        else
            EXPECT_TRUE(f.toasts().isEmpty()) << c.what << " " << f.toasts().join(u'|').toStdString();
        // Holds for each case that gets here, the successful payment included: that one needs no
        // page.
        EXPECT_TRUE(f.opened.isEmpty()) << c.what;
        EXPECT_EQ(f.orderCalls().contains(QStringLiteral("POST /api/v1/user/order/save")), c.saved) << c.what;
        EXPECT_EQ(f.topPageName("shellNavigator"), "subscriptionDetailsPage") << c.what;
    }
}

TEST(OrdersView, SelectsTheFirstOrderAndFollowsAnUnpaidOne) {
    DevPanel::Options options;
    // Declared before the fixture because the script holds a reference to it, and the panel that
    // runs the script goes first.
    int cancels = 0;
    options.scripts.insert(QStringLiteral("/api/v1/user/order/fetch"), [](const LocalHttpServer::Hit &) {
        return std::optional(scriptedReply(200, ojson{{"data", ojson::array({commerceOrder("A", 0), commerceOrder("B", 4), commerceOrder("C", 3)})}}));
    });
    // Gives each order the same state as the list does, so that reading the details does not by
    // itself change a card.
    options.scripts.insert(QStringLiteral("/api/v1/user/order/detail"), [](const LocalHttpServer::Hit &hit) {
        const QString tradeNo = QUrlQuery(hit.url).queryItemValue(QStringLiteral("trade_no"));
        const int status = tradeNo == u"A" ? 0 : tradeNo == u"B" ? 4 : 3;
        return std::optional(scriptedReply(200, ojson{{"data", commerceOrder(tradeNo.toUtf8().constData(), status)}}));
    });
    options.scripts.insert(QStringLiteral("/api/v1/user/order/cancel"), [&cancels](const LocalHttpServer::Hit &) {
        ++cancels;
        // The delay of 400 ms leaves a moment in which the cancel is under way and the page can be
        // checked before the refusal arrives.
        return std::optional(scriptedReply(500, ojson{{"message", "只可以取消待支付订单"}}, 400));
    });
    CommerceFixture f(options);
    f.load();
    ASSERT_TRUE(f.open(QStringLiteral("/order"), "userOrderPage"));
    ASSERT_TRUE(waitUntil([&] { return f.textOf("detailTradeNo") == QStringLiteral("A"); }));
    EXPECT_EQ(f.visible("orderCard").size(), 3);
    // The selected card is told by its border of 2.
    EXPECT_EQ(f.visible("orderCard")[0]->property("border").value<QObject *>()->property("width").toInt(), 2);
    EXPECT_EQ(f.requestsTo("/api/v1/user/order/fetch"), 1);
    EXPECT_EQ(f.textOf("detailStatus"), QStringLiteral("Unpaid"));
    // Status 4 still shows its order, with "Unknown" as the label.
    EXPECT_EQ(f.visible("cardStatus")[1]->property("text").toString(), QStringLiteral("Unknown"));
    EXPECT_EQ(f.textOf("detailPeriod"), QStringLiteral("Monthly"));
    EXPECT_EQ(f.textOf("detailPackageData"), QStringLiteral("Monthly/100GB"));
    // Every value keeps the page's margin of 16 on the right.
    QQuickItem *details = f.one("orderDetailsPane");
    ASSERT_TRUE(details);
    for (const char *name : {"detailTradeNo", "detailStatus", "detailCreatedAt", "detailPlanName", "detailPackageData", "detailTotal"}) {
        QQuickItem *value = f.one(name);
        ASSERT_TRUE(value) << name;
        // Takes the width of the drawn text, not that of the item, which may be wider. In a pane
        // 400 wide the text may end at 384.5 at most.
        const QRectF drawn = value->mapRectToItem(details, QRectF(0, 0, value->property("contentWidth").toReal(), value->height()));
        EXPECT_LE(drawn.right(), details->width() - 16 + 0.5) << name << " ends at " << drawn.right() << " of " << details->width();
    }

    // Followed about every 2 s while unpaid.
    const int before = f.requestsTo("/api/v1/user/order/detail");
    // At one read about every 2 s, 4.5 s hold two. One to three are accepted, because the first
    // may fall early or late.
    QTest::qWait(4500);
    const int followed = f.requestsTo("/api/v1/user/order/detail") - before;
    EXPECT_GE(followed, 1);
    EXPECT_LE(followed, 3);

    // Cancel: "Cancelled" before the (delayed) refusal, its message, then "Unpaid" again.
    f.click(f.one("cancelOrderButton"));
    // Checked without waiting: the state has to change with the press itself, not with the panel's
    // answer.
    EXPECT_EQ(f.textOf("detailStatus"), QStringLiteral("Cancelled"));
    EXPECT_EQ(f.visible("cardStatus")[0]->property("text").toString(), QStringLiteral("Cancelled"));
    // An order shown as cancelled can no longer be paid, so the button goes at the same moment.
    EXPECT_FALSE(f.one("payNowButton"));
    EXPECT_TRUE(waitUntil([&] { return f.toasts().contains(QStringLiteral("只可以取消待支付订单")); }));
    // The refusal takes the early change back. The wait is a little longer than the time between
    // two reads of the details.
    EXPECT_TRUE(waitUntil([&] { return f.textOf("detailStatus") == QStringLiteral("Unpaid"); }, 2500));
    // One press, one request, even though the state went back and forth.
    EXPECT_EQ(cancels, 1);

    // Another language re-labels periods, states and buttons.
    f.container.get<TranslationsProvider>().changeLocale(QStringLiteral("zhCn"));
    // The page stays open while the language changes, so texts already shown have to follow.
    EXPECT_TRUE(waitUntil([&] { return f.textOf("detailStatus") == QStringLiteral("未付款"); })) << f.textOf("detailStatus").toStdString();
    EXPECT_EQ(f.textOf("detailPeriod"), QStringLiteral("月付"));
    EXPECT_EQ(f.visible("cardPeriod")[0]->property("text").toString(), QStringLiteral("月付"));
    EXPECT_EQ(f.textOf("payNowButton"), QStringLiteral("立即支付"));
    EXPECT_EQ(f.textOf("cancelOrderButton"), QStringLiteral("取消"));

    // The completed order is no longer followed.
    f.click(f.visible("orderCard")[2]);
    ASSERT_TRUE(waitUntil([&] { return f.textOf("detailTradeNo") == QStringLiteral("C"); }));
    const int settled = f.requestsTo("/api/v1/user/order/detail");
    QTest::qWait(2500);
    EXPECT_LE(f.requestsTo("/api/v1/user/order/detail") - settled, 1);  // A's last re-fetch at most
}

// A pulled refresh that returns as many orders as before, another one first: the details
// follow the selected card's new order, and the old order's answers no longer reach its card.
// No details are asked for without a trade number.
TEST(OrdersView, ARefreshOfTheSameLengthFollowsTheSelectedCard) {
    DevPanel::Options options;
    // Shared with the script, so that the test can tell when the second answer has gone out.
    auto fetches = std::make_shared<int>(0);
    options.scripts.insert(QStringLiteral("/api/v1/user/order/fetch"), [fetches](const LocalHttpServer::Hit &) {
        const ojson first = ojson::array({commerceOrder("A", 0), commerceOrder("B", 3)});
        const ojson second = ojson::array({commerceOrder("X", 3), commerceOrder("A", 0)});
        // The first read gives A and B, later ones X and A. The length stays 2 while A moves from
        // the first place to the second, so a comparison of lengths alone would miss the change.
        return std::optional(scriptedReply(200, ojson{{"data", ++*fetches == 1 ? first : second}}));
    });
    options.scripts.insert(QStringLiteral("/api/v1/user/order/detail"), [](const LocalHttpServer::Hit &hit) {
        const QString tradeNo = QUrlQuery(hit.url).queryItemValue(QStringLiteral("trade_no"));
        return std::optional(scriptedReply(200, ojson{{"data", commerceOrder(tradeNo.toUtf8().constData(), tradeNo == u"A" ? 0 : 3)}}));
    });
    CommerceFixture f(options);
    f.load();
    ASSERT_TRUE(f.open(QStringLiteral("/order"), "userOrderPage"));
    ASSERT_TRUE(waitUntil([&] { return f.textOf("detailTradeNo") == QStringLiteral("A"); }));
    // Calls the page's own function by name, in place of the pull gesture.
    QMetaObject::invokeMethod(f.one("userOrderPage"), "fetchOrders");
    // The count rises when the panel answers, before the client has taken the list in; the loading
    // sign has to be gone as well.
    ASSERT_TRUE(waitUntil([&] { return *fetches == 2 && f.one("ordersLoading") == nullptr; }));
    // Gives an empty string while there is no card at that place, as during a rebuild of the list.
    const auto cardTradeNo = [&](int i) { return f.visible("orderCard").value(i) ? f.visible("orderCard")[i]->property("tradeNoText").toString() : QString(); };
    EXPECT_TRUE(waitUntil([&] { return f.textOf("detailTradeNo") == QStringLiteral("X"); })) << f.textOf("detailTradeNo").toStdString();
    EXPECT_EQ(f.textOf("detailStatus"), QStringLiteral("Completed"));
    // A's holder lingers and reads A again within 2 s: its answer stays off X's card.
    QTest::qWait(2500);
    // Both places are checked, since an answer for A written by position would land on X.
    EXPECT_EQ(cardTradeNo(0), QStringLiteral("X"));
    EXPECT_EQ(cardTradeNo(1), QStringLiteral("A"));
    EXPECT_EQ(f.textOf("detailTradeNo"), QStringLiteral("X"));
    for (const QString &call : f.orderCalls())
        EXPECT_FALSE(call.endsWith(QStringLiteral("trade_no="))) << call.toStdString();
}

// Details that lack the plan and the period show "--" for them and keep both actions.
TEST(OrdersView, AnOrderWithoutPlanOrPeriodShowsDashesAndKeepsItsActions) {
    DevPanel::Options options;
    ojson bare = commerceOrder("A", 0);
    // The same lean order goes into the list and the details, so neither can fill in what the
    // other lacks.
    bare.erase("plan");
    bare.erase("period");
    options.scripts.insert(QStringLiteral("/api/v1/user/order/fetch"), [bare](const LocalHttpServer::Hit &) {
        return std::optional(scriptedReply(200, ojson{{"data", ojson::array({bare})}}));
    });
    options.scripts.insert(QStringLiteral("/api/v1/user/order/detail"), [bare](const LocalHttpServer::Hit &) {
        return std::optional(scriptedReply(200, ojson{{"data", bare}}));
    });
    CommerceFixture f(options);
    f.load();
    ASSERT_TRUE(f.open(QStringLiteral("/order"), "userOrderPage"));
    ASSERT_TRUE(waitUntil([&] { return f.textOf("detailTradeNo") == QStringLiteral("A"); }, 5000));
    // Missing fields must not leave the details waiting for more.
    EXPECT_EQ(f.one("orderDetailsLoading"), nullptr);
    for (const char *name : {"detailPlanName", "detailPeriod", "detailPackagePrice"})
        EXPECT_EQ(f.textOf(name), QStringLiteral("--")) << name;
    // A full order shows "Monthly/100GB" here; without its two parts a single pair of dashes
    // stands for the whole.
    EXPECT_EQ(f.textOf("detailPackageData"), QStringLiteral("--"));
    // The total belongs to the order and not to the plan, so it is still there: 1500 fen read as
    // 15.00.
    EXPECT_TRUE(f.textOf("detailTotal").endsWith(QStringLiteral("15.00"))) << f.textOf("detailTotal").toStdString();
    EXPECT_TRUE(f.one("payNowButton"));
    EXPECT_TRUE(f.one("cancelOrderButton"));
}

// Where no browser can be opened, "Pay Now" says so and gives the payment address to copy;
// the message stays when the page goes.
TEST(OrdersView, PayWhereNoBrowserOpensGivesTheAddressToCopy) {
    const QString address = QStringLiteral("https://pay.example/checkout?trade_no=A");
    DevPanel::Options options;
    CommerceFixture::oneUnpaidOrder(options, ojson::array({{{"id", 1}, {"name", "Alipay"}}}));
    options.scripts.insert(QStringLiteral("/api/v1/user/order/checkout"), [address](const LocalHttpServer::Hit &) {
        return std::optional(scriptedReply(200, ojson{{"type", 1}, {"data", address.toStdString()}}));
    });
    CommerceFixture f(options);
    QStringList tried;
    // Set after the fixture, whose constructor puts in its own launcher. Returning false tells the
    // client that nothing could be opened.
    UriUtils::setLauncher([&](const QUrl &url) {
        tried << url.toString();
        return false;
    });
    f.load();
    ASSERT_TRUE(f.payFromTheOrders());
    ASSERT_TRUE(waitUntil([&] { return f.one("paymentAddress") != nullptr; }, 5000));
    // One attempt, with the address as the panel gave it; the client does not try again by itself.
    EXPECT_EQ(tried, QStringList{address});
    EXPECT_EQ(f.textOf("paymentAddress"), address);
    EXPECT_EQ(f.textOf("dialogTitle"), QStringLiteral("The payment page could not be opened"));
    f.click(f.one("copyAddressButton"));
    // Read without waiting, so the copy has to be done within the press.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), address);
    EXPECT_TRUE(waitUntil([&] { return f.toasts().contains(QStringLiteral("Copied to Clipboard")); }));
    // The page goes; the message stays until it is closed.
    ASSERT_TRUE(f.open(QStringLiteral("/index"), "indexPage"));
    // The dialog belongs to no single page, so going to another one must leave it open.
    ASSERT_TRUE(f.one("paymentAddress"));
    // The button is looked for in the window that holds the address. value(0) gives null when
    // there is none, where an index would be out of range.
    f.click(itemsNamed(f.one("paymentAddress")->window()->contentItem(), QStringLiteral("okButton"), true).value(0));
    EXPECT_TRUE(waitUntil([&] { return f.one("paymentAddress") == nullptr; }));
}

// A payment method's row shows the error glyph in place of an icon that failed or has no
// address, not while its icon is still loading.
TEST(OrdersView, PaymentRowsShowTheErrorGlyphOnlyForAFailedIcon) {
    LocalHttpServer icons;
    // The last field makes the server hold its answer back for good, so this icon stays loading
    // for the whole test.
    icons.reply("/slow.svg", {200, R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"/>)", {}, 0, true});
    icons.reply("/gone.svg", {404, "no"});
    // One row per state: an icon still loading, one answered with 404, and a method that names no
    // icon.
    const ojson methods = ojson::array({{{"id", 1}, {"name", "Slow"}, {"icon", icons.url(QStringLiteral("/slow.svg")).toString().toStdString()}},
                                        {{"id", 2}, {"name", "Gone"}, {"icon", icons.url(QStringLiteral("/gone.svg")).toString().toStdString()}},
                                        {{"id", 3}, {"name", "None"}}});
    DevPanel::Options options;
    CommerceFixture::oneUnpaidOrder(options, methods);
    CommerceFixture f(options);
    f.load();
    ASSERT_TRUE(f.payFromTheOrders());
    ASSERT_TRUE(waitUntil([&] { return f.visible("paymentMethodRow").size() == 3; }));
    // Both requests have to have arrived; otherwise the first row might merely not have begun to
    // load.
    ASSERT_TRUE(waitUntil([&] { return icons.hits("/gone.svg") == 1 && icons.hits("/slow.svg") == 1; }));
    // A glyph that exists but is hidden does not count, as the search passes over hidden items.
    const auto glyphShown = [&](int row) {
        return !itemsNamed(f.visible("paymentMethodRow")[row], QStringLiteral("paymentMethodIconError"), true).isEmpty();
    };
    // Waits for the failure to reach its row. The other two rows are then read at once: their
    // state does not depend on an answer.
    EXPECT_TRUE(waitUntil([&] { return glyphShown(1); }));
    EXPECT_TRUE(glyphShown(2));
    EXPECT_FALSE(glyphShown(0));
    // Looked up without regard to visibility, because an icon that is still loading may not be
    // shown.
    EXPECT_EQ(itemsNamed(f.visible("paymentMethodRow")[0], QStringLiteral("paymentMethodIcon")).value(0)->property("status").toInt(),
              int(NoticeImage::Status::Loading));
    f.click(f.one("paymentCancelButton"));
}

// In the 860x540 window: the cards have their shadow, the details' Cancel (black at half
// opacity) is shown whole, and toasts stand beside the rail, not over it. The details' own
// page has no title bar.
TEST(OrdersView, CardsDetailsAndToastsFitTheWindow) {
    DevPanel::Options options;
    options.scripts.insert(QStringLiteral("/api/v1/user/order/fetch"), [](const LocalHttpServer::Hit &) {
        return std::optional(scriptedReply(200, ojson{{"data", ojson::array({commerceOrder("A", 0), commerceOrder("B", 3)})}}));
    });
    options.scripts.insert(QStringLiteral("/api/v1/user/order/detail"), [](const LocalHttpServer::Hit &hit) {
        const QString tradeNo = QUrlQuery(hit.url).queryItemValue(QStringLiteral("trade_no"));
        return std::optional(scriptedReply(200, ojson{{"data", commerceOrder(tradeNo.toUtf8().constData(), tradeNo == u"A" ? 0 : 3)}}));
    });
    CommerceFixture f(options);
    f.load();
    // The limits of 540 below hold for this size only.
    ASSERT_EQ(f.view->size(), QSize(860, 540));
    ASSERT_TRUE(f.open(QStringLiteral("/order"), "userOrderPage"));
    ASSERT_TRUE(waitUntil([&] { return f.textOf("detailTradeNo") == QStringLiteral("A") && f.one("cancelOrderButton"); }));
    EXPECT_EQ(f.visible("orderCardShadow").size(), 2);
    QQuickItem *cancel = f.one("cancelOrderButton");
    // Written with the opacity first: 80 is 128 of 255, about half, followed by black.
    EXPECT_EQ(cancel->property("contentItem").value<QQuickItem *>()->property("color").value<QColor>().name(QColor::HexArgb),
              QStringLiteral("#80000000"));
    // Mapped to the window, since the button's own y says nothing about where its pane stands.
    const QRectF shown = cancel->mapRectToScene(QRectF(0, 0, cancel->width(), cancel->height()));
    EXPECT_LE(shown.bottom(), 540) << "Cancel ends at " << shown.bottom();
    EXPECT_GE(shown.top(), 0);

    f.container.get<ToastOverlay>().showInfo(QStringLiteral("A toast"));
    // The column may be there before its toast is laid out; without a height its position would
    // prove nothing.
    ASSERT_TRUE(waitUntil([&] { return f.one("toastColumn") && f.one("toastColumn")->height() > 0; }));
    QQuickItem *toasts = f.one("toastColumn");
    QQuickItem *pages = f.one("shellBody");
    // The left edge of the page area is where the rail ends, so a toast may start there but not
    // before.
    EXPECT_GE(toasts->mapToScene(QPointF(0, 0)).x(), pages->mapToScene(QPointF(0, 0)).x());
    EXPECT_LE(toasts->mapToScene(QPointF(toasts->width(), toasts->height())).y(), 540);
    // Saving does not create a missing folder.
    QDir().mkpath(QStringLiteral(VARCEL_BINARY_DIR "/Testing"));
    f.view->grabWindow().save(QStringLiteral(VARCEL_BINARY_DIR "/Testing/orders-860x540.png"));

    // The app's address spells the parameter "trade-no"; the panel's own requests spell it
    // "trade_no".
    ASSERT_TRUE(f.open(QStringLiteral("/subscription/user-order-details?trade-no=B"), "userOrderDetailsPage"));
    // A null header means that the page brings no title bar.
    EXPECT_EQ(f.one("userOrderDetailsPage")->property("header").value<QObject *>(), nullptr);
    EXPECT_TRUE(waitUntil([&] { return f.textOf("detailTradeNo") == QStringLiteral("B"); }));
}

TEST(OrdersView, AnUnknownStatusEmptiesTheList) {
    DevPanel::Options options;
    options.scripts.insert(QStringLiteral("/api/v1/user/order/fetch"), [](const LocalHttpServer::Hit &) {
        // Status 5 in a single order empties the whole list, the completed "A" included. Status 4,
        // by contrast, is shown with an unknown label.
        return std::optional(scriptedReply(200, ojson{{"data", ojson::array({commerceOrder("A", 3), commerceOrder("B", 5)})}}));
    });
    CommerceFixture f(options);
    f.load();
    ASSERT_TRUE(f.open(QStringLiteral("/order"), "userOrderPage"));
    EXPECT_TRUE(waitUntil([&] { return f.one("ordersEmpty") != nullptr; }));
    EXPECT_FALSE(f.one("orderCard"));
}

TEST(OrdersView, TenThousandOrdersShowWithoutBuildingEveryCard) {
    DevPanel::Options options;
    ojson many = ojson::array();
    for (int i = 0; i < 10000; ++i) {
        // The number, "T0" to "T9999", is copied into the JSON within this statement, so the
        // temporary string may go afterwards.
        ojson order = commerceOrder(("T" + std::to_string(i)).c_str(), 3);
        order.erase("plan");  // the list's orders need no plan; 10,000 stay well under the reply limit
        many.push_back(std::move(order));
    }
    // Turned into bytes once, before the client starts, so that answering does not add the
    // building of 10,000 orders to the wait.
    const Scripted reply = scriptedReply(200, ojson{{"data", many}});
    options.scripts.insert(QStringLiteral("/api/v1/user/order/fetch"), [reply](const LocalHttpServer::Hit &) { return std::optional(reply); });
    CommerceFixture f(options);
    f.load();
    ASSERT_TRUE(f.open(QStringLiteral("/order"), "userOrderPage"));
    ASSERT_TRUE(waitUntil([&] { return f.one("orderCard") != nullptr; }, 15000));
    // Counts hidden cards too: the point is how many were built, not how many can be seen.
    EXPECT_LT(itemsNamed(f.view->contentItem(), QStringLiteral("orderCard")).size(), 100);
    // Scrolling to the end stays cheap too.
    QElapsedTimer clock;
    clock.start();
    QMetaObject::invokeMethod(f.one("orderList"), "positionViewAtEnd");
    QTest::qWait(50);
    // The 50 ms of waiting above are part of this second.
    EXPECT_LT(clock.elapsed(), 1000);
    // Cards left behind by the jump to the end count as well, so the list has to let go of them or
    // use them again.
    EXPECT_LT(itemsNamed(f.view->contentItem(), QStringLiteral("orderCard")).size(), 100);
}

// The whole way on the demo panel without scripts: store, reminder, details, choice of method,
// payment page, orders and home. Each step needs the state the one before left on the panel.
TEST(PurchaseRoad, BuyAPlanPayOnThePanelsPageAndSeeItCompleted) {
    CommerceFixture f;
    f.load();
    // What a person sees on the way, kept for a look.
    const auto grab = [&](const char *name) {
        // Lets movements and late icons settle, so that the picture shows the page as it stays.
        QTest::qWait(300);
        f.view->grabWindow().save(QStringLiteral(VARCEL_BINARY_DIR "/Testing/") + QLatin1String(name));
    };
    QDir().mkpath(QStringLiteral(VARCEL_BINARY_DIR "/Testing"));
    ASSERT_TRUE(f.open(QStringLiteral("/subscription"), "subscriptionPage"));
    ASSERT_TRUE(waitUntil([&] { return f.visible("planCard").size() == 4; }));
    grab("purchase-store.png");
    // Found by its name, so the test does not depend on the plan's place in the store.
    QQuickItem *pro = nullptr;
    for (QQuickItem *card : f.visible("planCard"))
        if (card->findChild<QQuickItem *>("planCardName")->property("text").toString() == QStringLiteral("Pro"))
            pro = card;
    ASSERT_TRUE(pro);
    f.click(pro->findChild<QQuickItem *>("buyButton"));
    ASSERT_TRUE(waitUntil([&] { return f.one("dialogMessage") != nullptr; }));
    // Pro is not the current plan, so the reminder comes first; accepting it leads on to the
    // details.
    f.click(f.one("okButton"));
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "subscriptionDetailsPage"; }));
    ASSERT_TRUE(waitUntil([&] { return f.visible("priceCard").size() == 4; }));
    ASSERT_TRUE(f.pagesInPlace());
    f.click(f.visible("priceCard")[1]);  // half a year
    // The amount on the button shows that the choice has been taken over before the payment
    // starts.
    ASSERT_TRUE(waitUntil([&] { return f.textOf("payButton").contains(QStringLiteral("160.00")); }));
    waitUntil([&] { return f.container.peek<PaymentMethodNotifier>() != nullptr &&
                           !f.container.peek<PaymentMethodNotifier>()->property("state").value<AsyncState>().isLoading(); });
    f.click(f.one("payButton"));
    ASSERT_TRUE(waitUntil([&] { return f.visible("paymentMethodRow").size() >= 2; }));
    // Each method shows the icon its panel names, and Cancel reads in the theme's colour.
    EXPECT_TRUE(waitUntil([&] {
        const QList<QQuickItem *> icons = f.visible("paymentMethodIcon");
        // The comparison of sizes is needed because all_of() is true for an empty list, which
        // would pass before any icon exists.
        return icons.size() == f.visible("paymentMethodRow").size() &&
               std::all_of(icons.begin(), icons.end(), [](QQuickItem *icon) { return icon->property("status").toInt() == int(NoticeImage::Status::Ready); });
    }, 10000));
    EXPECT_EQ(f.countOf("paymentMethodIconError"), 0);
    EXPECT_EQ(f.one("paymentCancelButton")->property("contentItem").value<QQuickItem *>()->property("color").value<QColor>(),
              QColor(0x19, 0x5B, 0xB9));
    grab("purchase-plan-details-methods.png");
    f.click(f.visible("paymentMethodRow")[0]);
    // The recorded address is the panel's real payment page, which the test presses next in place
    // of a person.
    ASSERT_TRUE(waitUntil([&] { return f.opened.size() == 1; }, 10000));

    // The panel's payment page, "pressed".
    EXPECT_EQ(payOnPanelPage(f.opened.front()), 200);
    // The panel opens a paid order for a moment, then completes it; only an unpaid order's
    // details are read again, so the orders are opened once it is done.
    QTest::qWait(f.panel.options().openingMs + 200);

    ASSERT_TRUE(f.open(QStringLiteral("/order"), "userOrderPage"));
    // Both are asked for in one condition, so a moment in which just one of them is there does not
    // pass.
    EXPECT_TRUE(waitUntil([&] { return f.textOf("detailStatus") == QStringLiteral("Completed") &&
                                       f.textOf("detailPlanName") == QStringLiteral("Pro"); }, 5000))
        << f.textOf("detailStatus").toStdString();
    grab("purchase-orders-paid.png");
    ASSERT_TRUE(f.open(QStringLiteral("/index"), "indexPage"));
    // The home page has to name the new plan too, without signing in again.
    EXPECT_TRUE(waitUntil([&] { return f.textOf("planName") == QStringLiteral("Pro"); }, 10000)) << f.textOf("planName").toStdString();
}
