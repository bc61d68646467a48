/*
 * Reads and writes ranges such as "1-500". parse() splits the text at "-" and gives each part to
 * parseDecimalInteger(), which reports bad input as a FormatError.
 */
#include "core/model/optional_range.h"

#include "core/utils/value_text.h"

#include <QHashFunctions>
#include <QStringList>
#include <limits>

namespace {
QString boundText(const std::optional<qint64> &bound) {
    return bound ? QString::number(*bound) : QStringLiteral("null");
}
}  // namespace

qint64 parseDecimalInteger(const QString &text) {
    const auto fail = [&text]() -> FormatError {
        return FormatError(QStringLiteral("Invalid radix-10 number: \"%1\"").arg(text).toStdString());
    };
    qsizetype i = 0;
    if (i < text.size() && text[i] == u'+')
        ++i;
    // Refuses both "" and a lone "+".
    if (i == text.size())
        throw fail();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        // Only ASCII digits pass, so a minus sign is refused here too.
        if (c < u'0' || c > u'9')
            throw fail();
        const int digit = c.unicode() - u'0';
        // Tests for overflow before multiplying. The maximum is 9223372036854775807: with value
        // 922337203685477580 a digit 7 still fits, while for 8 the limit becomes
        // 922337203685477579 and the number is refused.
        if (value > (std::numeric_limits<qint64>::max() - digit) / 10)
            throw fail();
        value = value * 10 + digit;
    }
    return value;
}

// The text does not tell which bound stands alone: a lone max of 7 gives "7", which parse() reads
// as a min.
QString OptionalRange::format() const {
    QStringList parts;
    if (m_min)
        parts << QString::number(*m_min);
    if (m_max)
        parts << QString::number(*m_max);
    return parts.join(u'-');
}

OptionalRange OptionalRange::parse(const QString &text, bool allowEmpty) {
    const QStringList parts = text.split(u'-');
    if (parts.size() == 1) {
        if (parts[0].isEmpty() && allowEmpty)
            return {};
        return {parseDecimalInteger(parts[0]), std::nullopt};
    }
    // Both sides must be numbers, even with allowEmpty: "5-" and "-5" each have an empty part and
    // throw.
    if (parts.size() == 2)
        return {parseDecimalInteger(parts[0]), parseDecimalInteger(parts[1])};
    throw FormatError((QStringLiteral("Invalid range: ") + text).toStdString());
}

QString OptionalRange::toString() const {
    return FieldsText(QStringLiteral("OptionalRange")).add("min", boundText(m_min)).add("max", boundText(m_max)).text();
}

size_t qHash(const OptionalRange &range, size_t seed) {
    // Presence is hashed beside the value, so an absent bound and a bound of 0 feed different
    // input to the hash.
    return qHashMulti(seed, range.min().has_value(), range.min().value_or(0), range.max().has_value(),
                      range.max().value_or(0));
}
