/*
 * Checks small helpers that share no state: port and address validation, byte sizes, intervals in
 * seconds, text direction, and the refusal to open an unusable address. Most tests run a table of
 * inputs against exact results, with the edge values next to ordinary ones.
 */
#include "core/utils/byte_formatter.h"
#include "core/utils/interval_converter.h"
#include "core/utils/text_direction.h"
#include "core/utils/uri_utils.h"
#include "core/utils/validators.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

TEST(Validators, IsPort) {
    for (const char *good : {"1", "80", "8080", "65535", "10000"})
        EXPECT_TRUE(isPort(QString::fromLatin1(good))) << good;
    // Being a number in range is not enough: "080" and "+80" both convert to 80 but are refused
    // for their form. "80\n" guards against a pattern ending in $, which can match before a final
    // line break.
    for (const char *bad : {"0", "65536", "080", "+80", "", " 80", "80 ", "80\n", "-1", "99999", "8o"})
        EXPECT_FALSE(isPort(QString::fromLatin1(bad))) << bad;
}

TEST(Validators, IsUrl) {
    struct Case {
        QString text;
        bool valid;
    };
    const Case cases[] = {
        {QStringLiteral("  HTTPS://Example.COM/Path?q=1  "), true},
        {QStringLiteral("example.com"), false},
        {QStringLiteral("//example.com"), true},
        {QStringLiteral("ftp://user:pw@files.example.org:21/x"), true},
        {QStringLiteral("http://localhost"), false},
        {QStringLiteral("http://192.168.1.1"), false},
        {QStringLiteral("http://10.0.0.1"), false},
        {QStringLiteral("http://172.20.0.1"), false},
        {QStringLiteral("http://203.0.113.5:8080"), true},
        {QStringLiteral("http://203.0.113.255"), false},
        {QStringLiteral("http://例子.测试"), true},
        {QStringLiteral("http://example.com/a b"), false},
        {QStringLiteral("ws://example.com"), false},
        {QStringLiteral("http://example.com."), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isUrl(c.text), c.valid) << c.text.toStdString();
}

TEST(Formatters, ByteSizesAndRates) {
    struct Case {
        double value;
        const char *size;
    };
    // Units step by 1024, with at most two decimals and no trailing zeros: 1234567 / 1048576 is
    // about 1.177 and gives 1.18MiB. 2^40 times 1024 four times is 2^80, one YiB; beyond that the
    // number grows because no larger unit follows.
    const Case cases[] = {{0, "0B"},          {1023, "1023B"},       {1024, "1KiB"},       {1536, "1.5KiB"},
                          {1048576, "1MiB"},  {1234567, "1.18MiB"},  {1073741824, "1GiB"}, {0.5, "0.5B"},
                          {1099511627776.0 * 1024 * 1024 * 1024 * 1024, "1YiB"},
                          {1099511627776.0 * 1024 * 1024 * 1024 * 1024 * 2048, "2048YiB"}};
    for (const auto &c : cases)
        EXPECT_EQ(ByteFormatter::size(c.value).toStdString(), c.size) << c.value;
    EXPECT_EQ(ByteFormatter::speed(2048), QStringLiteral("2KiB/s"));
    EXPECT_EQ(ByteFormatter::speed(0), QStringLiteral("0B/s"));
}

TEST(Formatters, IntervalInWholeSeconds) {
    using namespace std::chrono;
    // Cut to whole seconds: 600.9 s gives 600, and 999 ms gives 0.
    EXPECT_EQ(IntervalInSecondsConverter::toSeconds(microseconds(600'900'000)), 600);
    EXPECT_EQ(IntervalInSecondsConverter::toSeconds(milliseconds(999)), 0);
    EXPECT_EQ(IntervalInSecondsConverter::fromSeconds(90), seconds(90));
}

// The share of right-to-left words decides, not the first word: the fourth text starts with Hebrew
// but is left-to-right, with 1 word of 4. Numbers and punctuation are left out of the count.
TEST(Formatters, TextDirection) {
    EXPECT_EQ(textDirection(QStringLiteral("hello world")), Qt::LeftToRight);
    EXPECT_EQ(textDirection(QStringLiteral("שלום עולם")), Qt::RightToLeft);
    EXPECT_EQ(textDirection(QStringLiteral("مرحبا بالعالم hello")), Qt::RightToLeft);       // 2 of 3
    EXPECT_EQ(textDirection(QStringLiteral("שלום one two three")), Qt::LeftToRight);         // 1 of 4
    EXPECT_EQ(textDirection(QStringLiteral("123 (שלום) !!")), Qt::RightToLeft);             // only strong words count
    EXPECT_EQ(inputTextDirection(QString()), std::nullopt);
    EXPECT_EQ(inputTextDirection(QStringLiteral("abc")), Qt::LeftToRight);
}

TEST(UriUtilsTest, AnAddressThePlatformCannotOpenIsRefusedAndLoggedWithoutItsQuery) {
    // Has to exist before the calls below, so that their messages are captured.
    ScopedLogCapture logs;
    // Neither address has a scheme, so both are refused and the test opens nothing on the machine.
    EXPECT_FALSE(UriUtils::tryLaunch(QUrl(QStringLiteral("no scheme here")), UriUtils::webSchemes()));
    EXPECT_FALSE(UriUtils::tryLaunch(QUrl(QStringLiteral("pay.example.com/order?token=s3cret#x")), UriUtils::webSchemes()));
    // The whole list is compared, so an unexpected additional message fails too. Query and
    // fragment must be gone from both lines, the attempt and the refusal.
    EXPECT_EQ(logs->messages(QStringLiteral("UriUtils")),
              (QStringList{QStringLiteral("launching [no scheme here]"), QStringLiteral("can't launch [no scheme here]"),
                           QStringLiteral("launching [pay.example.com/order]"),
                           QStringLiteral("can't launch [pay.example.com/order]")}));
}
