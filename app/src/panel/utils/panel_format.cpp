/*
 * Turns the panel's raw numbers, period names and JSON texts into what the views show for plans,
 * orders and subscriptions. Amounts are whole hundredths and are formatted without floating point;
 * times are seconds since the epoch, shown in local time. The longest path is
 * updateSubscribeEntityProperties, which writes defaults into a record and then replaces them from
 * its plan, traffic and expiry. Everything that depends on the present moment asks app_clock.
 */
#include "panel/utils/panel_format.h"

#include "core/utils/bounded_json.h"
#include "core/utils/clock.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace panel_format {

namespace {

// A JSON text carried inside a reply (a plan's feature list) is nested no deeper than this.
constexpr int kMaxTextDepth = 64;

// C++ division cuts towards zero, so the quotient is lowered by one when the signs differ and a
// remainder is left: -1 by 12 gives -1, not 0. b must not be zero.
qint64 floorDiv(qint64 a, qint64 b) {
    const qint64 q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// An amount in hundredths as "12.34", the sign kept; exact for every 64-bit amount.
QString hundredthsText(qint64 hundredths) {
    const bool negative = hundredths < 0;
    // Negating as unsigned is defined even for the smallest qint64, whose magnitude no qint64 can
    // hold. -1205 becomes 1205 and then "-12.05", the zero coming from the two-digit padding.
    const quint64 magnitude = negative ? 0 - quint64(hundredths) : quint64(hundredths);
    return QStringLiteral("%1%2.%3")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// a / b rounded half up, b > 0.
qint64 roundedDiv(qint64 a, qint64 b) {
    const qint64 q = floorDiv(a, b);
    const qint64 r = a - q * b;  // 0 <= r < b
    // The same test as 2 * r >= b, without the overflow that doubling could cause. 5 by 2 gives q
    // = 2, r = 1 and so 3; -5 by 2 gives q = -3, r = 1 and so -2.
    return r >= b - r ? q + 1 : q;
}

qint64 toMsecs(qint64 seconds) {
    qint64 ms = 0;
    // Seconds too large for milliseconds stop at the end of the range instead of wrapping, so a
    // very distant expiry still compares as later than now.
    if (__builtin_mul_overflow(seconds, qint64(1000), &ms))
        return seconds > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return ms;
}

const char *apiDayFormat = "yyyy-MM-dd";

}  // namespace

QString formatNum(double x) {
    // JSON has no form for infinity or NaN and would print null, so these are handled first.
    if (!std::isfinite(x))
        return QString::number(x, 'f', 2);
    // The shortest text that reads back as x: 12.5, 12.0, 0.125.
    const QString shortest = QString::fromStdString(nlohmann::json(x).dump());
    const qsizetype point = shortest.lastIndexOf(u'.');
    // Cuts after two decimals without rounding: 12.349 gives "12.34". A text with one decimal,
    // such as "12.0", goes to the last line to be padded; one with an exponent does too, since a
    // cut would drop the exponent.
    if (point >= 0 && !shortest.contains(u'e') && shortest.size() - point - 1 >= 2)
        return shortest.left(point + 3);
    return QString::number(x, 'f', 2);
}

QString moneyFormat(std::optional<qint64> fen) { return hundredthsText(fen.value_or(0)); }

// Zero and negative amounts both read "0.00", whereas moneyFormat keeps the sign.
QString fenToYuan(qint64 fen) { return fen > 0 ? hundredthsText(fen) : QStringLiteral("0.00"); }

QString packageCycleNamePrice(const UserPlanEntity &plan, const QString &period) {
    const auto member = plan_pack_name::getByType(period);
    // An unknown period and a price the plan does not have both end as "0.00".
    return moneyFormat(member ? plan.*(plan_pack_name::info(*member).price) : std::nullopt);
}


QDateTime timeToDataTime(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds, Qt::LocalTime); }

QString formatDate(const QString &pattern, const QString &locale, const QDateTime &date) {
    return QLocale(locale).toString(date, pattern);
}

QString orderDateFormat(const QString &locale, qint64 seconds, const QString &pattern) {
    return formatDate(pattern, locale, timeToDataTime(seconds));
}

QString defaultDateFormat(qint64 seconds) {
    // The C locale keeps the digits and layout the same whatever the user's language.
    return QLocale::c().toString(timeToDataTime(seconds), QString::fromLatin1(apiDayFormat));
}

QString expiredDate(qint64 seconds) { return defaultDateFormat(seconds); }

QDateTime offsetMonth(int n) {
    const QDate today = app_clock::now().date();
    // Counts months from year 0 with January as 0, so the offset carries across years: January
    // 2024 with n = -1 is 24287, which splits into year 2023 and month 12.
    const qint64 months = qint64(today.year()) * 12 + (today.month() - 1) + n;
    const qint64 year = floorDiv(months, 12);
    const int month = int(months - year * 12) + 1;
    // Day 31 of a 30-day month is the first of the next: count on from the first.
    const QDate date = QDate(int(year), month, 1).addDays(today.day() - 1);
    return QDateTime(date, QTime(0, 0), Qt::LocalTime);
}

Result<QString, PlanFailure> getPackageCycleNameTranslation(const QString &period, const Translations &t) {
    return plan_pack_name::getByType(period).map(
        [&](PlanPackNameEnum member) { return t.text(plan_pack_name::info(member).nameKey); });
}

QString packageCycleNameTraffic(const QString &cycleName, qint64 gigabytes) {
    return cycleName + u'/' + QString::number(gigabytes) + QStringLiteral("GB");
}

// entry is written only after both checks have passed, so a failure leaves it unchanged.
Result<void, PlanFailure> changePackageCycle(PlanDetailEntity &entry, const Translations &t) {
    if (!entry.period || !entry.price)
        return failure(PlanFailure::unexpected(QStringLiteral("Null check operator used on a null value")));
    const auto member = plan_pack_name::getByType(*entry.period);
    if (!member)
        return failure(member.error());
    const PlanPackNameInfo &info = plan_pack_name::info(*member);
    entry.cycleName = t.text(info.nameKey);
    // The test also prevents a division by zero for a period without a month count. A price of
    // 10000 over 3 months gives "33.33".
    entry.monthPriceText = info.months > 0 ? hundredthsText(roundedDiv(*entry.price, info.months)) : QStringLiteral("0.00");
    return {};
}

PlanPackageModel planFirstPackage(const UserPlanEntity &plan, const Translations &t) {
    for (const PlanPackNameInfo &member : plan_pack_name::all()) {
        // The order of all() decides which price comes first, and the search ends at reset, so a
        // plan with only a reset price gives the empty model.
        if (member.member == PlanPackNameEnum::reset)
            break;
        const std::optional<qint64> &price = plan.*member.price;
        if (price && *price >= 0)  // a negative price is no offer
            return {price, t.text(member.nameKey)};
    }
    return {};
}

QString getOrderStateTranslation(OrderStateEnum state, const Translations &t) {
    return t.text(order_state::info(state).textKey);
}

void updateSubscribeEntityProperties(SubscribeEntity &record, const Translations &t) {
    // These defaults must come first: the function may return before traffic and expiry are looked
    // at, and later steps overwrite only what they know.
    record.packageName = t.text(QT_TRID_NOOP("index.expiredSubscription"));
    record.expiredDate = t.text(QT_TRID_NOOP("index.expired"));
    record.usedTraffic = 0.0;
    record.allTraffic = 0.0;
    record.trafficUseAage = QStringLiteral("0/0 GB");

    if (!record.plan) {
        record.expiredDate = record.packageName = QStringLiteral("--");
        record.daysUntilExpiration = 0;
        record.daysUnit = days;
        record.renewal = 0;
        record.isExpired = true;
    } else {
        record.packageName = record.plan->name;
    }
    if (record.planId.value_or(0) == 0)
        return;

    // An empty optional is not equal to 0, so only an explicit 0 skips this step; reloadTraffic
    // reads an empty limit as 0.
    if (record.transferEnable != 0)
        reloadTraffic(record);

    if (record.expiredAt.value_or(0) != 0) {
        const qint64 expiredAt = *record.expiredAt;
        record.isExpired = isExpiredSubscription(expiredAt);
        const RemainingTime left = calculateRemainingTime(expiredAt);
        record.daysUntilExpiration = left.count;
        record.daysUnit = left.unit;
        // An expired record keeps the "expired" text set at the top.
        if (!*record.isExpired)
            record.expiredDate = expiredDate(expiredAt);
        // 10 whole days give 0 and 9 give 1. Hours and minutes give 1 as well, and so does an
        // expired record, which counts as 0 days.
        record.renewal = (left.unit == days && left.count >= 10) ? 0 : 1;
    } else {
        record.expiredDate = t.text(QT_TRID_NOOP("index.longTerm"));
        // With no expiry, traffic decides, so reloadTraffic has to run before this. 85 used of 100
        // gives 1; exactly 80 percent does not, and then an earlier value is kept or an empty one
        // becomes 0. The test of all avoids dividing by zero.
        const double all = record.allTraffic.value_or(0), used = record.usedTraffic.value_or(0);
        if (all != 0 && used / all > 0.8)
            record.renewal = 1;
        else
            record.renewal = record.renewal.value_or(0);
    }
}

bool isExpiredSubscription(std::optional<qint64> expiredAt) {
    // Empty or 0 means no expiry. The expiry second itself does not yet count as expired.
    return expiredAt.value_or(0) != 0 && *expiredAt < app_clock::now().toSecsSinceEpoch();
}

bool isPlanExpired(const SubscribeEntity &record) {
    if (record.planId.value_or(0) == 0)
        return true;
    return isExpiredSubscription(record.expiredAt);
}

// Reports the largest unit of which a whole one is left, rounded down: 25 hours give 1 day, 90
// minutes give 1 hour, 59 seconds give 0 minutes.
RemainingTime calculateRemainingTime(qint64 expiredAt) {
    const qint64 now = app_clock::now().toMSecsSinceEpoch();
    const qint64 expiry = toMsecs(expiredAt);
    if (expiry < now)
        return {0, days};
    const qint64 left = expiry - now;
    if (const qint64 wholeDays = left / (24 * 3600 * 1000LL); wholeDays >= 1)
        return {wholeDays, days};
    if (const qint64 wholeHours = left / (3600 * 1000LL); wholeHours >= 1)
        return {wholeHours, hours};
    return {left / (60 * 1000LL), minutes};
}

void reloadTraffic(SubscribeEntity &record) {
    record.usedTraffic = double(record.d.value_or(0));
    record.allTraffic = double(record.transferEnable.value_or(0));
    record.trafficUseAage = bytesToHumanReadable(record.usedTraffic) + u'/' + bytesToHumanReadable(record.allTraffic);
}

QString bytesToHumanReadable(std::optional<double> bytes) {
    // Written as a negated comparison so that NaN is caught along with zero and negative counts.
    if (!bytes || !(*bytes > 0) || !std::isfinite(*bytes))
        return QStringLiteral("0");
    static const char *const units[] = {"B", "KB", "MB", "GB", "TB"};
    // The unit follows the logarithm before any rounding; below one byte stays in bytes.
    const int i = int(std::clamp(std::floor(std::log(*bytes) / std::log(1024.0)), 0.0, 4.0));
    // 1536 gives "1.50KB". 1048575 is still below one MB and so reads "1024.00KB"; beyond TB the
    // number just grows.
    return QString::number(*bytes / std::pow(1024.0, i), 'f', 2) + QLatin1String(units[i]);
}

QString getDuration(int unit, const Translations &t) {
    switch (unit) {
    case hours:
        return t.text(QT_TRID_NOOP("index.hours"));
    case minutes:
        return t.text(QT_TRID_NOOP("index.minutes"));
    default:
        return t.text(QT_TRID_NOOP("index.days"));
    }
}

QString getDurationText(int unit, const Translations &t) {
    return t.text(QT_TRID_NOOP("index.daysLeft")).arg(getDuration(unit, t));
}

double calculateProgressRatio(double used, double total) {
    // The negated comparisons also send NaN to 0, and a total of 0 never reaches the division.
    if (!(used >= 0) || !(total > 0))
        return 0;
    return std::clamp(used / total, 0.0, 1.0);
}

// Returns the parsed list, not a yes or no. Empty, malformed, too deeply nested or non-list text
// gives an empty array, so callers can loop over the result without checking it.
nlohmann::json isJson(const std::optional<QString> &text) {
    if (!text || text->isEmpty())
        return nlohmann::json::array();
    // The text comes inside a panel reply, so the reply's own nesting bound does not cover it.
    nlohmann::json value;
    try {
        value = parseBoundedJson(text->toStdString(), kMaxTextDepth);
    } catch (const std::exception &) {
        return nlohmann::json::array();
    }
    if (value.is_array())
        return value;
    return nlohmann::json::array();
}

QString withoutBidiControls(QString text) {
    // Direction controls are invisible but can reorder the text around them. Each one is a single
    // UTF-16 unit, so testing unit by unit cannot split a surrogate pair.
    text.removeIf([](QChar c) {
        const char16_t u = c.unicode();
        return (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069) || u == 0x200E || u == 0x200F ||
               u == 0x061C;
    });
    return text;
}

}  // namespace panel_format

// An empty price reads "0.00", just like a price of zero.
QString PlanPackageModel::packagePriceText() const { return panel_format::moneyFormat(price); }
