#pragma once

// What the order and plan screens compute of panel values.

#include "panel/order/user_order_entity.h"

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppContainer;
class QJSEngine;
class QQmlEngine;
class Translations;

// Display texts of orders in the current language, as the QML singleton OrderFormat. The
// `locale` arguments only let a binding follow the language; a missing value reads "--".
class OrderFormat : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    static inline const QString kMissing = QStringLiteral("--");

    // Without `t`, every text that needs a language reads "--".
    explicit OrderFormat(const Translations *t, QObject *parent = nullptr) : QObject(parent), m_translations(t) {}
    static std::unique_ptr<OrderFormat> create(AppContainer &container);
    static OrderFormat *create(QQmlEngine *, QJSEngine *);

    // The period's display name ("Monthly").
    Q_INVOKABLE QString periodName(const QVariant &period, const QString &locale = {}) const;
    // The creation date in the language's date locale.
    Q_INVOKABLE QString date(const QVariant &seconds, const QString &locale = {}) const;
    // "Unpaid", ...; "--" for a code outside 0 to 4.
    Q_INVOKABLE QString stateText(const QVariant &status, const QString &locale = {}) const;
    Q_INVOKABLE static QString stateTextColor(const QVariant &status);
    Q_INVOKABLE static QString stateBackgroundColor(const QVariant &status);
    // "Monthly/100GB"; "Monthly/--" without the traffic, "--" without either.
    Q_INVOKABLE QString packageData(const QVariant &period, const QVariant &gigabytes, const QString &locale = {}) const;

private:
    const Translations *m_translations;
};
