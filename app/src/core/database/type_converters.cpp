/*
 * Converts date-times and durations to their stored forms and back, answering an error text for
 * values that cannot be represented. Writing normalizes to UTC, while reading also accepts looser
 * ISO forms.
 */
#include "core/database/type_converters.h"

#include "core/utils/interval_converter.h"

#include <QRegularExpression>
#include <limits>

Result<QString, QString> DateTimeConverter::toSql(const QDateTime &value) {
    if (!value.isValid())
        return failure(QStringLiteral("invalid date-time"));
    // The year is checked after the shift to UTC: 9999-12-31T23:00 at -05:00 falls in year 10000
    // and is refused.
    const QDateTime utc = value.toUTC();
    const int year = utc.date().year();
    if (year < 1 || year > 9999)
        return failure(QStringLiteral("date-time out of range: year %1").arg(year));
    return utc.toString(Qt::ISODateWithMs);
}

Result<QDateTime, QString> DateTimeConverter::fromSql(const QString &text) {
    static const QRegularExpression format(QStringLiteral(
        R"(^(\d{4})-(\d\d)-(\d\d)[T ](\d\d):(\d\d)(?::(\d\d)(?:[.,](\d{1,9}))?)?(?: ?([zZ])| ?([+-])(\d\d)(?::?(\d\d))?)?$)"));
    const auto match = format.match(text);
    if (!match.hasMatch())
        return failure(QStringLiteral("not an ISO-8601 date-time: \"%1\"").arg(text));
    // A group that did not match converts to 0, so missing seconds or offset minutes count as
    // zero.
    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    // Pads or cuts the fraction to three digits: "5" gives 500, "1234" gives 123, and no fraction
    // gives 0.
    const int millis = match.captured(7).leftJustified(3, u'0').left(3).toInt();
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6), millis);
    if (!date.isValid() || !time.isValid())
        return failure(QStringLiteral("not a valid date-time: \"%1\"").arg(text));
    if (match.captured(9).isEmpty())
        return QDateTime(date, time, Qt::UTC);  // "Z", or no offset at all
    // Offset in seconds east of UTC: +08:00 gives 28800 and -05:30 gives -19800. The sign covers
    // the minutes as well as the hours.
    const int offset = (number(10) * 60 + number(11)) * 60 * (match.captured(9) == u'-' ? -1 : 1);
    const QDateTime withOffset(date, time, Qt::OffsetFromUTC, offset);
    if (!withOffset.isValid())
        return failure(QStringLiteral("not a valid date-time: \"%1\"").arg(text));
    return withOffset.toLocalTime();
}

std::optional<qint64> DurationTypeConverter::toSql(const std::optional<std::chrono::microseconds> &value) {
    if (!value)
        return std::nullopt;
    return IntervalInSecondsConverter::toSeconds(*value);
}

Result<std::optional<std::chrono::microseconds>, QString> DurationTypeConverter::fromSql(
    const std::optional<qint64> &seconds) {
    if (!seconds)
        return std::optional<std::chrono::microseconds>();
    // Seconds are multiplied by a million to become microseconds, so the bound is checked before
    // that could overflow.
    constexpr qint64 limit = std::numeric_limits<std::chrono::microseconds::rep>::max() / 1'000'000;
    if (*seconds > limit || *seconds < -limit)
        return failure(QStringLiteral("duration out of range: %1 seconds").arg(*seconds));
    return std::optional(IntervalInSecondsConverter::fromSeconds(*seconds));
}
