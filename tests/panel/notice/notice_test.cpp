// The panel's notices: the record, the repository against the local panel over real HTTP,
// and the pass that makes a notice body safe to show.

#include "core/utils/uri_utils.h"
#include "panel/http/json_text_clipper.h"
#include "panel/notice/notice_css.h"
#include "panel/notice/notice_html.h"
#include "panel/notice/notice_list_notifier.h"
#include "panel/notice/notice_repository.h"
#include "panel/notice/picture_fetch.h"
#include "panel/notice/user_notice_entity.h"
#include "panel/panel_fixture.h"
#include "panel/user/user_repository.h"
#include "support/dev_panel.h"

#include "core/router/app_routes.h"
#include "panel/panel_routes.h"

#include <QElapsedTimer>
#include <QUrl>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// The first notice of a one-element list, read from its JSON.
std::optional<UserNoticeEntity> readOne(const char *json) {
    try {
        return userNoticeFromJson(nlohmann::json::parse(std::string("[") + json + "]")).value(0);
    } catch (const FormatError &) {
        return std::nullopt;
    }
}

QString joined(const QList<notice_html::Segment> &segments) {
    QString all;
    for (const auto &segment : segments)
        all += segment.html;
    return all;
}

}  // namespace

TEST(NoticeRecord, ReadsTheFieldsAndRefusesMembersOfTheWrongKind) {
    const auto full = readOne(R"({"id": 7.9, "title": "T", "content": "<p>x</p>", "show": 1, "img_url": "https://x/i.png",
                                  "tags": ["a", "b"], "created_at": 1700000000.5, "updated_at": null, "extra": {}})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->id, 7);
    EXPECT_EQ(full->createdAt, 1700000000);
    EXPECT_EQ(full->tags, (QStringList{"a", "b"}));
    EXPECT_EQ(full->imgUrl, QStringLiteral("https://x/i.png"));
    EXPECT_FALSE(full->updatedAt);
    EXPECT_EQ(UserNoticeEntity::fromJson(nlohmann::json::parse(full->toJson().dump())), *full);

    for (const char *bad : {R"({"tags": ["a", 1]})", R"({"title": 5})", R"({"created_at": "1700000000"})",
                            R"({"tags": "a"})"})
        EXPECT_FALSE(readOne(bad)) << bad;
    EXPECT_THROW(userNoticeFromJson(nlohmann::json::parse(R"([1])")), FormatError);
    EXPECT_THROW(userNoticeFromJson(nlohmann::json::parse(R"({})")), FormatError);
}

// The card's values: the first tag only, no chip and no date where the notice has none, and
// the details location with every value in its query, tags repeated.
TEST(NoticeRecord, CardRowCarriesTheDetailsLocation) {
    const auto notice = readOne(R"({"title": "T1", "content": "<p>hi</p>", "tags": ["a", "b"], "created_at": 1700000000})");
    ASSERT_TRUE(notice);
    const QVariantMap row = noticeCardTexts(*notice);
    EXPECT_EQ(row["firstTag"], QStringLiteral("a"));
    const QString location = row["detailsLocation"].toString();
    EXPECT_TRUE(location.startsWith(QStringLiteral("/notice/notice-details?")));
    EXPECT_TRUE(location.contains(QStringLiteral("tags=a&tags=b"))) << location.toStdString();
    const auto back = NoticeDetailPageRoute::fromLocation(location);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->noticeTitle, QStringLiteral("T1"));
    EXPECT_EQ(back->noticeContent, QStringLiteral("<p>hi</p>"));
    EXPECT_EQ(back->publishDate, 1700000000);

    const auto bare = readOne(R"({"title": null, "tags": []})");
    ASSERT_TRUE(bare);
    const QVariantMap bareRow = noticeCardTexts(*bare);
    EXPECT_EQ(bareRow["firstTag"], QString());
    EXPECT_EQ(bareRow["date"], QString());
}

namespace {

// The repository against the local panel, signed in as its demo account.
struct NoticeRepositoryFixture {
    NoticeRepositoryFixture() {
        f.cache().setBaseUrl(panel.url().toString());
        const auto token = runTask(f.container.get<UserRepository>()
                                       .login(QString::fromLatin1(DevPanel::kDemoEmail), QString::fromLatin1(DevPanel::kDemoPassword)));
        EXPECT_TRUE(token);
        if (token)
            f.auth().login(token->authData);
    }
    // The "current" of every notice request, in order ("" for none).
    QStringList pagesAsked() const {
        QStringList pages;
        for (const auto &hit : panel.requests())
            if (hit.path == "/api/v1/user/notice/fetch")
                pages << QUrlQuery(hit.url).queryItemValue(QStringLiteral("current"));
        return pages;
    }
    PanelFixture f;
    DevPanel panel;
    NoticeRepositoryImpl repository{f.api()};
};

// A list of `count` notices titled "N1", "N2", ... as the panel's JSON.
QByteArray numberedNotices(int count, const QByteArray &content = "<p>x</p>") {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 1; i <= count; ++i)
        list.push_back({{"id", i}, {"title", "N" + std::to_string(i)}, {"content", content.toStdString()}});
    return QByteArray::fromStdString(list.dump());
}

}  // namespace

TEST(NoticeRepositoryTest, ReadsThePanelsListAndMapsItsFailures) {
    NoticeRepositoryFixture fixture;
    DevPanel &panel = fixture.panel;
    NoticeRepositoryImpl &repository = fixture.repository;
    const auto demo = runTask(repository.selectAll());
    ASSERT_TRUE(demo) << demo.error().toString().toStdString();
    ASSERT_EQ(demo->size(), 8);  // two pages
    EXPECT_EQ(demo->first().imgUrl, panel.url(QString::fromLatin1(DevPanel::kNoticeImagePath)).toString());

    panel.options().notices = R"([{"title": "T1", "tags": ["a"]}, {"title": "T2"}])";
    const auto two = runTask(repository.selectAll());
    ASSERT_TRUE(two);
    EXPECT_EQ(two->value(1).title, QStringLiteral("T2"));  // the panel's order

    panel.options().notices = R"([{"title": 1}])";
    const auto wrong = runTask(repository.selectAll());
    ASSERT_FALSE(wrong);
    EXPECT_TRUE(wrong.error().isUnexpected());

    panel.options().failAll = true;
    const auto failed = runTask(repository.selectAll());
    ASSERT_FALSE(failed);
    ASSERT_TRUE(failed.error().as<UserExceptionError>());
    EXPECT_EQ(failed.error().as<UserExceptionError>()->message, QStringLiteral("Server error"));
}

// What the body may keep: no script, no local file, no attribute that escapes its quotes.
TEST(NoticeHtmlTest, KeepsOnlyInertMarkup) {
    struct Case {
        const char *html;
        std::vector<const char *> present;
        std::vector<const char *> absent;
    };
    const std::vector<Case> cases{
        {"<p>hi<script>alert(1)</script></p>", {"<p>hi</p>"}, {"script", "alert"}},
        {"<img src=\"file:///etc/passwd\"><img src=\"https://x.test/a.png\">", {"https://x.test/a.png"}, {"file:"}},
        {"<img src=\"qrc:/assets/images/logo.svg\"><img src=\"/etc/x.png\">", {}, {"qrc:", "/etc/x.png"}},
        {"<td style=\"background-image: url(file:///x)\">a</td><td style=\"color: red\">b</td>", {"color: red"}, {"url("}},
        {"<style>p { color: red }</style><style>@import url(file:///x);</style>", {"p { color: red }"}, {"@import"}},
        {"<a href='x\" onclick=\"y'>l</a>", {"href=\"x&quot; onclick=&quot;y\""}, {"onclick=\"y\""}},
        {"<iframe src=\"https://x\">in</iframe><object data=\"file:///x\"></object>", {}, {"iframe", "object", "in"}},
        {"<p onclick=\"x()\" class=\"c\">t</p>", {"<p class=\"c\">"}, {"onclick"}},
        {"a < b & c > d", {"a &lt; b & c &gt; d"}, {}},
        {"<div><p>open", {"<div><p>open</p></div>"}, {}},
        {"</b>stray<!-- <script>x</script> -->", {"stray"}, {"script", "</b>"}},
    };
    for (const Case &c : cases) {
        const QString out = joined(notice_html::details(QString::fromUtf8(c.html)));
        for (const char *text : c.present)
            EXPECT_TRUE(out.contains(QString::fromUtf8(text))) << c.html << " -> " << out.toStdString();
        for (const char *text : c.absent)
            EXPECT_FALSE(out.contains(QString::fromUtf8(text))) << c.html << " -> " << out.toStdString();
    }
}

TEST(NoticeHtmlTest, TablesStandAloneAndTheSecondTablesFirstCellIsBold) {
    const auto segments = notice_html::details(QStringLiteral(
        "<p>before</p><table class=\"second-table\"><tr><td>k</td><td>v</td></tr><tr><td>k2</td><td>v2</td></tr>"
        "<tr><td><table><tr><td>inner</td></tr></table></td></tr></table><p>after</p>"));
    ASSERT_EQ(segments.size(), 3);
    EXPECT_FALSE(segments[0].table);
    EXPECT_TRUE(segments[1].table);
    EXPECT_FALSE(segments[2].table);
    EXPECT_TRUE(segments[1].html.contains(QStringLiteral("inner")));
    EXPECT_EQ(segments[1].html.count(QStringLiteral("font-weight: 700")), 3);  // the first cell of each row
    EXPECT_TRUE(segments[2].html.contains(QStringLiteral("after")));
}

// An h5 outside tables is a piece of its own in a card's form, the elements around it closed
// before and opened again after; inside a table it stays in the table.
TEST(NoticeHtmlTest, HeadingsStandAloneInACardsFormOutsideTables) {
    const auto segments = notice_html::details(QStringLiteral(
        "<p>a</p><div class=\"x\"><h5>T <b>b</b> <a href=\"https://x/y\" onclick=\"z\">l</a><img src=\"https://x/i\"></h5>"
        "rest</div><table><tr><td><h5>in cell</h5></td></tr></table>"));
    ASSERT_EQ(segments.size(), 4);
    EXPECT_TRUE(segments[0].html.endsWith(QStringLiteral("<p>a</p><div class=\"x\"></div>")));
    EXPECT_EQ(segments[1], (notice_html::Segment{false, QStringLiteral("T <b>b</b> <a href=\"https://x/y\">l</a>"), true}));
    EXPECT_TRUE(segments[2].html.endsWith(QStringLiteral("<div class=\"x\">rest</div>")));
    EXPECT_TRUE(segments[3].table);
    EXPECT_TRUE(segments[3].html.contains(QStringLiteral("<h5>in cell</h5>")));

    // Where a heading ends without its closing tag, what it may not hold, and where it stays
    // inside the text: each piece as {heading, a text it holds}.
    const struct {
        const char *body;
        std::vector<std::pair<bool, QString>> pieces;
    } cases[] = {
        {"<h5>Title<p>Para</p><table><tr><td>x</td></tr></table><p>end</p>",
         {{true, "Title"}, {false, "<p>Para</p>"}, {false, "<td>x</td>"}, {false, "<p>end</p>"}}},
        {"<div><h5>Title</div><p>Para</p>", {{false, "<div></div>"}, {true, "Title"}, {false, "<p>Para</p>"}}},
        {"<h5>T<style>p{color:red}</style></h5>", {{true, "T"}}},
        {"<ol><li>a</li><li><h5>B</h5>b</li><li>c</li></ol>", {{false, "<li><h5>B</h5>b</li><li>c</li></ol>"}}},
        {"<p>a<h5></h5>b</p>", {{false, "<p>ab</p>"}}},
        {"<h5><a href=\"https://x/?a=1&amp;b='2'&quot;\">l</a></h5>", {{true, "<a href=\"https://x/?a=1&b=%272%27%22\">l</a>"}}},
        {"<b><h5><b>X</b>Y</h5></b>Z", {{false, "<b></b>"}, {true, "<b>X</b>Y"}, {false, "</b>Z"}}},
        {"<span><h5><span>X</span> Y</h5></span>Z", {{false, "<span></span>"}, {true, "X Y"}, {false, "</span>Z"}}},
        {"<p>a<h5>&nbsp;<b></b></h5>b</p>", {{false, "<p>ab</p>"}}},
        {"<h5><p>Title</p></h5>", {{true, "Title"}}},
    };
    for (const auto &c : cases) {
        const auto got = notice_html::details(QString::fromUtf8(c.body));
        ASSERT_EQ(got.size(), c.pieces.size()) << c.body;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_EQ(got[i].heading, c.pieces[i].first) << c.body << " piece " << i;
            EXPECT_TRUE(got[i].html.contains(c.pieces[i].second)) << c.body << " piece " << i << ": " << got[i].html.toStdString();
        }
    }

    // A long run of text without spaces is split into pieces between characters, never inside
    // a surrogate pair.
    const QString wide = QStringLiteral("<p>") + QString(notice_html::kPieceSize - 1, QChar(0x4E2D)) +
                         QString::fromUtf8("\xF0\x9F\x98\x80") + QString(10, QChar(0x4E2D)) + QStringLiteral("</p>");
    const auto split = notice_html::details(wide);
    ASSERT_GT(split.size(), 1);
    for (const auto &piece : split) {
        const QString &h = piece.html;
        for (qsizetype i = 0; i < h.size(); ++i) {
            const bool paired = h[i].isHighSurrogate() ? i + 1 < h.size() && h[i + 1].isLowSurrogate()
                                : h[i].isLowSurrogate() ? i > 0 && h[i - 1].isHighSurrogate()
                                                        : true;
            ASSERT_TRUE(paired) << "a lone surrogate at " << i;
        }
    }

    // A heading that never ends, or runs far past two lines, is cut and balanced.
    const auto endless = notice_html::details(QStringLiteral("<h5><b>") + QStringLiteral("word ").repeated(5000));
    ASSERT_EQ(endless.size(), 1);
    EXPECT_TRUE(endless[0].heading);
    EXPECT_LE(endless[0].html.size(), notice_html::kMaxExcerpt + 64);
    EXPECT_TRUE(endless[0].html.endsWith(QStringLiteral("</b>")));
}

// A card keeps links and emphasis on one flow of text; blocks become spaces.
TEST(NoticeHtmlTest, ExcerptKeepsLinksOnOneFlow) {
    EXPECT_EQ(notice_html::excerpt(QStringLiteral("<h1>Title</h1><p>hi <a href=\"https://x/y\" onclick=\"z\">x</a></p>"
                                                  "<table><tr><td>1</td><td>2</td></tr></table><img src=\"https://x/i\">")),
              QStringLiteral("Title hi <a href=\"https://x/y\">x</a> 1 2"));
}

// A huge or deeply nested body is cut, fast, and stays balanced.
TEST(NoticeHtmlTest, HugeAndDeepBodiesAreCutQuickly) {
    const QString huge = QStringLiteral("<p>") + QString(1024 * 1024, u'x') + QStringLiteral("</p>");
    const QString deep = QStringLiteral("<div>").repeated(10000) + QStringLiteral("deep") + QStringLiteral("</div>").repeated(10000);
    for (const QString &body : {huge, deep}) {
        QElapsedTimer timer;
        timer.start();
        const QString out = joined(notice_html::details(body));
        const QString excerpt = notice_html::excerpt(body);
        EXPECT_LT(timer.elapsed(), 50);
        EXPECT_LE(out.size(), notice_html::kMaxDetails * 3 / 2);  // with the style rules of each piece
        EXPECT_LE(excerpt.size(), notice_html::kMaxExcerpt + 64);
        EXPECT_EQ(out.count(QStringLiteral("<div>")), out.count(QStringLiteral("</div>")));
        EXPECT_LE(out.count(QStringLiteral("<div>")), notice_html::kMaxDepth);
    }
}

TEST(NoticeHtmlTest, OnlyWebAndMailLinksOpen) {
    const std::vector<std::pair<const char *, bool>> cases{
        {"https://127.0.0.1:8443/x", true},  {"http://example.test/a?b=c", true}, {"mailto:support@varcel.test", true},
        {"file:///etc/passwd", false},       {"javascript:alert(1)", false},      {"clash://install-config?url=x", false},
        {"clashmeta://install-config", false}, {"sing-box://import-remote-profile?url=x", false},
        {"varcel://import/x", false},         {"/etc/passwd", false},              {"http:///nohost", false},
        {"", false},
    };
    QList<QUrl> opened;
    const auto before = UriUtils::setLauncher([&](const QUrl &url) {
        opened << url;
        return true;
    });
    ScopedLogCapture logs;
    for (const auto &[link, openable] : cases) {
        opened.clear();
        logs->records.clear();
        EXPECT_EQ(NoticeHtml::openLink(QString::fromUtf8(link)), openable) << link;
        EXPECT_EQ(opened.size(), openable ? 1 : 0) << link;
        if (openable)
            EXPECT_EQ(opened.value(0), QUrl(QString::fromUtf8(link)));
        // Every tap on a link with an address is noted in the debug log, opened or not.
        const QStringList noted = logs->messages(QStringLiteral("NoticeHtml"));
        EXPECT_EQ(noted, *link ? QStringList{QStringLiteral("Opening %1...").arg(QString::fromUtf8(link))} : QStringList()) << link;
        if (*link)
            EXPECT_EQ(logs->records.front().level, LogLevel::Debug);
    }
    UriUtils::setLauncher(before);
}

// The panel answers five notices a page beside their "total": the pages that follow are read
// in turn, in the panel's order, until the total and never past the page bound; a page that
// fails fails the list.
TEST(NoticeRepositoryTest, ReadsEveryPageUpToTheTotalWithinTheBound) {
    NoticeRepositoryFixture fixture;
    fixture.panel.options().notices = numberedNotices(12);
    const auto twelve = runTask(fixture.repository.selectAll());
    ASSERT_TRUE(twelve) << twelve.error().toString().toStdString();
    QStringList titles;
    for (const auto &notice : *twelve)
        titles << notice.title.value_or(QString());
    EXPECT_EQ(titles.join(u','), QStringLiteral("N1,N2,N3,N4,N5,N6,N7,N8,N9,N10,N11,N12"));
    EXPECT_EQ(fixture.pagesAsked(), (QStringList{"", "2", "3"}));

    // Exactly five: one page is the whole list.
    fixture.panel.options().notices = numberedNotices(5);
    const qsizetype before = fixture.pagesAsked().size();
    ASSERT_EQ(runTask(fixture.repository.selectAll())->size(), 5);
    EXPECT_EQ(fixture.pagesAsked().size(), before + 1);

    fixture.panel.options().notices = numberedNotices(500);
    const auto bounded = runTask(fixture.repository.selectAll());
    ASSERT_TRUE(bounded);
    EXPECT_EQ(bounded->size(), NoticeRepository::kMaxPages * int(DevPanel::kNoticesPerPage));
    EXPECT_EQ(bounded->last().title, QStringLiteral("N100"));

    fixture.panel.options().notices = numberedNotices(12);
    fixture.panel.options().scripts.insert(QStringLiteral("/api/v1/user/notice/fetch"), [](const LocalHttpServer::Hit &hit) {
        return hit.query.contains("current=2") ? std::optional(DevPanel::Options::Scripted{500, R"({"message":"服务器错误"})"})
                                               : std::nullopt;
    });
    const auto failed = runTask(fixture.repository.selectAll());
    ASSERT_FALSE(failed);
    ASSERT_TRUE(failed.error().as<UserExceptionError>());
}

// A notice far larger than the reply's bound is cut where the reply is read: the list and
// every other notice arrive whole.
TEST(NoticeRepositoryTest, AnOversizedNoticeIsCutAndTheRestArriveWhole) {
    NoticeRepositoryFixture fixture;
    nlohmann::json list = nlohmann::json::array();
    list.push_back({{"title", "before"}, {"content", "<p>a</p>"}});
    // Larger than the whole reply may be, in characters of two and three bytes.
    std::string huge = "<p>";
    while (qint64(huge.size()) <= ApiProvider::kMaxReplyBytes + 1024)
        huge += "\xC3\xA9\xE4\xB8\xAD";
    list.push_back({{"title", "huge"}, {"content", huge + "</p>"}, {"tags", {"kept"}}});
    list.push_back({{"title", "after"}, {"content", "<p>b</p>"}});
    fixture.panel.options().notices = QByteArray::fromStdString(list.dump());
    const auto read = runTask(fixture.repository.selectAll());
    ASSERT_TRUE(read) << read.error().toString().toStdString();
    ASSERT_EQ(read->size(), 3);
    EXPECT_EQ(read->value(0).content, QStringLiteral("<p>a</p>"));
    EXPECT_EQ(read->value(2).content, QStringLiteral("<p>b</p>"));
    const QString cut = read->value(1).content.value_or(QString());
    EXPECT_GT(cut.toUtf8().size(), notice_html::kMaxInput - 8);
    EXPECT_LE(cut.toUtf8().size(), notice_html::kMaxInput + 3);  // the character across the bound is kept whole
    EXPECT_TRUE(QString(huge.c_str()).startsWith(cut.left(1000)));
    EXPECT_EQ(read->value(1).tags, QStringList{QStringLiteral("kept")});
}

// Texts are cut at the bound on a whole character, escape or surrogate pair, however the
// stream is split: what comes out is the same JSON with its long texts shortened.
TEST(JsonTextClipperTest, CutsLongTextsOnWholeCharactersHoweverTheStreamIsSplit) {
    struct Case {
        const char *json;
        const char *kept;  // the first text as it comes out
    };
    const Case cases[] = {
        {R"(["abcdefgh"])", "abcd"},
        {R"(["ab\u00e9cdef"])", "ab\\u00e9"},            // an escape is whole or left out
        {"[\"ab\xC3\xA9\xC3\xA9\"]", "ab\xC3\xA9"},
        {"[\"abc\xE4\xB8\xAD" "d\"]", "abc\xE4\xB8\xAD"},  // a character across the bound is kept whole
        {R"(["abc\ud83d\ude00xyz"])", "abc\\ud83d\\ude00"},  // a pair stays a pair
        {R"(["a\"b\\cdefg"])", "a\\\"b"},                   // an escaped quote does not end the text
        {R"({"long-key": "v", "k": ["abcdefgh", 12345678]})", "long"},
    };
    for (const Case &c : cases) {
        const QByteArray json(c.json);
        for (int step : {1, 2, 3, 1000}) {
            JsonTextClipper clipper(4);
            QByteArray out;
            for (qsizetype at = 0; at < json.size(); at += step)
                clipper.feed(QByteArrayView(json).sliced(at, qMin<qsizetype>(step, json.size() - at)), out);
            const nlohmann::json parsed = nlohmann::json::parse(out.toStdString(), nullptr, false);
            ASSERT_FALSE(parsed.is_discarded()) << c.json << " -> " << out.toStdString();
            EXPECT_TRUE(out.contains(QByteArray("\"") + c.kept + "\"")) << c.json << " step " << step << " -> " << out.toStdString();
            EXPECT_TRUE(clipper.clipped());
        }
    }
    JsonTextClipper loose(100);
    QByteArray same;
    loose.feed(R"({"a": ["x\u00e9", 1.5, null]})", same);
    EXPECT_EQ(same, QByteArray(R"({"a": ["x\u00e9", 1.5, null]})"));
    EXPECT_FALSE(loose.clipped());
}

// Only tables and pieces marked as holding pictures carry <img>: a Text never gets one to
// load itself. Declared sizes are scaled together to fit the decoding bound; a size that is
// not a plain number, and a picture's style, are dropped.
TEST(NoticeHtmlTest, PicturesGoOnlyToPiecesThatFetchThemWithinBounds) {
    const auto segments = notice_html::details(QStringLiteral(
        "<p>first</p><p>text <img src=\"https://x.test/a.png\" width=\"30000\" height=\"9000\" style=\"width: 30000px\"> more</p>"
        "<p><img src=\"file:///tmp/x.png\">local</p><img src=\"https://x.test/b.png\" width=\"50%\" height=\"20px\">"));
    bool sawPictures = false;
    for (const auto &segment : segments) {
        if (!segment.table && !segment.pictures)
            EXPECT_FALSE(segment.html.contains(QStringLiteral("<img"))) << segment.html.toStdString();
        sawPictures = sawPictures || segment.pictures;
    }
    EXPECT_TRUE(sawPictures);
    const QString all = joined(segments);
    EXPECT_TRUE(all.contains(QStringLiteral("<img width=\"1024\" height=\"307\" src=\"https://x.test/a.png\" />"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("<img height=\"20\" src=\"https://x.test/b.png\" />"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("file:")));
    EXPECT_FALSE(all.contains(QStringLiteral("30000")));

    // A short body with no picture is one plain piece; a heading and a card never keep one.
    EXPECT_FALSE(notice_html::details(QStringLiteral("<p>plain</p>")).value(0).pictures);
    EXPECT_FALSE(notice_html::excerpt(QStringLiteral("<p>a<img src=\"https://x.test/a.png\"></p>")).contains(QStringLiteral("img")));
}

// Style texts are read strictly: what reads is written again from its parts; anything else
// is left out whole, each problem placed by line and column.
TEST(NoticeHtmlTest, StyleTextsThatDoNotReadAreLeftOutWithTheirProblems) {
    const struct {
        const char *css;
        bool sheet;
        const char *kept;     // the text written again; empty when left out
        const char *problem;  // a problem it names
    } cases[] = {
        {"p { color: red }\n.a > b, td:first-child { font-weight: 700; color: rgb(1, 2, 3) }", true,
         "p { color: red } .a > b, td:first-child { font-weight: 700; color: rgb(1, 2, 3) }", ""},
        {"/* note */ h5 { color: #333; }", true, "h5 { color: #333 }", ""},
        {"p { color red }", true, "", "line 1, column 11: expected ':' after 'color'"},
        {"p {\n  color: red;\n  margin: 0\n", true, "", "line 4, column 1: expected '}' at the end"},
        {"@import url(x.css); p { color: red }", true, "", "line 1, column 1: '@import' rules are not read"},
        {"p { background: url(file:///x) }", true, "", "'url()' is not read"},
        {"p { color: \\72 ed }", true, "", "escapes are not read"},
        {"p { color: red } }", true, "", "unexpected '}'"},
        {"p { font-family: \"Noto", true, "", "a text without its closing quote"},
        {"p { color: red } /* open", true, "", "a comment without its end"},
        {"color: red; font-weight: bold", false, "color: red; font-weight: bold", ""},
        {"color: red; background-image: url(http://x/y.png)", false, "", "'url()' is not read"},
        {"color: ", false, "", "'color' has no value"},
    };
    for (const auto &c : cases) {
        const notice_css::Reading read = c.sheet ? notice_css::styleSheet(QString::fromUtf8(c.css))
                                                 : notice_css::declarations(QString::fromUtf8(c.css));
        EXPECT_EQ(read.css, QString::fromUtf8(c.kept)) << c.css;
        if (*c.problem)
            EXPECT_TRUE(read.problems.join(u'|').contains(QString::fromUtf8(c.problem))) << c.css << " -> " << read.problems.join(u'|').toStdString();
        else
            EXPECT_TRUE(read.problems.isEmpty()) << c.css << " -> " << read.problems.join(u'|').toStdString();
    }

    // Through the body: the style text that reads stays, the one that does not is left out
    // and its problems come back.
    QStringList problems;
    const QString out = joined(notice_html::details(
        QStringLiteral("<style>p { color: red }</style><style>p { color red }</style><p style=\"margin: 0; x\">a</p>"), &problems));
    EXPECT_TRUE(out.contains(QStringLiteral("<style>p { color: red }</style>"))) << out.toStdString();
    EXPECT_EQ(out.count(QStringLiteral("<style>")), 2);  // the page's own rules and the one that reads
    EXPECT_TRUE(out.contains(QStringLiteral("<p>a</p>"))) << out.toStdString();
    EXPECT_EQ(problems.size(), 2) << problems.join(u'|').toStdString();
}
