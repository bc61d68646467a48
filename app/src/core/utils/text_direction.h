#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <Qt>
#include <optional>

// Right-to-left when more than 40% of the blank-separated words that carry a strong direction
// start (in their first strong character) with a Hebrew or Arabic letter.
Qt::LayoutDirection textDirection(const QString &text);
// The direction of an input's current text; none (the platform default) while it is empty.
std::optional<Qt::LayoutDirection> inputTextDirection(const QString &text);

// For views: TextDirection.of(text) gives Qt.RightToLeft, Qt.LeftToRight, or
// Qt.LayoutDirectionAuto for the empty text.
class TextDirection : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static int of(const QString &text) {
        return int(inputTextDirection(text).value_or(Qt::LayoutDirectionAuto));
    }
};
