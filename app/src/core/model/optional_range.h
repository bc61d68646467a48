#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

#include "core/utils/format_error.h"
#include "core/utils/type_names.h"

// An integer range whose bounds are each optional. No order between them is enforced.
// Used by the range options of the core (TLS fragment size and sleep, padding, WARP noise).
class OptionalRange {
public:
    OptionalRange() = default;
    OptionalRange(std::optional<qint64> min, std::optional<qint64> max) : m_min(min), m_max(max) {}

    const std::optional<qint64> &min() const { return m_min; }
    const std::optional<qint64> &max() const { return m_max; }

    // The bounds that are present joined by "-": "1-500", "5", "7" or "".
    QString format() const;
    // "1-500", "5", "" (only with allowEmpty). Throws FormatError ("Invalid range: ..." for
    // more than one "-", or the integer reader's error for a part that is not a number).
    static OptionalRange parse(const QString &text, bool allowEmpty = false);

    // "OptionalRange(min: 1, max: 500)"; an absent bound reads "null".
    QString toString() const;

    bool operator==(const OptionalRange &) const = default;

private:
    std::optional<qint64> m_min;
    std::optional<qint64> m_max;
};

size_t qHash(const OptionalRange &range, size_t seed = 0);

// Reads a whole decimal integer (an optional "+" and digits, nothing else); throws FormatError.
qint64 parseDecimalInteger(const QString &text);

template <> struct TypeNameOf<OptionalRange> { static QString name() { return QStringLiteral("OptionalRange"); } };
