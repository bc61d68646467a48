/*
 * Turns figures, typed amounts, codes and times into the values and texts of the invitations
 * screen. The functions keep no state apart from their constant patterns. Rates and amounts are
 * worked out in integers from their decimal text, so no binary fraction can shift a cent.
 */
#include "panel/recommend/invite_format.h"

#include "core/localization/translations.h"

#include "panel/utils/panel_format.h"

#include <QRegularExpression>
#include <QUrl>

namespace {

// Takes digits from the low end and prepends them. The loop runs at least once, so 0 gives "0";
// the value must not be negative, and tierRate adds the sign itself.
QString inviteWideText(__int128 value) {
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(value % 10)));
        value /= 10;
    } while (value > 0);
    return digits;
}

}  // namespace

namespace invite_format {

QString tierRate(qint64 rate, const std::optional<QString> &share) {
    static const QString zero = QStringLiteral("0%");
    // Up to 9 whole and 6 fraction digits keep every product with a 64-bit rate inside 128 bits.
    static const QRegularExpression decimal(QStringLiteral("^\\s*([0-9]{1,9})(?:\\.([0-9]{0,6}))?\\s*$"));
    if (!share)
        return zero;
    const QRegularExpressionMatch match = decimal.match(*share);
    if (!match.hasMatch())
        return zero;
    const QString fraction = match.captured(2);
    __int128 scale = 1;
    for (qsizetype i = 0; i < fraction.size(); ++i)
        scale *= 10;
    // The share becomes an integer over its scale. With rate 10 and share "12.5" the scale is 10,
    // the scaled share 125 and the numerator 1250, which gives 125 hundredths and the text
    // "1.25%".
    const __int128 shareScaled = __int128(match.captured(1).toLongLong()) * scale + (fraction.isEmpty() ? 0 : fraction.toLongLong());
    // rate * share / 100 percent, in hundredths: rate * share, over the share's scale.
    const bool negative = rate < 0;
    // Widened before it is negated, because the lowest 64-bit rate has no positive counterpart in
    // 64 bits.
    const __int128 numerator = (negative ? -__int128(rate) : __int128(rate)) * shareScaled;
    if (numerator == 0)
        return zero;
    // Adds half the divisor before dividing, with both sides doubled so that half stays an integer
    // even at scale 1.
    const __int128 hundredths = (numerator * 2 + scale) / (scale * 2);
    // Judged on the exact product, not the rounded one: rate 1 with share "99.9999" rounds to 100
    // hundredths but shows "1.00%", not "1%".
    const bool whole = numerator % (scale * 100) == 0;
    const QString sign = negative ? QStringLiteral("-") : QString();
    const QString units = inviteWideText(hundredths / 100);
    if (whole)
        return sign + units + u'%';
    return sign + units + u'.' + QStringLiteral("%1").arg(int(hundredths % 100), 2, 10, QLatin1Char('0')) + u'%';
}

std::optional<qint64> transferFen(const QString &text) {
    static const QRegularExpression amount(QStringLiteral("^([0-9]*)(?:\\.([0-9]*))?$"));
    const QRegularExpressionMatch match = amount.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    qint64 fen = 0;
    // Each step is checked for overflow, so a long run of digits is refused instead of wrapping to
    // another amount.
    for (const QChar digit : match.captured(1)) {
        if (__builtin_mul_overflow(fen, 10, &fen) || __builtin_add_overflow(fen, digit.unicode() - u'0', &fen))
            return std::nullopt;
    }
    if (__builtin_mul_overflow(fen, 100, &fen))
        return std::nullopt;
    // Cut or padded to two digits, so that "5.5" counts 50 fen and gives 550, not 505.
    const QString fraction = match.captured(2).left(2).leftJustified(2, u'0');
    if (__builtin_add_overflow(fen, fraction.toLongLong(), &fen))
        return std::nullopt;
    return fen;
}

QString signUpLink(const QString &baseUrl, const QString &code) {
    const QString link = QStringLiteral("/#/register?code=") + code;
    const QUrl base(baseUrl.trimmed(), QUrl::StrictMode);
    if (!base.isValid() || base.scheme().isEmpty() || base.host().isEmpty())
        return link;
    QUrl origin;
    origin.setScheme(base.scheme());
    origin.setHost(base.host());
    // port() is -1 when the address has none, and setting -1 leaves the link without one.
    origin.setPort(base.port());
    return origin.toString() + link;
}

QString dateText(const std::optional<qint64> &seconds, const QString &locale) {
    if (!seconds)
        return QStringLiteral("--");
    return panel_format::orderDateFormat(locale, *seconds, QStringLiteral("yyyy-MM-dd"));
}

QString dateLocale(const Translations &t) { return t.text("v2b.orderDateLocale"); }

}  // namespace invite_format
