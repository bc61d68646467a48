#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Byte counts and rates in units of powers of 1024, e.g. "1.5KiB" and "2KiB/s".
class ByteFormatter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QString size(double bytes);
    Q_INVOKABLE static QString speed(double bytesPerSecond);
};
