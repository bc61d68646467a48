#pragma once

#include <QString>

// A decimal port number from 1 to 65535: no sign, blanks or leading zeros.
bool isPort(const QString &text);
// A web or ftp address with "//" and a public host (see validators.cpp); the text is trimmed
// and lower-cased first.
bool isUrl(const QString &text);

#include <QObject>
#include <QtQml/qqmlregistration.h>

// For views: Validators.isPort(text), Validators.isUrl(text).
class Validators : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static bool isPort(const QString &text) { return ::isPort(text); }
    Q_INVOKABLE static bool isUrl(const QString &text) { return ::isUrl(text); }
};
