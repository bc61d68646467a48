/*
 * Checks the functions that turn panel records into display text: money, traffic, dates, remaining
 * time, order states, plan prices and colours. Functions that depend on the current time read the
 * application clock, which the fixture lets a test fix and releases afterwards. Several of them
 * write their results into the record they are given, so tests build or copy a record for each
 * check. Amounts are whole fen, a hundredth of the displayed unit, and moments are seconds since
 * 1970 UTC shown in local time.
 */
#include "core/utils/clock.h"
#include "panel/utils/panel_format.h"
#include "panel/utils/color_util.h"
#include "panel/utils/panel_validator.h"

#include <gtest/gtest.h>
#include <cmath>

// These tests also run under TZ=Asia/Shanghai and TZ=UTC (see tests/CMakeLists.txt): dates
// are shown in local time, and the expected texts follow the zone in force.

using namespace panel_format;
using nlohmann::json;

namespace {

// The machine's offset from UTC, in hours, at a moment.
int offsetHours(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds).offsetFromUtc() / 3600; }

// Fixes the clock at a moment for one test.
class PanelFormat : public ::testing::Test {
protected:
    // Runs after a skipped or failed test too, so a fixed moment cannot leak into the next one. It
    // also covers tests that fix the clock directly.
    void TearDown() override { app_clock::fix(std::nullopt); }
    void fixNow(qint64 seconds) { app_clock::fix(QDateTime::fromSecsSinceEpoch(seconds)); }

    const Translations en = Translations::build(AppLocale::en);
    const Translations zh = Translations::build(AppLocale::zhCn);
};

constexpr qint64 now = 1740830400;  // 2025-03-01 12:00:00 UTC, 20:00 in Shanghai
constexpr qint64 day = 86400, hour = 3600;

// Starts from an empty JSON object, so fields not set here keep their parsed defaults. `used` goes
// into the download counter `d` alone. No expiry can be given as nullopt or as 0, and a `total` of
// 0 means no allowance.
SubscribeEntity planRecord(std::optional<qint64> expiredAt, qint64 used, qint64 total) {
    SubscribeEntity record = SubscribeEntity::fromJson(json::object());
    record.planId = 3;
    record.plan = UserPlanEntity::fromJson(json{{"id", 3}, {"name", "Standard"}});
    record.expiredAt = expiredAt;
    record.d = used;
    record.transferEnable = total;
    return record;
}

}  // namespace

TEST_F(PanelFormat, MoneyIsExactOnWholeFen) {
    // An absent amount reads as zero. The last value, the smallest qint64, has no positive
    // counterpart in that type, so stripping the sign by plain negation would overflow; its 19
    // digits are also more than a double can hold exactly.
    const std::vector<std::pair<std::optional<qint64>, const char *>> money{
        {std::nullopt, "0.00"}, {0, "0.00"},        {1, "0.01"},       {10, "0.10"},
        {2999, "29.99"},        {100, "1.00"},      {-250, "-2.50"},   {-5, "-0.05"},
        {123456789012345LL, "1234567890123.45"},    {std::numeric_limits<qint64>::min(), "-92233720368547758.08"},
    };
    for (const auto &[fen, text] : money)
        EXPECT_EQ(moneyFormat(fen), text) << (fen ? *fen : -1);
    // Unlike moneyFormat, this one shows a negative amount as zero: -250 gives "0.00" here and
    // "-2.50" above.
    for (const auto &[fen, text] : std::vector<std::pair<qint64, const char *>>{{-250, "0.00"}, {0, "0.00"}, {2999, "29.99"}, {1, "0.01"}})
        EXPECT_EQ(fenToYuan(fen), text) << fen;
    // A 5 in the third decimal is not rounded up here: 0.125 gives "0.12". The monthly price
    // further down does round such a half up, so the two cannot share one rounding step.
    for (const auto &[x, text] : std::vector<std::pair<double, const char *>>{
             {0.125, "0.12"}, {12.345, "12.34"}, {12.5, "12.50"}, {12.0, "12.00"}, {-2.5, "-2.50"}, {0.0, "0.00"}})
        EXPECT_EQ(formatNum(x), text) << x;

    // One period with a price, one that is null, one that is absent and one unknown name: the last
    // three all read as "0.00".
    UserPlanEntity plan = UserPlanEntity::fromJson(json{{"month_price", 1500}, {"year_price", nullptr}});
    EXPECT_EQ(packageCycleNamePrice(plan, "month_price"), "15.00");
    EXPECT_EQ(packageCycleNamePrice(plan, "year_price"), "0.00");
    EXPECT_EQ(packageCycleNamePrice(plan, "quarter_price"), "0.00");
    EXPECT_EQ(packageCycleNamePrice(plan, "weekly_price"), "0.00");
    EXPECT_EQ((PlanPackageModel{2999, std::nullopt}.packagePriceText()), "29.99");
}

TEST_F(PanelFormat, BytesChooseTheUnitBeforeRounding) {
    // The unit follows from the unrounded value. 1048575 is one byte below a megabyte, so it stays
    // in KB, and 1023.999 then rounds to "1024.00KB". TB is the largest unit, so 2^50 reads
    // "1024.00TB". Absent, zero, negative and non-finite values give a bare "0".
    const std::vector<std::pair<std::optional<double>, const char *>> bytes{
        {std::nullopt, "0"}, {0.0, "0"}, {-5.0, "0"}, {NAN, "0"}, {INFINITY, "0"},
        {1023.0, "1023.00B"}, {1024.0, "1.00KB"}, {1536.0, "1.50KB"}, {1048575.0, "1024.00KB"},
        {1073741824.0, "1.00GB"}, {std::pow(2.0, 50), "1024.00TB"}, {0.5, "0.50B"},
    };
    for (const auto &[value, text] : bytes)
        EXPECT_EQ(bytesToHumanReadable(value), text) << (value ? *value : -1);
}

TEST_F(PanelFormat, RemainingTimeAndRenewal) {
    fixNow(now);
    struct Case {
        qint64 left;
        RemainingTime expected;
        qint64 renewal;
    };
    // The count is cut down to whole units: 9 days 23 hours is 9 days, and 30 seconds is 0
    // minutes. Renewal is suggested at 9 whole days and no longer at 10. A moment already past
    // gives 0 days, not 0 minutes, so the unit differs on the two sides of zero.
    const std::vector<Case> cases{
        {9 * day + 23 * hour, {9, days}, 1},
        {10 * day, {10, days}, 0},
        {5 * hour, {5, hours}, 1},
        {30, {0, minutes}, 1},
        {0, {0, minutes}, 1},
        {-30, {0, days}, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(calculateRemainingTime(now + c.left), c.expected) << c.left;
        SubscribeEntity record = planRecord(now + c.left, 0, 1000);
        updateSubscribeEntityProperties(record, en);
        EXPECT_EQ(record.renewal, c.renewal) << c.left;
    }
    // A moment this far off must still come out in days; the count itself is left unchecked.
    EXPECT_EQ(calculateRemainingTime(std::numeric_limits<qint64>::max()).unit, days);
    // Absent and 0 both mean no expiry. The boundary is strict: a plan that ends this very second
    // is still current, and one second later it has expired.
    EXPECT_FALSE(isExpiredSubscription(std::nullopt));
    EXPECT_FALSE(isExpiredSubscription(0));
    EXPECT_FALSE(isExpiredSubscription(now));
    EXPECT_TRUE(isExpiredSubscription(now - 1));
}

// Every row of the home screen's plan card, in both languages.
TEST_F(PanelFormat, SubscriptionDisplayFollowsThePlanCardTable) {
    fixNow(now);
    const qint64 expiry = now + 20 * day + 6 * hour;  // 2025-03-21 18:00 UTC, 22 March 02:00 in Shanghai
    const int offset = offsetHours(expiry);
    // The expiry is at 18:00 UTC, so an offset of 6 hours or more carries it past midnight into
    // the 22nd.
    const QString expiryDay = offset >= 6 ? QStringLiteral("2025-03-22") : QStringLiteral("2025-03-21");
    if (offset != 0 && offset != 8)
        GTEST_SKIP() << "the dates are checked under TZ=UTC and TZ=Asia/Shanghai";

    struct Row {
        const char *name;
        SubscribeEntity record;
        QString packageName, expiredDateEn, expiredDateZh, traffic;
        qint64 renewal;
        bool expired;
    };
    // These two differ in the plan record. Without one, the card shows dashes and counts as
    // expired; with plan id 0 but a plan present, it keeps the plan's name and shows "Expired",
    // yet isExpired stays false.
    SubscribeEntity noPlan = SubscribeEntity::fromJson(json{{"plan_id", 0}, {"plan", nullptr}});
    SubscribeEntity planIdZero = planRecord(expiry, 0, 1000);
    planIdZero.planId = 0;
    // Without an expiry, renewal depends on the traffic used: 850 of 1000 suggests it, while
    // exactly 800 does not, so the 80 % limit is exclusive. With no allowance there is no share to
    // compute, and the text falls back to "0/0 GB".
    std::vector<Row> rows{
        {"empty record", SubscribeEntity::empty(), "", "Expired", "已过期", "0/0 GB", 0, false},
        {"no plan", noPlan, "--", "--", "--", "0/0 GB", 0, true},
        {"plan id 0", planIdZero, "Standard", "Expired", "已过期", "0/0 GB", 0, false},
        {"future expiry", planRecord(expiry, 2048, 1073741824), "Standard", expiryDay, expiryDay, "2.00KB/1.00GB", 0, false},
        {"passed expiry", planRecord(now - day, 0, 1000), "Standard", "Expired", "已过期", "0/1000.00B", 1, true},
        {"no expiry, 85% used", planRecord(std::nullopt, 850, 1000), "Standard", "Valid Long-Term", "长期有效",
         "850.00B/1000.00B", 1, false},
        {"no expiry, 80% used", planRecord(0, 800, 1000), "Standard", "Valid Long-Term", "长期有效", "800.00B/1000.00B", 0, false},
        {"no expiry, no allowance", planRecord(std::nullopt, 850, 0), "Standard", "Valid Long-Term", "长期有效", "0/0 GB", 0, false},
    };
    for (Row &row : rows) {
        for (const Translations *t : {&en, &zh}) {
            // The update writes into the record, so each language gets its own copy. Otherwise the
            // second pass would start from the first one's texts and renewal mark.
            SubscribeEntity record = row.record;
            updateSubscribeEntityProperties(record, *t);
            EXPECT_EQ(record.packageName, row.packageName) << row.name;
            EXPECT_EQ(record.expiredDate, t == &en ? row.expiredDateEn : row.expiredDateZh) << row.name;
            EXPECT_EQ(record.trafficUseAage, row.traffic) << row.name;
            // An unset renewal counts as 0 here, and an unset expiry mark below as false, so the
            // table does not tell unset from zero.
            EXPECT_EQ(record.renewal.value_or(0), row.renewal) << row.name;
            EXPECT_EQ(record.isExpired.value_or(false), row.expired) << row.name;
        }
    }
    // The status line of a current plan: the count and the unit word.
    SubscribeEntity current = planRecord(expiry, 0, 1000);
    updateSubscribeEntityProperties(current, zh);
    EXPECT_EQ(current.daysUntilExpiration, 20);
    // The record holds the unit as a value, not as a word, so its text can be taken in another
    // language than the one used for the update.
    EXPECT_EQ(getDurationText(int(*current.daysUnit), en), "Days Left");
    EXPECT_EQ(getDurationText(int(*current.daysUnit), zh), "天后过期");
    EXPECT_EQ(getDurationText(hours, en), "Hours Left");
    EXPECT_EQ(getDuration(minutes, zh), "分钟");
    // 7 is no known unit; such a number falls back to days.
    EXPECT_EQ(getDuration(7, en), "Days");
    // Used traffic is the download counter alone.
    SubscribeEntity withUpload = planRecord(expiry, 100, 1000);
    // With 100 down and 900 up, counting both would give 1000 and put the plan at its limit; the
    // expected figure is 100.
    withUpload.u = 900;
    reloadTraffic(withUpload);
    EXPECT_EQ(withUpload.usedTraffic, 100.0);
    // Without an expiry and below 80 % used, a renewal suggested before stays.
    SubscribeEntity held = planRecord(std::nullopt, 0, 1000);
    held.renewal = 1;
    updateSubscribeEntityProperties(held, en);
    EXPECT_EQ(held.renewal, 1);
}

TEST_F(PanelFormat, DatesAreLocal) {
    const qint64 moment = 1700000000;  // 2023-11-14 22:13:20 UTC, 15 November 06:13:20 in Shanghai
    const bool shanghai = offsetHours(moment) == 8;
    if (!shanghai && offsetHours(moment) != 0)
        GTEST_SKIP() << "the dates are checked under TZ=UTC and TZ=Asia/Shanghai";
    // The default pattern includes the seconds; the call below passes its own pattern, which
    // leaves them out.
    EXPECT_EQ(orderDateFormat(en.text("v2b.orderDateLocale"), moment),
              shanghai ? "2023-11-15 06:13:20" : "2023-11-14 22:13:20");
    EXPECT_EQ(orderDateFormat(zh.text("v2b.orderDateLocale"), moment, "yyyy-MM-dd HH:mm"),
              shanghai ? "2023-11-15 06:13" : "2023-11-14 22:13");
    EXPECT_EQ(zh.text("v2b.orderDateLocale"), "zh_CN");
    EXPECT_EQ(defaultDateFormat(moment), shanghai ? "2023-11-15" : "2023-11-14");
    EXPECT_EQ(expiredDate(moment), defaultDateFormat(moment));
    // The locale name decides the month's name, here "Nov" for en_US.
    EXPECT_EQ(formatDate("MMM d, yyyy", "en_US", timeToDataTime(moment)), shanghai ? "Nov 15, 2023" : "Nov 14, 2023");
}

TEST_F(PanelFormat, OffsetMonthRollsOverIntoTheNextMonth) {
    const auto at = [](int y, int m, int d, int h) { return QDateTime(QDate(y, m, d), QTime(h, 0)); };
    // The day of the month is kept and any excess runs on. One month after 31 January 2024 is "31
    // February", which is 31 - 29 = 2 March, and in 2023 it is 31 - 28 = 3 March. Going back from
    // 31 March lands on the same 2 March. An offset of -13 must cross two year boundaries.
    const std::vector<std::tuple<QDateTime, int, QDate>> cases{
        {at(2024, 1, 31, 10), 1, QDate(2024, 3, 2)},  // leap year
        {at(2023, 1, 31, 10), 1, QDate(2023, 3, 3)},
        {at(2024, 3, 31, 23), -1, QDate(2024, 3, 2)},
        {at(2024, 12, 15, 0), 1, QDate(2025, 1, 15)},
        {at(2024, 1, 15, 0), -13, QDate(2022, 12, 15)},
        {at(2024, 5, 31, 0), 0, QDate(2024, 5, 31)},
    };
    for (const auto &[today, n, expected] : cases) {
        app_clock::fix(today);
        // The result is midnight of the target day, whatever the hour of the fixed moment (10:00
        // and 23:00 in the first rows).
        EXPECT_EQ(offsetMonth(n), QDateTime(expected, QTime(0, 0))) << today.toString().toStdString() << " " << n;
    }
}

TEST_F(PanelFormat, PeriodAndStateTexts) {
    const std::vector<std::tuple<const char *, const char *, const char *>> periods{
        {"month_price", "Monthly", "月付"},           {"quarter_price", "Quarterly", "季付"},
        {"half_year_price", "Semi-Annually", "半年付"}, {"year_price", "Annually", "年付"},
        {"two_year_price", "Two Years", "二年付"},     {"three_year_price", "Three Years", "三年付"},
        {"onetime_price", "One Time", "一次性"},       {"reset_price", "Traffic Reset Package", "流量重置包"},
    };
    for (const auto &[period, english, chinese] : periods) {
        EXPECT_EQ(getPackageCycleNameTranslation(period, en), english);
        EXPECT_EQ(getPackageCycleNameTranslation(period, zh), chinese);
    }
    // An unknown period has no text at all, so callers must handle the empty result.
    EXPECT_FALSE(getPackageCycleNameTranslation("weekly_price", en));

    const std::vector<std::tuple<OrderStateEnum, const char *, const char *>> states{
        {OrderStateEnum::unpaid, "Unpaid", "未付款"},         {OrderStateEnum::processing, "Processing", "处理中"},
        {OrderStateEnum::cancelled, "Cancelled", "已取消"},   {OrderStateEnum::completed, "Completed", "已完成"},
        {OrderStateEnum::unknown, "Unknown", "未知"},
    };
    for (const auto &[state, english, chinese] : states) {
        EXPECT_EQ(getOrderStateTranslation(state, en), english);
        EXPECT_EQ(getOrderStateTranslation(state, zh), chinese);
    }
    EXPECT_EQ(packageCycleNameTraffic("Monthly", 100), "Monthly/100GB");
}

TEST_F(PanelFormat, PricePerMonthRoundsHalfUpOnTheExactAmount) {
    struct Case {
        const char *period;
        qint64 price;
        const char *cycleName, *perMonth;
    };
    // The price is divided by the months in the period: 9210 / 12 = 767.5 fen, rounded up to 768,
    // or "7.68", and 1001 / 6 = 166.8 becomes "1.67". One-time and reset prices have no month
    // count and give "0.00".
    const std::vector<Case> cases{
        {"year_price", 9210, "Annually", "7.68"},  // 767.5 fen a month
        {"month_price", 1500, "Monthly", "15.00"},
        {"quarter_price", 1000, "Quarterly", "3.33"},
        {"half_year_price", 1001, "Semi-Annually", "1.67"},
        {"two_year_price", 0, "Two Years", "0.00"},
        {"three_year_price", 36, "Three Years", "0.01"},
        {"onetime_price", 9900, "One Time", "0.00"},
        {"reset_price", 500, "Traffic Reset Package", "0.00"},
    };
    for (const Case &c : cases) {
        // The values are matched to the fields by position, so reordering the entity's fields
        // changes what these rows mean.
        PlanDetailEntity entry{std::nullopt, std::nullopt, QString::fromLatin1(c.period), 3, QStringLiteral("¥"), c.price, std::nullopt};
        ASSERT_TRUE(changePackageCycle(entry, en)) << c.period;
        EXPECT_EQ(entry.cycleName, c.cycleName);
        EXPECT_EQ(entry.monthPriceText, c.perMonth) << c.period;
    }
    // Without a price the call reports false. So does the unknown period below, which also leaves
    // the cycle name unset.
    PlanDetailEntity noPrice{std::nullopt, std::nullopt, QStringLiteral("year_price"), 3, std::nullopt, std::nullopt, std::nullopt};
    EXPECT_FALSE(changePackageCycle(noPrice, en));
    PlanDetailEntity unknown{std::nullopt, std::nullopt, QStringLiteral("weekly_price"), 3, std::nullopt, 100, std::nullopt};
    EXPECT_FALSE(changePackageCycle(unknown, en));
    EXPECT_EQ(unknown.cycleName, std::nullopt);

    // Both periods have a price, and the quarter comes ahead of the year on the card.
    const PlanPackageModel quarter = planFirstPackage(UserPlanEntity::fromJson(json{{"quarter_price", 4200}, {"year_price", 9210}}), zh);
    EXPECT_EQ(quarter.price, 4200);
    EXPECT_EQ(quarter.cycleName, "季付");
    // A traffic reset is no way to buy the plan, so a plan with that price alone gets neither
    // price nor cycle name.
    const PlanPackageModel resetOnly = planFirstPackage(UserPlanEntity::fromJson(json{{"reset_price", 500}}), en);
    EXPECT_EQ(resetOnly.price, std::nullopt);
    EXPECT_EQ(resetOnly.cycleName, std::nullopt);
    // A negative price is no offer: the next period heads the card, or none.
    const PlanPackageModel negative = planFirstPackage(UserPlanEntity::fromJson(json{{"month_price", -1500}, {"year_price", 9210}}), en);
    EXPECT_EQ(negative.price, 9210);
    EXPECT_EQ(planFirstPackage(UserPlanEntity::fromJson(json{{"month_price", -1}}), en).price, std::nullopt);
}

TEST_F(PanelFormat, ListsChecksAndColours) {
    // Text that does not parse to an array gives an empty array: an object, a broken list, or a
    // quoted string that merely looks like one. Callers can therefore loop over the result without
    // checking its type.
    const std::vector<std::pair<std::optional<QString>, json>> lists{
        {std::nullopt, json::array()}, {"", json::array()},      {"{}", json::array()},
        {"[1]", json::array({1})},     {"[1,", json::array()},   {"\"[1]\"", json::array()},
        {R"([{"feature":"Fast","support":true}])", json::parse(R"([{"feature":"Fast","support":true}])")},
        // Nested far deeper than any feature list: refused, not copied level by level.
        {QString(200000, '[') + QString(200000, ']'), json::array()},
    };
    for (const auto &[text, list] : lists)
        EXPECT_EQ(isJson(text), list) << (text ? text->toStdString() : "absent");

    EXPECT_FALSE(Validator::isValidEmail(QString()));
    EXPECT_FALSE(Validator::isValidEmail("a@b"));
    EXPECT_TRUE(Validator::isValidEmail("a@b.c"));
    EXPECT_FALSE(Validator::isValidEmail("a@b.1"));
    EXPECT_TRUE(Validator::isValidConfirmPassword("Secret-1", "Secret-1"));
    EXPECT_FALSE(Validator::isValidConfirmPassword("Secret-1", "secret-1"));

    // Every "#" is dropped, wherever it stands. Six digits get full opacity (FF in front), and
    // eight are read as alpha, red, green, blue. Three digits are not a shorthand: "FFF" is read
    // as the plain number 0x00000FFF, whose alpha is 0.
    const std::vector<std::pair<const char *, QRgb>> colours{
        {"#20EF5350", 0x20EF5350}, {"#00A9FF", 0xFF00A9FF}, {"#f0D4F1F4", 0xF0D4F1F4},
        {"00a9ff", 0xFF00A9FF},    {"#12#34#56", 0xFF123456}, {"FFF", 0x00000FFF},
    };
    for (const auto &[text, argb] : colours)
        EXPECT_EQ(ColorUtil::getColorFromHex(text), argb) << text;
    // Signs, a trailing space and ten digits are refused, though a lenient number parser would let
    // some of these through.
    for (const char *bad : {"", "#", "#GG0000", "#12345 ", "-1", "+FF", "#1234567890"})
        EXPECT_FALSE(ColorUtil::getColorFromHex(bad)) << bad;
    // Guards the colour texts in the order state table: a mistyped one fails here under its
    // state's name.
    for (const OrderStateInfo &state : order_state::all()) {
        EXPECT_TRUE(ColorUtil::hexColorString(state.backgroundColor)) << state.name;
        EXPECT_TRUE(ColorUtil::hexColorString(state.textColor)) << state.name;
    }
    EXPECT_EQ(ColorUtil::hexColorString("#5000A9FF")->alpha(), 0x50);
    EXPECT_EQ(ColorUtil::toColor("#0583F2")->rgba(), 0xFF0583F2);
    // Stricter than getColorFromHex, which would drop the second "#".
    EXPECT_FALSE(ColorUtil::toColor("#0583F2#"));
    // This variant signals failure through an invalid QColor, not an empty optional.
    EXPECT_FALSE(ColorUtil::hexColor("blue").isValid());

    // The ratio is held between 0 and 1, so 500 of 200 gives 1.0. A total of 0 gives 0.0 instead
    // of a division by zero, and NaN does not pass through to the progress bar.
    EXPECT_EQ(calculateProgressRatio(50, 200), 0.25);
    EXPECT_EQ(calculateProgressRatio(500, 200), 1.0);
    EXPECT_EQ(calculateProgressRatio(-1, 200), 0.0);
    EXPECT_EQ(calculateProgressRatio(50, 0), 0.0);
    EXPECT_EQ(calculateProgressRatio(NAN, 10), 0.0);
}
