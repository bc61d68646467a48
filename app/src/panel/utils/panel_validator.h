#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The checks of the panel forms. For views: Validator.isValidEmail(text), Validator.isValidPassword(text).
class Validator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // False for a null text or one shorter than 4 characters, without scanning it;
    // otherwise the e-mail check's verdict.
    Q_INVOKABLE static bool isValidEmail(const QString &text);
    // The shortest password the panel forms accept, in UTF-16 code units as a text field counts.
    static constexpr qsizetype kMinPasswordLength = 8;
    Q_INVOKABLE static bool isValidPassword(const QString &text) { return text.size() >= kMinPasswordLength; }
    Q_INVOKABLE static bool isValidConfirmPassword(const QString &a, const QString &b) { return a == b; }
    // The text without the control and format characters (direction marks, zero-width
    // characters, line breaks) that a paste may carry into an e-mail address.
    Q_INVOKABLE static QString withoutInvisible(const QString &text);
};
