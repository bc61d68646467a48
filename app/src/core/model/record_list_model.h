#pragma once

#include "core/utils/json_record.h"

#include <QAbstractListModel>
#include <QList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// A list of records for QML: one role per field of the record's table, named by its JSON key
// (secrets have none), as a single record's QML form names them. A new list is followed by
// the rows' keys (the first role): rows whose key left are removed, newcomers inserted, a new
// order is a layout change and only rows whose values differ change, so a view keeps the
// delegates of the rows that stay. Lists that give a key twice reset the model.
class RecordListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("handed out by a holder")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // A model whose rows are records of R (which gives `static const Table<R> &jsonTable()`).
    template <class R>
    static QByteArrayList rolesOf() {
        return json_record::qmlNames(R::jsonTable());
    }
    // The same followed by roles of values a holder makes of each record (a card's texts).
    template <class R>
    static QByteArrayList rolesOf(const QByteArrayList &made) {
        return json_record::qmlNames(R::jsonTable()) + made;
    }
    explicit RecordListModel(QByteArrayList roles, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

    template <class R>
    void setRecords(const QList<R> &records) {
        QList<QVariantList> rows;
        rows.reserve(records.size());
        for (const R &record : records)
            rows << json_record::qmlRow(record, R::jsonTable());
        setRows(std::move(rows));
    }
    // Each row followed by `made(record)`: the values of the made roles, in their order.
    template <class R, class Made>
    void setRecords(const QList<R> &records, Made made) {
        QList<QVariantList> rows;
        rows.reserve(records.size());
        for (const R &record : records)
            rows << json_record::qmlRow(record, R::jsonTable()) + made(record);
        setRows(std::move(rows));
    }
    // The same list, all rows made anew (another list altogether).
    template <class R>
    void resetRecords(const QList<R> &records) {
        QList<QVariantList> rows;
        rows.reserve(records.size());
        for (const R &record : records)
            rows << json_record::qmlRow(record, R::jsonTable());
        resetRows(std::move(rows));
    }

    // The row's values by role name; empty outside the list.
    Q_INVOKABLE QVariantMap get(int row) const;
    // Takes the values `values` names (a record's QML form) into the row, keeping the others;
    // nothing for a row outside the list.
    Q_INVOKABLE void replace(int row, const QVariantMap &values);

Q_SIGNALS:
    void countChanged();

protected:
    // Each row holds one value per role, in the roles' order.
    void setRows(QList<QVariantList> rows);
    void resetRows(QList<QVariantList> rows);

private:
    // Moves the rows to the next list by their keys; false (nothing changed) when either list
    // gives a key twice.
    bool followRows(QList<QVariantList> &next);

    QByteArrayList m_roles;
    QList<QVariantList> m_rows;
};
