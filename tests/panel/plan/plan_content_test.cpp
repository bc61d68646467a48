// What the plan screens make of a plan's content: sanitised feature lines and the plain lines
// of HTML or Markdown, bounded whatever the panel sends.

#include "panel/plan/plan_content_text.h"
#include "panel/utils/panel_format.h"

#include "support/thread_clock.h"

#include <algorithm>
#include <gtest/gtest.h>

// Expected strings are compared whole, so spacing counts: a removed picture or block leaves a
// space between its neighbours ("a<img>b" gives "a b"), and that space goes at the ends of the
// line but stays after a kept tag, as in "<a ...> go</a>".
TEST(PlanContent, FeatureLinesKeepEmphasisAndLinksAndNeverAPicture) {
    struct Case {
        const char *what;
        QString line;
        QString shown;
    };
    const std::vector<Case> cases{
        {"emphasis", "<b>Fast</b> servers", "<b>Fast</b> servers"},
        {"remote picture", "<img src=\"http://127.0.0.1:9/p.png\" width=\"30000\">Big", "Big"},
        {"file picture", "a<img src='file:///etc/hosts'>b", "a b"},
        {"picture in a link", "<a href=\"https://x.test/\"><img src=\"https://x.test/p.png\">go</a>", "<a href=\"https://x.test/\"> go</a>"},
        {"script and style", "<script>alert(1)</script><style>b{}</style>ok", "ok"},
        {"blocks become spaces", "<p>one</p><p>two</p>", "one two"},
        {"bidi controls", "\u202Egnol\u202C line \u2067x\u2069", "gnol line x"},
        {"markup as text", "1 < 2 & more", "1 &lt; 2 & more"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plan_content::featureLine(c.line), c.shown) << c.what;
}

// A huge or deeply nested line costs about what a short one does and shows a bounded text.
TEST(PlanContent, HugeAndDeepFeatureLinesAreBounded) {
    // 1048576 / 18 is 58254 repeats, about a million characters with plenty of spaces and no tags.
    const QString words = QStringLiteral("lorem ipsum dolor ").repeated(1024 * 1024 / 18);
    // 30000 characters of opening tags come before the first letter, so the text starts far beyond
    // the 3072 characters the result may have.
    const QString deep = QStringLiteral("<b>").repeated(10000) + QStringLiteral("x").repeated(1024 * 1024) +
                         QStringLiteral("</b>").repeated(10000);
    // One word with no space or tag in it, so the bound has to hold where there is no natural
    // place to cut.
    const QString wide = QStringLiteral("w").repeated(64 * 1024);
    for (const QString &line : {words, deep, wide}) {
        // Each line is timed by itself, so a slow one can't hide behind two quick ones.
        const double began = threadWorkMs();
        const QString shown = plan_content::featureLine(line);
        EXPECT_LT(threadWorkMs() - began, 20) << line.size();
        // The size counts the markup too: 48 pairs of b tags would take 336 of the 3072
        // characters.
        EXPECT_LE(shown.size(), 3 * 1024);
        EXPECT_FALSE(shown.isEmpty());
        EXPECT_LE(shown.count(QStringLiteral("<b>")), 48);
    }
}

TEST(PlanContent, HtmlAndMarkdownBecomePlainLines) {
    struct Case {
        const char *what;
        QString content;
        QStringList lines;
    };
    // The lists must match exactly, so a line holding only a picture, a rule or a script must
    // leave no empty entry. Entities are decoded here because the result is plain text: "&amp;"
    // becomes "&", and 8364 is U+20AC in hex.
    const std::vector<Case> cases{
        {"html", "<h3>Pro</h3><ul><li><b>500</b> GB</li><li>Five&nbsp;devices &amp; more</li></ul><p>Line<br>break</p>",
         {"Pro", "500 GB", "Five devices & more", "Line", "break"}},
        {"html hides scripts, styles and pictures",
         "<style>p{color:red}</style><p>Shown<img src=\"http://127.0.0.1:9/p.png\"></p><script>x()</script><!-- note -->",
         {"Shown"}},
        {"markdown",
         "# Pro plan\n\n- **500 GB** a month\n* [Support](https://x.test) all day\n1. `Fast` lines\n> quoted\n---\n![logo](https://x.test/l.png)\n",
         {"Pro plan", "500 GB a month", "Support all day", "Fast lines", "quoted"}},
        {"markdown keeps words with underscores", "snake_case and *stars*", {"snake_case and stars"}},
        {"bidi controls", "\u202Ereversed\u202C text", {"reversed text"}},
        {"numeric entities", "<p>&#8364;5 &#x4E2D;</p>", {"\u20AC5 \u4E2D"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plan_content::plainLines(c.content), c.lines) << c.what;
}

TEST(PlanContent, PlainLinesAreBoundedAndLinearOnHostileInput) {
    const QStringList many = plan_content::plainLines(QStringLiteral("line\n").repeated(10000));
    EXPECT_EQ(many.size(), plan_content::kMaxLines);
    const QStringList longOne = plan_content::plainLines(QStringLiteral("x").repeated(10000));
    // Stops the test here on any other count, since the next lines index the first entry.
    ASSERT_EQ(longOne.size(), 1);
    EXPECT_EQ(longOne[0].size(), plan_content::kMaxPlainLine);
    // The ellipsis is counted in the limit, so at most kMaxPlainLine - 1 characters of the text
    // remain.
    EXPECT_TRUE(longOne[0].endsWith(QStringLiteral("\u2026")));
    // Inputs that make a careless pattern backtrack over the whole text at every position.
    for (const QString &hostile : {QStringLiteral("<a").repeated(40000), QStringLiteral("[a](").repeated(20000),
                                   QStringLiteral("![").repeated(40000), QStringLiteral("*a ").repeated(30000),
                                   QStringLiteral("<!--").repeated(20000), QStringLiteral("&#1").repeated(30000)}) {
        // The inputs are 80000 to 90000 characters long. Rescanning the rest from every position
        // would take over three billion steps for 80000, far beyond 50 ms, while a linear pass
        // fits easily.
        const double began = threadWorkMs();
        const QStringList lines = plan_content::plainLines(hostile);
        EXPECT_LT(threadWorkMs() - began, 50) << hostile.left(8).toStdString();
        for (const QString &line : lines)
            EXPECT_LE(line.size(), plan_content::kMaxPlainLine);
    }
}

TEST(PlanContent, DisplayLinesByTheShapeOfTheContent) {
    const auto lines = [](const QString &content) {
        // As the repository reads it: feature lines only from a list of feature-line objects.
        std::optional<QList<PlanContentEntity>> list;
        const nlohmann::json parsed = panel_format::isJson(content);
        // The empty check is needed because all_of is true for an empty range: "[]" and "{}" would
        // otherwise count as feature lists. A JSON text or number iterates as one element that is
        // no object, so it gives no list either.
        if (!parsed.empty() && std::all_of(parsed.begin(), parsed.end(), [](const auto &l) { return l.is_object(); })) {
            // Set even before the first append, as displayLines takes an absent list and a present
            // one as different cases.
            list.emplace();
            for (const auto &line : parsed)
                list->append(PlanContentEntity::fromJson(line));
        }
        return plan_content::displayLines(content, list);
    };
    // An entry without a feature keeps its place as an empty line instead of being dropped.
    EXPECT_EQ(lines(QStringLiteral(R"([{"feature":"<b>A</b>\u202E","support":true},{"support":false}])")),
              (QStringList{"<b>A</b>", ""}));
    // Without a list the lines come from the content as plain text, then are escaped for display,
    // so "&" turns into "&amp;" here though featureLine leaves a bare one alone.
    EXPECT_EQ(lines(QStringLiteral("<p>A & B</p><p>1 < 2</p>")), (QStringList{"A &amp; B", "1 &lt; 2"}));
    EXPECT_EQ(lines(QStringLiteral("[Telegram](https://t.test)")), QStringList{"Telegram"});
    // Content that is JSON but no feature list shows nothing, rather than its own source as text.
    for (const char *nothing : {"", "  ", "[]", "{}", "[1,2]", "\"text\"", "null"})
        EXPECT_TRUE(lines(QString::fromLatin1(nothing)).isEmpty()) << nothing;
    EXPECT_TRUE(plan_content::displayLines(std::nullopt, std::nullopt).isEmpty());
    // A hundred default entries, all without text, still count towards the limit, and the list is
    // enough without any content.
    QList<PlanContentEntity> hundred(100);
    EXPECT_EQ(plan_content::displayLines(std::nullopt, hundred).size(), plan_content::kMaxLines);
}
