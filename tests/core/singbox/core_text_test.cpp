/*
 * Checks that text coming from the core is bounded before it reaches an error or a status. Some
 * cases call `coreTextExcerpt` directly; the others go through `readStatus`, which runs a raw
 * message through the generic JSON reader with `SingboxStatus::fromEvent`. Length is cut at a
 * character boundary with a note of the bytes dropped, while nesting over the limit is refused
 * outright.
 */
#include "core/singbox/ffi/core_text.h"
#include "core/singbox/model/singbox_status.h"

#include <gtest/gtest.h>

namespace {
constexpr qsizetype kMiB = 1024 * 1024;

// Valid JSON at any positive depth: `nested(2)` is `[[]]`, so only the depth check or the status
// reader can object to it.
QByteArray nested(int depth) { return QByteArray(depth, '[') + QByteArray(depth, ']'); }

Result<SingboxStatus, QString> readStatus(const QByteArray &message) {
    return readJsonMessage<SingboxStatus>(message, &SingboxStatus::fromEvent);
}
}  // namespace

TEST(CoreTextTest, LongTextsAreCutBeforeACharacterAndSayHowMuchWasCut) {
    const QByteArray euro = "\xe2\x82\xac";  // three bytes
    const struct {
        const char *label;
        QByteArray text;
        QString excerpt;
    } cases[] = {
        {"empty", "", ""},
        {"at the limit", QByteArray(kCoreTextLimit, 'a'), QString(kCoreTextLimit, u'a')},
        {"one byte over", QByteArray(kCoreTextLimit + 1, 'a'), QString(kCoreTextLimit, u'a') + "… [cut 1 bytes]"},
        {"a character across the limit", QByteArray(kCoreTextLimit - 1, 'a') + euro + "b",
         QString(kCoreTextLimit - 1, u'a') + "… [cut 4 bytes]"},
        {"a character ending at the limit", QByteArray(kCoreTextLimit - 3, 'a') + euro + "b",
         QString(kCoreTextLimit - 3, u'a') + QString::fromUtf8(euro) + "… [cut 1 bytes]"},
        {"not UTF-8", "a\xff", QStringLiteral("a\ufffd")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(coreTextExcerpt(c.text), c.excerpt);
    }
    const QString huge = coreTextExcerpt(QByteArray(16 * kMiB, 'x'));
    // The 32 spare characters leave room for the cut note.
    EXPECT_LT(huge.size(), kCoreTextLimit + 32);
    EXPECT_TRUE(huge.endsWith(QStringLiteral("… [cut %1 bytes]").arg(16 * kMiB - kCoreTextLimit)));
}

// Rendering a value recurses once per level: a message nested 100,000 deep used to overflow
// the stack while its "unexpected status" text was written.
TEST(CoreTextTest, MessagesNestedTooDeepAreRefusedBeforeTheyAreRead) {
    // Exactly the limit still passes the depth check. It fails later, in the status reader, which
    // shows the boundary is inclusive.
    const auto deepest = readStatus(nested(kCoreMessageDepthLimit));
    ASSERT_FALSE(deepest);
    EXPECT_TRUE(deepest.error().startsWith(QStringLiteral("unexpected status [[[")));
    for (int depth : {kCoreMessageDepthLimit + 1, 100'000}) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(readStatus(nested(depth)).error(), QStringLiteral("nested deeper than 64 levels"));
        // The object adds a level of its own around the arrays, and depth inside a field counts as
        // well.
        EXPECT_EQ(readStatus("{\"status\":" + nested(depth) + "}").error(),
                  QStringLiteral("nested deeper than 64 levels"));
    }
    EXPECT_EQ(readStatus(R"({"status":"Started"})").value(), SingboxStatus::started());
}

// The parser's and the reader's texts quote the message, and a stop carries the core's own
// text: a long one is cut.
TEST(CoreTextTest, CoreTextsInStatusesAndErrorsAreCut) {
    const QByteArray huge(kMiB, 'a');
    // The first message is complete JSON with an unknown status, so the reader refuses it; the
    // second lacks its closing quote and brace, so the parser does.
    for (const QByteArray &message : {"{\"status\":\"" + huge + "\"}", "{\"status\":\"" + huge}) {
        const auto read = readStatus(message);
        ASSERT_FALSE(read);
        EXPECT_LT(read.error().size(), kCoreTextLimit + 32);
        EXPECT_TRUE(read.error().contains(QStringLiteral("… [cut "))) << read.error().left(80).toStdString();
    }
    const auto stopped = readStatus(R"({"status":"Stopped","alert":"StartService","message":")" + huge + "\"}");
    ASSERT_TRUE(stopped);
    EXPECT_EQ(stopped->message(), QString(kCoreTextLimit, u'a') + QStringLiteral("… [cut %1 bytes]").arg(kMiB - kCoreTextLimit));
}
