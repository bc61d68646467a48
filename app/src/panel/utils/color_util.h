#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core/utils/format_error.h"
#include "core/utils/result.h"

// Colours written as hexadecimal texts, as the panel's status tags name them.
class ColorUtil : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // The text in upper case; with a leading "#" every "#" removed; six digits get "FF"
    // (opaque) in front; the rest read as hexadecimal AARRGGBB. Fails on anything else.
    static Result<QRgb, FormatError> getColorFromHex(const QString &text);
    static Result<QColor, FormatError> hexColorString(const QString &text);
    // "ff" followed by the text without its first "#", read as hexadecimal.
    static Result<QColor, FormatError> toColor(const QString &text);

    // For views: the colour, or an invalid colour (which draws nothing) when the text is not one.
    Q_INVOKABLE static QColor hexColor(const QString &text) { return hexColorString(text).value_or(QColor()); }
};
