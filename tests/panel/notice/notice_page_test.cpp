// The notice pages in the root view against the local panel (real HTTP), offscreen.

#include "core/utils/uri_utils.h"
#include "panel/panel_routes.h"
#include "panel/notice/notice_html.h"
#include "panel/notice/notice_document.h"
#include "panel/notice/picture_fetch.h"
#include "support/local_http_server.h"
#include "views/panel_view_fixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QQmlComponent>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <ctime>
#include <gtest/gtest.h>

namespace {

struct NoticePageTest : ::testing::Test, PanelViewFixture {
    NoticePageTest() {
        before = qgetenv("TZ");
        qputenv("TZ", "UTC");
        tzset();
        previousLauncher = UriUtils::setLauncher([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    ~NoticePageTest() override {
        UriUtils::setLauncher(previousLauncher);
        if (before.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", before);
        tzset();
    }
    void openNotices() {
        signIn();
        load();
        ASSERT_TRUE(waitUntil([&] { return router().location() == QStringLiteral("/index"); }));
        router().go(QStringLiteral("/notice"));
        ASSERT_TRUE(waitUntil([&] { return topPageName("shellNavigator") == "noticePage"; }));
        ASSERT_TRUE(pagesInPlace());
    }
    // Where on the item its text has the link, in scene coordinates; nothing when none.
    std::optional<QPoint> linkPoint(QQuickItem *text) {
        for (qreal y = 2; y < text->height(); y += 4)
            for (qreal x = 1; x < text->width(); x += 2) {
                QString link;
                QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x), Q_ARG(qreal, y));
                if (!link.isEmpty())
                    return text->mapToScene(QPointF(x, y)).toPoint();
            }
        return std::nullopt;
    }

    // A notice's details on their own, 800 by 600, in the window over a white backdrop.
    std::unique_ptr<QObject> details(const QString &content, const QString &image = {}) {
        if (!detailsComponent) {
            QQmlComponent backdrop(view->engine());
            backdrop.setData("import QtQuick\nRectangle { color: \"white\"; width: 800; height: 600; z: 999 }", QUrl());
            if (auto *white = qobject_cast<QQuickItem *>(backdrop.create())) {
                white->setParent(view->contentItem());
                white->setParentItem(view->contentItem());
            }
            detailsComponent = std::make_unique<QQmlComponent>(view->engine());
            detailsComponent->setData("import QtQuick\nimport Varcel\nNoticeDetailsContent { width: 800; height: 600; z: 1000 }", QUrl());
        }
        std::unique_ptr<QObject> made(detailsComponent->createWithInitialProperties(
            {{QStringLiteral("content"), content}, {QStringLiteral("image"), image}}));
        EXPECT_TRUE(made) << detailsComponent->errorString().toStdString();
        if (auto *item = qobject_cast<QQuickItem *>(made.get()))
            item->setParentItem(view->contentItem());
        return made;
    }

    // With VARCEL_SHOTS_DIR set, a grab of the window there, to look at.
    void shot(const char *name) {
        const QString dir = qEnvironmentVariable("VARCEL_SHOTS_DIR");
        if (!dir.isEmpty())
            view->grabWindow().save(dir + u'/' + QString::fromLatin1(name));
    }

    QByteArray before;
    UriUtils::Launcher previousLauncher;
    QList<QUrl> opened;
    std::unique_ptr<QQmlComponent> detailsComponent;
};

// Answers every connection with these pieces, `gapMs` apart, and then holds it open.
void servePieces(QTcpServer &server, QList<QByteArray> pieces, int gapMs) {
    QObject::connect(&server, &QTcpServer::newConnection, &server, [&server, pieces, gapMs] {
        QTcpSocket *socket = server.nextPendingConnection();
        for (qsizetype i = 0; i < pieces.size(); ++i)
            QTimer::singleShot(int(i) * gapMs, socket, [socket, piece = pieces[i]] { socket->write(piece); });
    });
}

// A picture of one colour, as SVG.
QByteArray svg(const char *colour, int width, int height) {
    return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="%1" height="%2"><rect width="%1" height="%2" fill="%3"/></svg>)")
        .arg(width)
        .arg(height)
        .arg(QString::fromLatin1(colour))
        .toUtf8();
}

bool isBlue(const QColor &c) { return c.blue() > c.red() + 60; }
bool isRed(const QColor &c) { return c.red() > c.blue() + 60 && c.red() > c.green() + 60; }

// Whether some pixel of the grab inside the rectangle (in scene coordinates) passes.
template <class Test>
bool anyPixel(const QImage &grab, const QRectF &area, Test test) {
    const QRect r = area.toAlignedRect().intersected(grab.rect());
    for (int y = r.top(); y <= r.bottom(); y += 2)
        for (int x = r.left(); x <= r.right(); x += 2)
            if (test(grab.pixelColor(x, y)))
                return true;
    return false;
}

QRectF sceneRect(QQuickItem *item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

}  // namespace

TEST_F(NoticePageTest, CardShowsFirstTagTitleDateAndItsLinksGoToTheOpenerOnlyWhenAllowed) {
    const QString link = panel.url(QStringLiteral("/x")).toString().replace(QStringLiteral("http:"), QStringLiteral("https:"));
    panel.options().notices = QStringLiteral(
        R"([{"title":"T1","content":"<p>hi <a href=\"%1\">x</a></p>","tags":["a","b"],"created_at":1700000000},)"
        R"({"title":"T2","content":"<a href=\"file:///etc/passwd\">f</a>"},)"
        R"({"title":"T3","content":"<a href=\"javascript:alert(1)\">j</a>"},)"
        R"({"title":"T4","content":"<a href=\"clash://install-config?url=http://x\">c</a>"}])").arg(link).toUtf8();
    openNotices();
    ASSERT_TRUE(waitUntil([&] { return countOf("noticeCard") == 4; }, 10000));
    EXPECT_EQ(textOf("noticeTag"), QString());  // the chip is a rectangle: its label holds the text
    const QList<QQuickItem *> cards = itemsNamed(view->contentItem(), QStringLiteral("noticeCard"), true);
    auto childText = [](QQuickItem *card, const char *name) {
        QQuickItem *item = itemsNamed(card, QString::fromLatin1(name), true).value(0);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    };
    EXPECT_EQ(childText(cards[0], "noticeTitle"), QStringLiteral("T1"));
    EXPECT_EQ(childText(cards[0], "noticeDate"), QStringLiteral("2023-11-14"));
    QQuickItem *chip = itemsNamed(cards[0], QStringLiteral("noticeTag"), true).value(0);
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->childItems().value(0)->property("text").toString(), QStringLiteral("a"));
    EXPECT_EQ(itemsNamed(cards[1], QStringLiteral("noticeTag"), true).size(), 0);  // no tags, no chip
    EXPECT_EQ(childText(cards[1], "noticeDate"), QStringLiteral("<none>"));      // no time, no date

    for (int i = 0; i < 4; ++i) {
        QQuickItem *excerpt = itemsNamed(cards[i], QStringLiteral("noticeExcerpt"), true).value(0);
        ASSERT_TRUE(excerpt);
        const auto at = linkPoint(excerpt);
        ASSERT_TRUE(at) << i;
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, *at);
        QTest::qWait(50);
    }
    EXPECT_EQ(opened, QList<QUrl>{QUrl(link)});
    EXPECT_EQ(router().location(), QStringLiteral("/notice"));  // a link tap is not a card tap
}

TEST_F(NoticePageTest, LongBodyStopsAfterTwoLinesAndATapOpensTheDetailsWithTheValues) {
    panel.options().notices = QStringLiteral(R"([{"title":"Long","content":"<p>%1</p>","tags":["a","b"],"created_at":1700000000}])")
                                  .arg(QStringLiteral("word ").repeated(400))
                                  .toUtf8();
    openNotices();
    ASSERT_TRUE(waitUntil([&] { return one("noticeExcerpt") != nullptr; }, 10000));
    ASSERT_TRUE(pagesInPlace());
    QQuickItem *excerpt = one("noticeExcerpt");
    EXPECT_TRUE(excerpt->property("truncated").toBool());
    EXPECT_LE(excerpt->property("lineCount").toInt(), 2);
    EXPECT_LT(excerpt->height(), 3 * QFontMetricsF(excerpt->property("font").value<QFont>()).height());

    click(one("noticeTitle"));
    ASSERT_TRUE(waitUntil([&] { return topPageName("shellNavigator") == "noticeDetailsPage"; }));
    const QString location = router().location();
    EXPECT_TRUE(location.startsWith(QStringLiteral("/notice/notice-details?"))) << location.toStdString();
    EXPECT_TRUE(location.contains(QStringLiteral("tags=a&tags=b"))) << location.toStdString();
    EXPECT_TRUE(location.contains(QStringLiteral("publish-date=1700000000"))) << location.toStdString();
    EXPECT_TRUE(location.contains(QStringLiteral("notice-title=Long"))) << location.toStdString();
}

// A failed fetch says so and offers to fetch again, which shows the list.
TEST_F(NoticePageTest, FailureOffersRetryAndEmptyShowsTheEmptyBox) {
    signIn();
    load();
    ASSERT_TRUE(waitUntil([&] { return router().location() == QStringLiteral("/index"); }));
    // Once the home screen's sync is done (a failed one would lead to the sign-in).
    ASSERT_TRUE(waitUntil([&] {
        auto *sync = qobject_cast<SubscribeNotifier *>(container.peek<SubscribeNotifier>());
        return sync && !sync->state().isLoading();
    }, 15000));
    panel.options().failAll = true;
    router().go(QStringLiteral("/notice"));
    ASSERT_TRUE(waitUntil([&] { return one("noticeFailure") != nullptr; }, 10000));
    EXPECT_EQ(itemsNamed(one("noticeFailure"), QStringLiteral("errorText")).value(0)->property("text").toString(),
              QStringLiteral("Server error"));
    EXPECT_FALSE(one("noticeLoading"));
    EXPECT_FALSE(one("noticeList"));

    ASSERT_TRUE(pagesInPlace());
    shot("17-notice-failure.png");
    panel.options().failAll = false;
    click(one("noticeRetry"));
    ASSERT_TRUE(waitUntil([&] { return one("noticeList") && one("noticeList")->property("count").toInt() == 8; }, 10000));
    EXPECT_FALSE(one("noticeFailure"));
    EXPECT_EQ(requestsTo("/api/v1/user/notice/fetch"), 3);  // the failed one, then both pages
}

TEST_F(NoticePageTest, AnEmptyListShowsTheEmptyBox) {
    panel.options().notices = "[]";
    openNotices();
    ASSERT_TRUE(waitUntil([&] { return one("noticeEmpty") != nullptr; }, 10000));
    EXPECT_FALSE(one("noticeLoading"));
}

TEST_F(NoticePageTest, DetailsShowTheImageErrorTitleDateBodyAndAWideTableScrolls) {
    signIn();
    load();
    ASSERT_TRUE(waitUntil([&] { return router().location() == QStringLiteral("/index"); }));
    const QString cells = QStringLiteral("<td>wide-cell-content</td>").repeated(30);
    const QString link = panel.url(QStringLiteral("/t")).toString().replace(QStringLiteral("http:"), QStringLiteral("https:"));
    NoticeDetailPageRoute route{QStringLiteral("Details"),
                                QStringLiteral("<p>body text</p><h5>") + QStringLiteral("a heading far longer than two lines ").repeated(20) +
                                    QStringLiteral("</h5><table><tr><th>head</th><td><a href=\"") + link +
                                    QStringLiteral("\">in table</a></td>") + cells + QStringLiteral("</tr></table>"),
                                panel.url(QStringLiteral("/missing.png")).toString(), 1700000000, {QStringLiteral("a")}};
    router().pushPage(route.location());
    ASSERT_TRUE(waitUntil([&] { return topPageName("shellNavigator") == "noticeDetailsPage"; }));
    ASSERT_TRUE(waitUntil([&] { return one("noticeImageError") != nullptr; }, 10000));
    EXPECT_EQ(textOf("noticeDetailsTitle"), QStringLiteral("Details"));
    EXPECT_EQ(textOf("noticeDetailsDate"), QStringLiteral("2023-11-14"));
    // The body's pieces are made over a few frames.
    ASSERT_TRUE(waitUntil([&] { return one("noticeTable") && one("noticeTable")->height() > 20 && one("noticeBody") && one("noticeHeading"); }));
    ASSERT_TRUE(pagesInPlace());
    shot("14-notice-heading.png");
    EXPECT_TRUE(textOf("noticeBody").contains(QStringLiteral("body text")));
    // The h5 shows two lines and an ellipsis.
    ASSERT_TRUE(one("noticeHeading"));
    EXPECT_EQ(one("noticeHeading")->property("lineCount").toInt(), 2);
    EXPECT_TRUE(one("noticeHeading")->property("truncated").toBool());
    QQuickItem *table = one("noticeTable");
    EXPECT_GT(table->property("contentWidth").toReal(), table->width() * 2);
    EXPECT_GT(table->height(), 20);

    route.noticeImage.reset();
    router().pop();
    ASSERT_TRUE(pagesInPlace());
    router().pushPage(route.location());
    ASSERT_TRUE(waitUntil([&] { return topPageName("shellNavigator") == "noticeDetailsPage" && one("noticeDetailsTitle"); }));
    EXPECT_FALSE(one("noticeImageArea"));
    // The header cell's grey fills the cell, its padding too, not only the text's line.
    ASSERT_TRUE(waitUntil([&] { return one("noticeTable") != nullptr; }));
    ASSERT_TRUE(pagesInPlace());
    // What draws the table: the one item the table's view scrolls.
    QQuickItem *tableText = one("noticeTable")->property("contentItem").value<QQuickItem *>()->childItems().value(0);
    ASSERT_TRUE(tableText);
    QTest::qWait(100);
    const QImage grab = view->grabWindow();
    for (const QPointF inCell : {QPointF(5, 5), QPointF(5, 14)}) {
        const QColor shade = grab.pixelColor(tableText->mapToScene(inCell).toPoint());
        EXPECT_LT(std::abs(shade.red() - 0x9E), 12) << inCell.x() << "," << inCell.y() << " " << shade.name().toStdString();
    }
    // A link in a table opens like any other.
    const auto at = linkPoint(tableText);
    ASSERT_TRUE(at);
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, *at);
    EXPECT_TRUE(waitUntil([&] { return opened == QList<QUrl>{QUrl(link)}; }));
}

// The time this thread has run, in milliseconds: what holds the window up, whatever else the
// machine is doing.
static double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// A huge or deeply nested body: the details page is made and laid out without stalling the
// window (a stall counts from 50 ms of the window thread's work in one turn).
TEST_F(NoticePageTest, HugeBodiesDoNotFreezeTheDetails) {
    load();
    const QString huge = QStringLiteral("<p>") + QStringLiteral("lorem ipsum <b>dolor</b> ").repeated(40000) +
                         QStringLiteral("</p>");
    const QString deep = QStringLiteral("<div>").repeated(10000) + QStringLiteral("deep") + QStringLiteral("</div>").repeated(10000);
    // Made once first, so that the timing below holds the body's work, not the view's compile.
    const auto make = [&](const QString &content) { return details(content); };
    make(QStringLiteral("<p>warm</p>"));
    for (const QString &body : {huge, deep}) {
        const qsizetype pieces = notice_html::details(body).size();
        const double began = threadCpuMs();
        const auto made = make(body);
        double longest = threadCpuMs() - began;
        auto *root = qobject_cast<QQuickItem *>(made.get());
        ASSERT_TRUE(root);
        // Every turn of the event loop until the whole body is there, each timed.
        QElapsedTimer overall;
        overall.start();
        while (itemsNamed(root, QStringLiteral("noticeBody")).size() < pieces && overall.elapsed() < 10000) {
            const double turn = threadCpuMs();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            longest = qMax(longest, threadCpuMs() - turn);
            QTest::qWait(1);
        }
        EXPECT_EQ(itemsNamed(root, QStringLiteral("noticeBody")).size(), pieces);
        EXPECT_LT(longest, 50) << body.size() << " in " << pieces << " pieces";
    }
}

// The local panel's own notices, on two pages: the first with its picture, the second with a
// table that scrolls sideways.
TEST_F(NoticePageTest, DemoNoticesShowTheirPictureAndTable) {
    openNotices();
    ASSERT_TRUE(waitUntil([&] { return one("noticeList") && one("noticeList")->property("count").toInt() == 8; }, 10000));
    shot("10-notice-list.png");
    const QList<QQuickItem *> cards = itemsNamed(view->contentItem(), QStringLiteral("noticeCard"), true);
    click(itemsNamed(cards[0], QStringLiteral("noticeTitle")).value(0));
    ASSERT_TRUE(waitUntil([&] { return topPageName("shellNavigator") == "noticeDetailsPage"; }));
    ASSERT_TRUE(pagesInPlace());
    QQuickItem *picture = one("noticeImage");
    ASSERT_TRUE(picture);
    ASSERT_TRUE(waitUntil([&] { return picture->property("status").toInt() == 2; }, 10000));  // Ready
    EXPECT_FALSE(one("noticeImageError"));
    shot("11-notice-details-picture.png");

    router().pop();
    ASSERT_TRUE(pagesInPlace());
    ASSERT_TRUE(waitUntil([&] { return countOf("noticeCard") >= 2; }, 10000));
    click(itemsNamed(itemsNamed(view->contentItem(), QStringLiteral("noticeCard"), true)[1], QStringLiteral("noticeTitle")).value(0));
    ASSERT_TRUE(waitUntil([&] { return topPageName("shellNavigator") == "noticeDetailsPage" && one("noticeTable"); }, 10000));
    ASSERT_TRUE(pagesInPlace());
    EXPECT_FALSE(one("noticeImageArea"));
    shot("12-notice-details-table.png");
}

// A picture inside a table is fetched and drawn in its cell, each address once; one that
// cannot be fetched stays missing and the rest of the table is drawn.
TEST_F(NoticePageTest, PicturesInATableAreFetchedAndDrawnInTheirCells) {
    load();
    const QString picture = panel.url(QString::fromLatin1(DevPanel::kNoticeImagePath)).toString();
    const QString body = QStringLiteral("<table><tr><td><img src=\"%1\" width=\"160\" height=\"50\"></td>"
                                        "<td><img src=\"%2\" width=\"40\" height=\"40\">missing</td>"
                                        "<td><img src=\"%1\" width=\"16\" height=\"5\"></td></tr></table>")
                             .arg(picture, panel.url(QStringLiteral("/missing.png")).toString());
    const auto made = details(body);
    auto *root = qobject_cast<QQuickItem *>(made.get());
    ASSERT_TRUE(root);
    ASSERT_TRUE(waitUntil([&] { return !itemsNamed(root, QStringLiteral("noticeTableText")).isEmpty(); }));
    QQuickItem *table = itemsNamed(root, QStringLiteral("noticeTableText")).value(0);
    // Where the first picture stands in its cell: inside the table's padding, left of its middle.
    const QPoint inPicture = table->mapToScene(QPointF(40, table->height() / 2)).toPoint();
    ASSERT_TRUE(waitUntil([&] { return isBlue(view->grabWindow().pixelColor(inPicture)); }, 10000))
        << view->grabWindow().pixelColor(inPicture).name().toStdString();
    EXPECT_GE(table->implicitHeight(), 50);
    shot("13-notice-table-pictures.png");
    QTest::qWait(200);
    int fetched = 0;
    for (const auto &hit : panel.requests())
        fetched += hit.path == QByteArray(DevPanel::kNoticeImagePath) ? 1 : 0;
    EXPECT_EQ(fetched, 1);
}

// All tables' pictures share one budget: so many fetches at a time, the rest waiting their
// turn, and so many pictures held while their tables live; a table that goes gives its room
// to the others.
TEST_F(NoticePageTest, TablePicturesShareOneBudgetOfFetchesAndPictures) {
    load();
    LocalHttpServer server;
    server.reply("/stall.svg", {.stall = true});
    server.reply("/mark.svg", {200, R"(<svg xmlns="http://www.w3.org/2000/svg" width="4" height="4"><rect width="4" height="4"/></svg>)",
                               {{"Content-Type", "image/svg+xml"}}});
    // One table per picture, each at an address of its own.
    const auto notice = [&](const char *path, int pictures) {
        QString body;
        for (int i = 0; i < pictures; ++i)
            body += QStringLiteral("<table><tr><td><img src=\"%1\"></td></tr></table>")
                        .arg(server.url(QString::fromLatin1(path) + QStringLiteral("?n=%1").arg(i)).toString());
        return details(body);
    };

    auto stalled = notice("/stall.svg", 10);
    EXPECT_TRUE(waitUntil([&] { return server.hits("/stall.svg") >= NoticeDocument::kFetchesAtOnce; }, 10000));
    QTest::qWait(300);
    EXPECT_EQ(server.hits("/stall.svg"), NoticeDocument::kFetchesAtOnce);
    stalled.reset();  // the waiting ones are never fetched; the running ones end

    auto many = notice("/mark.svg", NoticeDocument::kPicturesHeld + 8);
    EXPECT_TRUE(waitUntil([&] { return server.hits("/mark.svg") >= NoticeDocument::kPicturesHeld; }, 10000));
    QTest::qWait(300);
    EXPECT_EQ(server.hits("/mark.svg"), NoticeDocument::kPicturesHeld);
    EXPECT_EQ(server.hits("/stall.svg"), NoticeDocument::kFetchesAtOnce);
    many.reset();

    // Room again; a picture far wider than the table's limit is decoded down to fit it.
    server.reply("/wide.svg", {200, R"(<svg xmlns="http://www.w3.org/2000/svg" width="30000" height="1000"><rect width="30000" height="1000"/></svg>)",
                               {{"Content-Type", "image/svg+xml"}}});
    auto after = notice("/wide.svg", 1);
    auto *root = qobject_cast<QQuickItem *>(after.get());
    ASSERT_TRUE(waitUntil([&] { return !itemsNamed(root, QStringLiteral("noticeTableText")).isEmpty(); }));
    QQuickItem *table = itemsNamed(root, QStringLiteral("noticeTableText")).value(0);
    EXPECT_TRUE(waitUntil([&] { return table->implicitWidth() > 500; }, 10000)) << table->implicitWidth();
    EXPECT_LE(table->implicitWidth(), PictureFetch::kMaxSide + 20);
    EXPECT_EQ(server.hits("/wide.svg"), 1);
}

// A picture in the body outside tables goes through the same bounded fetch as a table's: each
// address fetched once, a reply past the size bound given up, a local file never read; no
// Text is handed a picture to load itself.
TEST_F(NoticePageTest, BodyPicturesAreFetchedWithinTheirBoundsAndLocalOnesNever) {
    load();
    LocalHttpServer server;
    server.reply("/blue.svg", {200, svg("#1565C0", 200, 50), {{"Content-Type", "image/svg+xml"}}});
    server.reply("/huge.svg", {200, QByteArray(PictureFetch::kMaxBytes + 1, ' '), {{"Content-Type", "image/svg+xml"}}});
    QTemporaryDir dir;
    QFile local(dir.filePath(QStringLiteral("red.svg")));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write(svg("#FF0000", 200, 50));
    local.close();
    const QString blue = server.url(QStringLiteral("/blue.svg")).toString();
    const QString body = QStringLiteral("<p>before <img src=\"%1\" width=\"200\" height=\"50\"> after</p>"
                                        "<p><img src=\"%2\" width=\"200\" height=\"50\"> local</p>"
                                        "<p><img src=\"%3\"> and <img src=\"%1\"></p>")
                             .arg(blue, QUrl::fromLocalFile(local.fileName()).toString(), server.url(QStringLiteral("/huge.svg")).toString());
    const auto made = details(body);
    auto *root = qobject_cast<QQuickItem *>(made.get());
    ASSERT_TRUE(root);
    ASSERT_TRUE(waitUntil([&] { return !itemsNamed(root, QStringLiteral("noticePictures")).isEmpty(); }));
    QQuickItem *pictures = itemsNamed(root, QStringLiteral("noticePictures")).value(0);
    ASSERT_TRUE(waitUntil([&] { return anyPixel(view->grabWindow(), sceneRect(pictures), isBlue); }, 10000));
    ASSERT_TRUE(waitUntil([&] { return server.hits("/huge.svg") == 1; }, 10000));
    QTest::qWait(300);
    shot("15-notice-body-pictures.png");
    EXPECT_EQ(server.hits("/blue.svg"), 1);
    EXPECT_EQ(server.hits("/huge.svg"), 1);
    EXPECT_FALSE(anyPixel(view->grabWindow(), sceneRect(root), isRed));
    for (QQuickItem *text : itemsNamed(root, QStringLiteral("noticeBody")))
        EXPECT_FALSE(text->property("text").toString().contains(QStringLiteral("<img"))) << text->property("text").toString().toStdString();
}

// A picture's declared size never sizes the drawing past the decoding bound, and a table far
// wider than the window (a cell of 40,000 letters) paints only about what the window shows,
// wherever it is scrolled to.
TEST_F(NoticePageTest, DeclaredSizesAndLongCellsPaintNoMoreThanTheWindowShows) {
    load();
    LocalHttpServer server;
    server.reply("/tiny.svg", {200, svg("#1565C0", 4, 4), {{"Content-Type", "image/svg+xml"}}});
    const QString body = QStringLiteral("<table><tr><td><img src=\"%1\" width=\"30000\" height=\"9000\"></td></tr></table>"
                                        "<table><tr><td>%2</td></tr></table>")
                             .arg(server.url(QStringLiteral("/tiny.svg")).toString(), QStringLiteral("W").repeated(40000));
    const auto made = details(body);
    auto *root = qobject_cast<QQuickItem *>(made.get());
    ASSERT_TRUE(root);
    ASSERT_TRUE(waitUntil([&] { return itemsNamed(root, QStringLiteral("noticeTableText")).size() == 2; }));
    const QList<QQuickItem *> tables = itemsNamed(root, QStringLiteral("noticeTableText"));
    ASSERT_TRUE(waitUntil([&] { return server.hits("/tiny.svg") == 1; }, 10000));
    QTest::qWait(200);
    EXPECT_LE(tables[0]->implicitWidth(), PictureFetch::kMaxSide + 20);
    EXPECT_LE(tables[0]->implicitHeight(), PictureFetch::kMaxSide + 20);

    auto *wide = qobject_cast<NoticeDocument *>(tables[1]);
    ASSERT_TRUE(wide);
    EXPECT_GT(wide->implicitWidth(), 100000);
    const QSizeF most(view->width() + 2 * NoticeDocument::kPaintMargin, view->height() + 2 * NoticeDocument::kPaintMargin);
    for (auto *table : tables) {
        const QRectF painted = qobject_cast<NoticeDocument *>(table)->paintedRect();
        EXPECT_LE(painted.width(), most.width());
        EXPECT_LE(painted.height(), most.height());
    }
    // Scrolled to its end, the end is painted.
    QQuickItem *flick = wide->parentItem()->parentItem();
    ASSERT_TRUE(flick->inherits("QQuickFlickable"));
    flick->setProperty("contentX", flick->property("contentWidth").toReal() - flick->width());
    const QRectF shown = sceneRect(flick);
    EXPECT_TRUE(waitUntil([&] {
        return anyPixel(view->grabWindow(), shown, [](const QColor &c) { return c.lightness() < 100; });
    })) << "nothing painted at the end";
    EXPECT_GT(wide->paintedRect().left(), 90000);
    EXPECT_LE(wide->paintedRect().width(), most.width());
}

// While the header picture loads, its progress is a ring of the loaded fraction.
TEST_F(NoticePageTest, PictureProgressIsARingOfTheLoadedFraction) {
    load();
    // Half of it, in two steps (a reply reports its progress at most every 100 ms), then nothing.
    QTcpServer half;
    ASSERT_TRUE(half.listen(QHostAddress::LocalHost, 0));
    servePieces(half, {"HTTP/1.1 200 OK\r\nContent-Type: image/svg+xml\r\nContent-Length: 4000\r\n\r\n" + QByteArray(1000, ' '),
                       QByteArray(1000, ' ')},
                300);
    const auto made = details(QStringLiteral("<p>x</p>"), QStringLiteral("http://127.0.0.1:%1/half.svg").arg(half.serverPort()));
    auto *root = qobject_cast<QQuickItem *>(made.get());
    ASSERT_TRUE(root);
    QQuickItem *ring = itemsNamed(root, QStringLiteral("noticeImageProgress")).value(0);
    ASSERT_TRUE(ring);
    ASSERT_TRUE(waitUntil([&] { return std::abs(ring->property("value").toReal() - 0.5) < 0.01; }, 10000))
        << ring->property("value").toReal();
    QTest::qWait(100);
    const QImage grab = view->grabWindow();
    shot("16-notice-picture-ring.png");
    const QPointF centre = ring->mapToScene(QPointF(ring->width() / 2, ring->height() / 2));
    const qreal radius = ring->width() / 2 - 2;
    // Half a turn from the top, clockwise: the right side drawn, the left side not.
    EXPECT_TRUE(anyPixel(grab, QRectF(centre.x() + radius - 2, centre.y() - 2, 4, 4), isBlue));
    EXPECT_FALSE(anyPixel(grab, QRectF(centre.x() - radius - 2, centre.y() - 2, 4, 4), isBlue));
}

// A picture that trickles in is given up at the deadline over its whole exchange, however
// steadily it arrives, and ends missing.
TEST(PictureFetchTest, ATricklingPictureEndsMissingAtTheDeadline) {
    QTcpServer trickle;
    ASSERT_TRUE(trickle.listen(QHostAddress::LocalHost, 0));
    QList<QByteArray> pieces{"HTTP/1.1 200 OK\r\nContent-Type: image/svg+xml\r\nContent-Length: 100000\r\n\r\n"};
    for (int i = 0; i < 200; ++i)
        pieces << " ";
    servePieces(trickle, pieces, 50);
    QNetworkAccessManager network;
    QElapsedTimer watch;
    watch.start();
    PictureFetch fetch(&network, QUrl(QStringLiteral("http://127.0.0.1:%1/p.svg").arg(trickle.serverPort())), {},
                       Qt::KeepAspectRatio, nullptr, 600);
    QSignalSpy finished(&fetch, &PictureFetch::finished);
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_LT(watch.elapsed(), 2000);
    EXPECT_TRUE(finished.value(0).value(0).value<QImage>().isNull());
}
