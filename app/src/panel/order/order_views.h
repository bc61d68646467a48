#pragma once

// What the order and plan screens compute of panel values.

#include "panel/order/user_order_entity.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Display texts of orders in the current language, as the QML singleton OrderFormat. The
// `locale` arguments only let a binding follow the language; a missing value reads "--".
class OrderFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    static inline const QString kMissing = QStringLiteral("--");

    // The period's display name ("Monthly").
    Q_INVOKABLE static QString periodName(const QVariant &period, const QString &locale = {});
    // The creation date in the language's date locale.
    Q_INVOKABLE static QString date(const QVariant &seconds, const QString &locale = {});
    // "Unpaid", ...; "--" for a code outside 0 to 4.
    Q_INVOKABLE static QString stateText(const QVariant &status, const QString &locale = {});
    Q_INVOKABLE static QString stateTextColor(const QVariant &status);
    Q_INVOKABLE static QString stateBackgroundColor(const QVariant &status);
    // "Monthly/100GB"; "Monthly/--" without the traffic, "--" without either.
    Q_INVOKABLE static QString packageData(const QVariant &period, const QVariant &gigabytes, const QString &locale = {});
};
