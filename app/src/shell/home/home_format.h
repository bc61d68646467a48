#pragma once

#include <QObject>
#include <QQmlEngine>

// Figures of the home screen's cards that views compute, as the QML singleton HomeFormat.
class HomeFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // used / total clamped to 0..1; 0 when used is negative or total not positive.
    Q_INVOKABLE static double progressRatio(double used, double total);
};
