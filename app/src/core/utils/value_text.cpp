/*
 * Renders values as text for logs and debug output, each function working alone on its argument.
 * FieldsText is the one piece with state: add() appends pairs in call order, and text() joins them
 * without clearing anything, so it may be called again.
 */
#include "core/utils/value_text.h"

namespace {
template <class J>
QString dumpCompact(const J &value) {
    // Indent -1 keeps the JSON on one line and false leaves non-ASCII text unescaped. The replace
    // handler matters: the default one throws on invalid UTF-8, which would turn a log call into a
    // failure.
    return QString::fromStdString(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}
}  // namespace

QString jsonValueText(const nlohmann::json &value) { return dumpCompact(value); }
QString jsonValueText(const nlohmann::ordered_json &value) { return dumpCompact(value); }

QString durationText(std::chrono::microseconds duration) {
    using namespace std::chrono;
    // The sign comes off first, since division and % on a negative count would give negative
    // parts. 3'723'000'045 us becomes 1:02:03.000045, and -1'500'000 us becomes -0:00:01.500000.
    // Hours are not wrapped into days.
    const bool negative = duration.count() < 0;
    const qint64 us = negative ? -duration.count() : duration.count();
    const qint64 hours = us / 3'600'000'000LL;
    const qint64 minutes = us / 60'000'000LL % 60;
    const qint64 seconds = us / 1'000'000LL % 60;
    const qint64 fraction = us % 1'000'000LL;
    return QStringLiteral("%1%2:%3:%4.%5")
        .arg(negative ? QStringLiteral("-") : QString())
        .arg(hours)
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(fraction, 6, 10, QLatin1Char('0'));
}

QString dateTimeText(const QDateTime &value) {
    if (!value.isValid())
        return QStringLiteral("invalid");
    const QString text = value.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    // The pattern prints no zone, so a local or offset time stays unmarked.
    return value.timeSpec() == Qt::UTC ? text + u'Z' : text;
}

FieldsText &FieldsText::add(const QString &name, const QString &value) {
    m_fields << name + QStringLiteral(": ") + value;
    return *this;
}

// With no fields added this gives "Type()". Values are not escaped, so a comma inside one looks
// like a separator.
QString FieldsText::text() const { return m_type + u'(' + m_fields.join(QStringLiteral(", ")) + u')'; }
