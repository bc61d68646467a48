/*
 * Checks a pair of optional bounds: its parsing from and writing to "min-max" text, the input it
 * refuses, and its equality, hash and text form.
 */
#include "core/model/optional_range.h"

#include <gtest/gtest.h>

TEST(OptionalRangeTest, ParseAndFormat) {
    struct Case {
        const char *text;
        bool allowEmpty;
        std::optional<qint64> min, max;
        const char *formatted;
    };
    // A single number sets only the minimum. "10-1" is kept as given, so the minimum may exceed
    // the maximum, and "+7" loses its sign when written back.
    const Case cases[] = {
        {"1-500", false, 1, 500, "1-500"}, {"5", false, 5, std::nullopt, "5"},
        {"", true, std::nullopt, std::nullopt, ""}, {"10-1", false, 10, 1, "10-1"},
        {"0-500", false, 0, 500, "0-500"}, {"+7", false, 7, std::nullopt, "7"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const OptionalRange r = OptionalRange::parse(QString::fromLatin1(c.text), c.allowEmpty);
        EXPECT_EQ(r.min(), c.min);
        EXPECT_EQ(r.max(), c.max);
        EXPECT_EQ(r.format().toStdString(), c.formatted);
    }
    // A lone maximum is written just like a lone minimum, so parsing "7" again would give a
    // minimum.
    EXPECT_EQ(OptionalRange(std::nullopt, 7).format(), QStringLiteral("7"));
}

TEST(OptionalRangeTest, ParseFailures) {
    try {
        OptionalRange::parse(QStringLiteral("1-2-3"));
        FAIL() << "no error";
    } catch (const FormatError &e) {
        EXPECT_STREQ(e.what(), "Invalid range: 1-2-3");
    }
    // Empty text fails here because allowEmpty is not passed. The last number is above the qint64
    // limit of 9223372036854775807.
    for (const char *text : {"", "-5", "a", "1-", " 5", "1.5", "99999999999999999999"}) {
        SCOPED_TRACE(text);
        EXPECT_THROW(OptionalRange::parse(QString::fromLatin1(text)), FormatError);
    }
}

TEST(OptionalRangeTest, ValueSemantics) {
    EXPECT_EQ(OptionalRange(1, 2), OptionalRange(1, 2));
    EXPECT_NE(OptionalRange(1, std::nullopt), OptionalRange(std::nullopt, 1));
    EXPECT_NE(qHash(OptionalRange(1, std::nullopt)), qHash(OptionalRange(std::nullopt, 1)));
    EXPECT_EQ(OptionalRange(1, std::nullopt).toString(), QStringLiteral("OptionalRange(min: 1, max: null)"));
}
