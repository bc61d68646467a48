/*
 * Turns hexadecimal colour texts into colour values, or into a FormatError quoting the text as
 * given. The public functions differ in how they prepare the digits; parseHex then checks and
 * converts them.
 */
#include "panel/utils/color_util.h"

namespace {
// 1 to 8 hexadecimal digits, no sign or blank.
Result<QRgb, FormatError> parseHex(const QString &digits, const QString &original) {
    static const QString hex = QStringLiteral("0123456789abcdefABCDEF");
    const bool allHex = std::all_of(digits.begin(), digits.end(), [](QChar c) { return hex.contains(c); });
    if (digits.isEmpty() || digits.size() > 8 || !allHex)
        return failure(FormatError(QStringLiteral("not a hexadecimal colour: \"%1\"").arg(original).toStdString()));
    return QRgb(digits.toUInt(nullptr, 16));
}
}  // namespace

Result<QRgb, FormatError> ColorUtil::getColorFromHex(const QString &text) {
    QString digits = text.toUpper();
    if (digits.startsWith(u'#'))
        digits.remove(u'#');
    // "#1a2b3c" becomes FF1A2B3C, while eight digits keep their own alpha.
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    return parseHex(digits, text);
}

Result<QColor, FormatError> ColorUtil::hexColorString(const QString &text) {
    return getColorFromHex(text).map([](QRgb argb) { return QColor::fromRgba(argb); });
}

Result<QColor, FormatError> ColorUtil::toColor(const QString &text) {
    QString digits = text;
    digits.remove(digits.indexOf(u'#'), digits.contains(u'#') ? 1 : 0);
    // The prefix takes two of parseHex's eight places, so a text that brings its own alpha fails
    // here.
    return parseHex(QStringLiteral("ff") + digits, text).map([](QRgb argb) { return QColor::fromRgba(argb); });
}

#include "moc_color_util.cpp"
