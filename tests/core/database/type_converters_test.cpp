#include "core/database/instants.h"
#include "core/database/type_converters.h"

#include <QDateTime>
#include <algorithm>
#include <gtest/gtest.h>
#include <limits>

using namespace std::chrono_literals;

namespace {

TEST(DateTimeConverterTest, WritesUtcWithMillisecondsSoThatTextOrderIsTimeOrder) {
    EXPECT_EQ(*DateTimeConverter::toSql(atOffset(2024, 5, 1, 10, 0, 8 * 60)), "2024-05-01T02:00:00.000Z");
    EXPECT_EQ(*DateTimeConverter::toSql(utc(2024, 5, 1, 2, 0, 0, 7)), "2024-05-01T02:00:00.007Z");
    EXPECT_EQ(*DateTimeConverter::toSql(QDateTime::fromMSecsSinceEpoch(0)), "1970-01-01T00:00:00.000Z");

    // Wall-clock order differs from time order here; the stored texts follow time.
    QList<QDateTime> instants = {
        atOffset(2024, 5, 1, 10, 0, 8 * 60),    // 02:00Z
        utc(2024, 5, 1, 3, 0),                  // 03:00Z
        atOffset(2024, 5, 1, 1, 0, -5 * 60),    // 06:00Z
        utc(2024, 5, 1, 2, 0, 0, 1),            // 02:00:00.001Z
        atOffset(2024, 4, 30, 23, 30, -3 * 60), // 02:30Z
        utc(9999, 12, 31, 23, 59, 59, 999),
        utc(1, 1, 1, 0, 0),
    };
    QList<QString> texts;
    for (const auto &i : instants)
        texts << *DateTimeConverter::toSql(i);
    std::sort(instants.begin(), instants.end());
    std::sort(texts.begin(), texts.end());
    for (int i = 0; i < instants.size(); ++i)
        EXPECT_EQ(*DateTimeConverter::fromSql(texts[i]), instants[i]) << texts[i].toStdString();

    EXPECT_FALSE(DateTimeConverter::toSql(QDateTime()));
    EXPECT_FALSE(DateTimeConverter::toSql(utc(10000, 1, 1, 0, 0)));  // five digits would not order
}

TEST(DateTimeConverterTest, ReadsOffsetsAsLocalTimeAndTextsWithoutOffsetAsUtc) {
    const QDateTime twoUtc = utc(2024, 5, 1, 2, 0);
    struct Case {
        QString text;
        QDateTime instant;
        Qt::TimeSpec spec;
    };
    const QList<Case> cases = {
        {"2024-05-01T10:00:00.000 +08:00", twoUtc, Qt::LocalTime},  // as older versions wrote them
        {"2024-05-01T10:00:00.000+08:00", twoUtc, Qt::LocalTime},
        {"2024-05-01T10:00:00.000 +0800", twoUtc, Qt::LocalTime},
        {"2024-05-01T10:00:00.000+08", twoUtc, Qt::LocalTime},
        {"2024-04-30T20:30:00.000 -05:30", twoUtc, Qt::LocalTime},
        {"2024-05-01T02:00:00.000Z", twoUtc, Qt::UTC},
        {"2024-05-01T02:00:00.000", twoUtc, Qt::UTC},
        {"2024-05-01 02:00:00", twoUtc, Qt::UTC},
        {"2024-05-01T02:00:00.123456Z", utc(2024, 5, 1, 2, 0, 0, 123), Qt::UTC},  // microseconds dropped
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto read = DateTimeConverter::fromSql(c.text);
        ASSERT_TRUE(read) << read.error().toStdString();
        EXPECT_EQ(read->toMSecsSinceEpoch(), c.instant.toMSecsSinceEpoch());
        EXPECT_EQ(read->timeSpec(), c.spec);
    }
    for (const QString bad : {"", "yesterday", "2024-13-01T00:00:00Z", "2024-05-01T25:00:00Z", "2024-05-01T02:00:00 CET",
                              "1714528800"})
        EXPECT_FALSE(DateTimeConverter::fromSql(bad)) << bad.toStdString();
}

TEST(DurationTypeConverterTest, StoresWholeSecondsAndKeepsNull) {
    EXPECT_EQ(DurationTypeConverter::toSql(3600500ms), 3600);
    EXPECT_EQ(DurationTypeConverter::toSql(std::nullopt), std::nullopt);
    EXPECT_EQ(*DurationTypeConverter::fromSql(3600), std::optional<std::chrono::microseconds>(1h));
    EXPECT_EQ(*DurationTypeConverter::fromSql(std::nullopt), std::nullopt);
    EXPECT_FALSE(DurationTypeConverter::fromSql(std::numeric_limits<qint64>::max()));
}

}  // namespace
