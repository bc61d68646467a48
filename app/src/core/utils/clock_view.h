#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The app's clock for views, as the QML singleton Clock (tests fix it through app_clock).
class ClockView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Clock)
    QML_SINGLETON
public:
    using QObject::QObject;
    // The current year in local time.
    Q_INVOKABLE int year() const;
};
