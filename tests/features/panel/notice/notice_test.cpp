// The panel's notices: the record, the repository against the local panel over real HTTP,
// and the pass that makes a notice body safe to show.

#include "core/utils/uri_utils.h"
#include "features/panel/notice/notice_html.h"
#include "features/panel/notice/notice_list_notifier.h"
#include "features/panel/notice/notice_repository.h"
#include "features/panel/notice/user_notice_entity.h"
#include "features/panel/panel_fixture.h"
#include "features/panel/user/user_repository.h"
#include "support/dev_panel.h"

#include "core/router/app_routes.h"

#include <QElapsedTimer>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The first notice of a one-element list, read from its JSON.
std::optional<UserNoticeEntity> readOne(const char *json) {
    try {
        // The parser takes a whole list, so the object is wrapped in brackets: {"id": 1} becomes
        // [{"id": 1}].
        return userNoticeFromJson(nlohmann::json::parse(std::string("[") + json + "]")).value(0);
    } catch (const FormatError &) {
        // Only a refusal by the parser becomes an empty result. A slip in the JSON text itself
        // throws another exception type, which passes through and fails the test, so a typing
        // error in a case cannot pass for a refused record.
        return std::nullopt;
    }
}

// Puts the pieces back into one text for tests that care about the markup kept and not about where
// it was cut.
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
    // Stops here on a refused record, because the lines below dereference the optional.
    ASSERT_TRUE(full);
    // Fractions are cut off, not rounded and not refused: 7.9 gives 7, and 1700000000.5 below
    // gives 1700000000.
    EXPECT_EQ(full->id, 7);
    EXPECT_EQ(full->createdAt, 1700000000);
    EXPECT_EQ(full->tags, (QStringList{"a", "b"}));
    EXPECT_EQ(full->imgUrl, QStringLiteral("https://x/i.png"));
    EXPECT_FALSE(full->updatedAt);
    // The record goes through text and back, so a field that toJson leaves out or writes as
    // another kind shows up as a difference. The absent updatedAt has to survive this trip too.
    EXPECT_EQ(UserNoticeEntity::fromJson(nlohmann::json::parse(full->toJson().dump())), *full);

    // Nothing is converted between kinds: one number among the tags refuses the record, and a date
    // written as a string is not read as a number.
    for (const char *bad : {R"({"tags": ["a", 1]})", R"({"title": 5})", R"({"created_at": "1700000000"})",
                            R"({"tags": "a"})"})
        EXPECT_FALSE(readOne(bad)) << bad;
    // The two outer shapes that are refused: a list whose element is no object, and an object
    // where the list should be.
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
    // Reading the location back with the route's own parser proves that the query is encoded
    // without loss. The body "<p>hi</p>" holds characters that would otherwise not come through a
    // query unchanged.
    const auto back = NoticeDetailPageRoute::fromLocation(location);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->noticeTitle, QStringLiteral("T1"));
    EXPECT_EQ(back->noticeContent, QStringLiteral("<p>hi</p>"));
    EXPECT_EQ(back->publishDate, 1700000000);

    // A null title is accepted like a missing one, and an empty tag list must give an empty first
    // tag instead of reading past its end.
    const auto bare = readOne(R"({"title": null, "tags": []})");
    ASSERT_TRUE(bare);
    const QVariantMap bareRow = noticeCardTexts(*bare);
    EXPECT_EQ(bareRow["firstTag"], QString());
    EXPECT_EQ(bareRow["date"], QString());
}

TEST(NoticeRepositoryTest, ReadsThePanelsListAndMapsItsFailures) {
    PanelFixture f;
    DevPanel panel;
    // The address has to be set before the first request, since the sign-in below already goes to
    // the local panel.
    f.cache().setBaseUrl(panel.url().toString());
    const auto token = runTask(f.container.get<UserRepository>()
                                   .login(QString::fromLatin1(DevPanel::kDemoEmail), QString::fromLatin1(DevPanel::kDemoPassword)));
    ASSERT_TRUE(token);
    // Hands the token to the app's sign-in state before the list is asked for, so the requests
    // below are made as a signed-in user.
    f.auth().login(token->authData);

    NoticeRepositoryImpl repository(f.api());
    // No notices are set in the panel's options yet, so this reads its built-in three.
    const auto demo = runTask(repository.selectAll());
    ASSERT_TRUE(demo) << demo.error().toString().toStdString();
    ASSERT_EQ(demo->size(), 3);
    EXPECT_EQ(demo->first().imgUrl, panel.url(QString::fromLatin1(DevPanel::kNoticeImagePath)).toString());

    // The options are changed while the panel runs. The same repository object must show the new
    // list on its next call, so a result kept from the first call would fail here.
    panel.options().notices = R"([{"title": "T1", "tags": ["a"]}, {"title": "T2"}])";
    const auto two = runTask(repository.selectAll());
    ASSERT_TRUE(two);
    EXPECT_EQ(two->value(1).title, QStringLiteral("T2"));  // the panel's order

    // One title of the wrong kind fails the whole call. The list is not returned with the bad
    // notice left out.
    panel.options().notices = R"([{"title": 1}])";
    const auto wrong = runTask(repository.selectAll());
    ASSERT_FALSE(wrong);
    EXPECT_TRUE(wrong.error().isUnexpected());

    // From here the panel refuses every request, which must come back as another kind of failure
    // than unreadable data: one that carries the panel's own message for the user.
    panel.options().failAll = true;
    const auto failed = runTask(repository.selectAll());
    ASSERT_FALSE(failed);
    // An assertion and not an expectation, because the next line follows the pointer, which is
    // null for any other kind of failure.
    ASSERT_TRUE(failed.error().as<UserExceptionError>());
    EXPECT_EQ(failed.error().as<UserExceptionError>()->message, QStringLiteral("Server error"));
}

// What the body may keep: no script, no local file, no attribute that escapes its quotes.
TEST(NoticeHtmlTest, KeepsOnlyInertMarkup) {
    // Texts are looked for inside the output instead of comparing it whole, since a piece may also
    // carry style rules. An absent text must not occur anywhere: the "in" of the iframe row
    // forbids those two letters in that row's whole output.
    struct Case {
        const char *html;
        std::vector<const char *> present;
        std::vector<const char *> absent;
    };
    // In the link row the value is x" onclick="y, held by single quotes. The output uses double
    // quotes, so the inner ones must become &quot; or the value would end early and onclick would
    // turn into a real attribute. In the style rows a url( or @import loses its own declaration or
    // sheet, while the plain colour beside it stays.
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
    // The pieces are the text before, the outer table and the text after. The nested table makes
    // no fourth piece but stays inside the outer one.
    ASSERT_EQ(segments.size(), 3);
    EXPECT_FALSE(segments[0].table);
    EXPECT_TRUE(segments[1].table);
    EXPECT_FALSE(segments[2].table);
    EXPECT_TRUE(segments[1].html.contains(QStringLiteral("inner")));
    // The outer table has three rows, k, k2 and the one holding the nested table, which gives 3.
    // The count is exact, so a bold first cell in the nested table would make it 4 and fail.
    EXPECT_EQ(segments[1].html.count(QStringLiteral("font-weight: 700")), 3);  // the first cell of each row
    EXPECT_TRUE(segments[2].html.contains(QStringLiteral("after")));
}

// An h5 outside tables is a piece of its own in a card's form, the elements around it closed
// before and opened again after; inside a table it stays in the table.
TEST(NoticeHtmlTest, HeadingsStandAloneInACardsFormOutsideTables) {
    const auto segments = notice_html::details(QStringLiteral(
        "<p>a</p><div class=\"x\"><h5>T <b>b</b> <a href=\"https://x/y\" onclick=\"z\">l</a><img src=\"https://x/i\"></h5>"
        "rest</div><table><tr><td><h5>in cell</h5></td></tr></table>"));
    // Four pieces: the text up to the heading, the heading, the rest of the div, and the table
    // with its own h5.
    ASSERT_EQ(segments.size(), 4);
    // Only the end is compared, as style rules may come first. The div is closed here although its
    // text goes on, so that this piece is balanced by itself.
    EXPECT_TRUE(segments[0].html.endsWith(QStringLiteral("<p>a</p><div class=\"x\"></div>")));
    // A heading is compared whole: it has no style rules and no h5 tag, keeps the emphasis and the
    // link's address, and drops the image and the onclick.
    EXPECT_EQ(segments[1], (notice_html::Segment{false, QStringLiteral("T <b>b</b> <a href=\"https://x/y\">l</a>"), true}));
    EXPECT_TRUE(segments[2].html.endsWith(QStringLiteral("<div class=\"x\">rest</div>")));
    EXPECT_TRUE(segments[3].table);
    EXPECT_TRUE(segments[3].html.contains(QStringLiteral("<h5>in cell</h5>")));

    // Where a heading ends without its closing tag, what it may not hold, and where it stays
    // inside the text: each piece as {heading, a text it holds}.
    const struct {
        const char *body;
        // Two rows to trace: in <b><h5><b>X</b>Y</h5></b>Z the outer b is closed as <b></b>, the
        // heading keeps its own b, and the outer one is opened again before its </b>Z. In
        // <p>a<h5></h5>b</p> the heading has no text, so it makes no piece and does not split the
        // paragraph, leaving <p>ab</p>. A heading of only a blank and an empty b counts as having
        // no text too.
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
        // The sizes must agree before the loop, which indexes both lists with the same number.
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
            // A high half needs a low one right after it and a low half a high one right before
            // it. At either end of a piece the partner is missing, so the bounds checks count such
            // a half as lone.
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
    // The limit applies to the cut text, and the 64 leaves room for what is added after it, such
    // as closing tags.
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
    // One body is a single run of 1048576 characters with no space to cut at, the other has 10000
    // open elements around four letters. They strain the size limit and the depth limit
    // separately.
    const QString huge = QStringLiteral("<p>") + QString(1024 * 1024, u'x') + QStringLiteral("</p>");
    const QString deep = QStringLiteral("<div>").repeated(10000) + QStringLiteral("deep") + QStringLiteral("</div>").repeated(10000);
    for (const QString &body : {huge, deep}) {
        QElapsedTimer timer;
        timer.start();
        const QString out = joined(notice_html::details(body));
        const QString excerpt = notice_html::excerpt(body);
        // The 50 milliseconds cover both passes over one body, the details and the excerpt. Work
        // that grows with the square of the length or depth would not fit.
        EXPECT_LT(timer.elapsed(), 50);
        EXPECT_LE(out.size(), notice_html::kMaxDetails * 3 / 2);  // with the style rules of each piece
        EXPECT_LE(excerpt.size(), notice_html::kMaxExcerpt + 64);
        // Equal counts show that elements past the depth limit lose both tags, not only the
        // opening one.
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
    // Replaces the launcher so that no browser starts, and keeps the previous one. Returning true
    // reports a successful opening, so a false from openLink can only come from its own check.
    const auto before = UriUtils::setLauncher([&](const QUrl &url) {
        opened << url;
        return true;
    });
    for (const auto &[link, openable] : cases) {
        opened.clear();
        EXPECT_EQ(NoticeHtml::openLink(QString::fromUtf8(link)), openable) << link;
        // The launcher must not even be called for a refused link; the returned false alone would
        // not show that.
        EXPECT_EQ(opened.size(), openable ? 1 : 0) << link;
        if (openable)
            EXPECT_EQ(opened.value(0), QUrl(QString::fromUtf8(link)));
    }
    // The replacement holds a reference to the local list, so it must be taken out before this
    // test returns. The loop uses expectations, not assertions, so a failed case cannot skip this
    // line.
    UriUtils::setLauncher(before);
}
