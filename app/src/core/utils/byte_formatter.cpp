/*
 * Formats byte counts and rates with a binary unit, dividing by 1024 until the value fits and then
 * trimming needless decimals.
 */
#include "core/utils/byte_formatter.h"

#include <array>

QString ByteFormatter::size(double bytes) {
    static constexpr std::array<const char *, 9> units{"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB", "ZiB", "YiB"};
    size_t unit = 0;
    double value = bytes;
    // 1536 takes one step to 1.5 and KiB; the bound on unit keeps larger values in the last unit
    // instead of running past the array.
    while (unit + 1 < units.size() && value >= 1024) {
        value /= 1024;
        ++unit;
    }
    QString number = QString::number(value, 'f', 2);
    // The two decimals put a point before the trailing zeros, so trimming stops there: 10.00
    // becomes 10, not 1.
    while (number.endsWith(u'0'))
        number.chop(1);
    if (number.endsWith(u'.'))
        number.chop(1);
    // A small negative such as -0.001 rounds to -0.00 and would otherwise show a signed zero.
    if (number == QLatin1String("-0"))
        number = QStringLiteral("0");
    return number + QLatin1String(units[unit]);
}

QString ByteFormatter::speed(double bytesPerSecond) { return size(bytesPerSecond) + QStringLiteral("/s"); }

#include "moc_byte_formatter.cpp"
