/*
 * Turns log records into text, in one layout for the console and a terser one for files. Both
 * share the time format and append the stack trace on lines of its own; the record's error text
 * appears only in the file layout.
 */
#include "core/logger/log_record.h"

#include <QDateTime>

QString logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::All: return QStringLiteral("ALL");
    case LogLevel::Debug: return QStringLiteral("DEBUG");
    case LogLevel::Info: return QStringLiteral("INFO");
    case LogLevel::Warning: return QStringLiteral("WARNING");
    case LogLevel::Error: return QStringLiteral("ERROR");
    case LogLevel::Off: return QStringLiteral("OFF");
    }
    return QStringLiteral("UNKNOWN");
}

namespace LogFormat {

// Milliseconds are shown as a rule, and three more digits follow only when the microseconds are
// not whole milliseconds: 1234567 µs ends in ".234567", 1234000 µs in ".234".
QString timeOfDay(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(time.time_since_epoch()).count();
    const auto local = QDateTime::fromMSecsSinceEpoch(micros / 1000);
    QString text = local.toString(QStringLiteral("HH:mm:ss.zzz"));
    const int extra = int(((micros % 1000) + 1000) % 1000);
    if (extra != 0)
        text += QStringLiteral("%1").arg(extra, 3, 10, QLatin1Char('0'));
    return text;
}

QString consoleLines(const LogRecord &record) {
    // Ten columns fit the longest tag, "[WARNING]" with nine, so logger names line up.
    const QString level = QStringLiteral("[%1]").arg(logLevelName(record.level)).leftJustified(10, QLatin1Char(' '));
    QString text = QStringLiteral("%1 %2 [%3] %4").arg(timeOfDay(record.time), level, record.loggerName, record.message);
    if (!record.stackTrace.isEmpty())
        text += QLatin1Char('\n') + record.stackTrace;
    return text;
}

QString fileLines(const LogRecord &record) {
    // The level shrinks to its first letter, "W" for WARNING; a new level should start with an
    // unused letter to stay distinguishable.
    QString text = QStringLiteral("%1 - [%2] %3: %4")
                       .arg(timeOfDay(record.time), logLevelName(record.level).left(1), record.loggerName, record.message);
    if (record.error)
        text += QLatin1Char('\n') + *record.error;
    if (!record.stackTrace.isEmpty())
        text += QLatin1Char('\n') + record.stackTrace;
    return text;
}

}  // namespace LogFormat
