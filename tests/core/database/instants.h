#pragma once

#include <QDateTime>

// Instants written as a test reads them: in UTC, or as a wall clock at an offset.
inline QDateTime utc(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}
inline QDateTime atOffset(int y, int mo, int d, int h, int mi, int offsetMinutes) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::OffsetFromUTC, offsetMinutes * 60);
}
