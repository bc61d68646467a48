#pragma once

// What the order and plan screens compute of panel values, and the order list they keep.

#include "features/panel/order/user_order_entity.h"

#include <QAbstractListModel>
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
    // "Monthly/100GB".
    Q_INVOKABLE static QString packageData(const QVariant &period, const QVariant &gigabytes, const QString &locale = {});
};

// The order list a screen keeps: one row per order, its roles the order record's fields by
// their names in the record's table ("tradeNoText", "status", ...) and "order", the whole
// record. Rows are made as the view asks for them.
class OrderListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    using QAbstractListModel::QAbstractListModel;

    int count() const { return int(m_orders.size()); }
    Q_INVOKABLE void reset(const QVariantList &orders);
    // Puts `order` in place of the row (nothing for a row outside the list).
    Q_INVOKABLE void replace(int row, const QVariantMap &order);
    Q_INVOKABLE QVariantMap get(int row) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QVariantList m_orders;
};
