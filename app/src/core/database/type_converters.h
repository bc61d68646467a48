#pragma once

#include "core/utils/result.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

// Date-times are stored as UTC ISO-8601 texts with milliseconds and a final "Z"
// (2024-05-01T02:00:00.000Z): fixed width, so that text order is time order in SQL.
// Older versions wrote local times with their offset (2024-05-01T10:00:00.000 +08:00); those
// still read correctly.
struct DateTimeConverter {
    // Fails for an invalid date-time and for years outside 1 to 9999, whose texts would not
    // order.
    static Result<QString, QString> toSql(const QDateTime &value);
    // A text with an offset (the blank, the colon and the minutes optional) reads as that
    // instant in local time; a text ending in "Z" or without offset reads as UTC. Digits past
    // the milliseconds are dropped.
    static Result<QDateTime, QString> fromSql(const QString &text);
};

// Durations are stored as whole seconds, any fraction dropped; NULL stays NULL both ways.
struct DurationTypeConverter {
    static std::optional<qint64> toSql(const std::optional<std::chrono::microseconds> &value);
    // Fails for a number of seconds too large for a duration.
    static Result<std::optional<std::chrono::microseconds>, QString> fromSql(const std::optional<qint64> &seconds);
};
