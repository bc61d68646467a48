/*
 * Keeps rows of values, shows them to QML by role and carries the model from one list to the next.
 * setRows() first tries followRows(), which matches rows by the key in their first value and
 * signals removals, insertions, reordering and changed values separately. If a key repeats in
 * either list, resetRows() replaces everything at once. replace() edits a single row in place.
 */
#include "core/model/record_list_model.h"

#include <QHash>

RecordListModel::RecordListModel(QByteArrayList roles, QObject *parent)
    : QAbstractListModel(parent), m_roles(std::move(roles)) {}

// A list has no children, so a valid parent has no rows.
int RecordListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant RecordListModel::data(const QModelIndex &index, int role) const {
    // Turns away indexes of another model, rows out of range and child indexes, so the at() below
    // stays within the list.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Undoes the numbering of roleNames(): Qt::UserRole + 1 is column 0. Built-in roles such as
    // Qt::DisplayRole come out negative and give an empty value.
    const qsizetype column = role - Qt::UserRole - 1;
    const QVariantList &row = m_rows.at(index.row());
    return column >= 0 && column < row.size() ? row.at(column) : QVariant();
}

QHash<int, QByteArray> RecordListModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (qsizetype i = 0; i < m_roles.size(); ++i)
        names.insert(Qt::UserRole + 1 + int(i), m_roles[i]);
    return names;
}

QVariantMap RecordListModel::get(int row) const {
    QVariantMap values;
    if (row < 0 || row >= m_rows.size())
        return values;
    // value(i) gives an empty QVariant where a row is shorter than the role list.
    for (qsizetype i = 0; i < m_roles.size(); ++i)
        values.insert(QString::fromLatin1(m_roles[i]), m_rows[row].value(i));
    return values;
}

void RecordListModel::replace(int row, const QVariantMap &values) {
    if (row < 0 || row >= m_rows.size())
        return;
    // Works on a copy, so the result can be compared with the old row and no signal goes out when
    // nothing differs.
    QVariantList next = m_rows[row];
    for (qsizetype i = 0; i < m_roles.size() && i < next.size(); ++i) {
        const auto found = values.constFind(QString::fromLatin1(m_roles[i]));
        if (found != values.cend())
            next[i] = *found;
    }
    if (next == m_rows[row])
        return;
    m_rows[row] = std::move(next);
    Q_EMIT dataChanged(index(row), index(row));
}

namespace {
QString rowKey(const QVariantList &row) { return row.value(0).toString(); }

// Each key once: the rows of such lists can be followed by their keys.
bool distinctKeys(const QList<QVariantList> &rows, QHash<QString, qsizetype> *rowOfKey) {
    rowOfKey->reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString key = rowKey(rows[i]);
        if (rowOfKey->contains(key))
            return false;
        rowOfKey->insert(key, i);
    }
    return true;
}
}  // namespace

void RecordListModel::setRows(QList<QVariantList> rows) {
    if (!followRows(rows))
        resetRows(std::move(rows));
}

void RecordListModel::resetRows(QList<QVariantList> rows) {
    // Compared before the move below, which replaces the old size.
    const bool countMoves = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countMoves)
        Q_EMIT countChanged();
}

bool RecordListModel::followRows(QList<QVariantList> &next) {
    QHash<QString, qsizetype> oldRow, newRow;
    // Both lists are checked before anything changes, so after a false setRows() can still reset
    // from the untouched rows.
    if (!distinctKeys(m_rows, &oldRow) || !distinctKeys(next, &newRow))
        return false;
    const qsizetype count = m_rows.size();
    // Rows whose key left go, a run at a time from the end; newcomers join at the end.
    for (qsizetype end = m_rows.size(); end > 0;) {
        // Going from the end keeps the numbers of the earlier rows valid. With rows A B C D and a
        // next list A D, D stays, then C and B form one run (first 1, end 3) that is removed with
        // a single signal, and A stays.
        if (newRow.contains(rowKey(m_rows[end - 1]))) {
            --end;
            continue;
        }
        qsizetype first = end - 1;
        while (first > 0 && !newRow.contains(rowKey(m_rows[first - 1])))
            --first;
        beginRemoveRows({}, int(first), int(end - 1));
        m_rows.remove(first, end - first);
        endRemoveRows();
        end = first;
    }
    QList<QVariantList> joining;
    for (const QVariantList &row : next)
        if (!oldRow.contains(rowKey(row)))
            joining << row;
    if (!joining.isEmpty()) {
        const int first = int(m_rows.size());
        beginInsertRows({}, first, first + int(joining.size()) - 1);
        m_rows << joining;
        endInsertRows();
    }

    // The same keys now, perhaps in another order: a new order (a list sorted by a value that
    // changes) moves the rows instead of making them again.
    bool sameOrder = true;
    // m_rows now holds exactly the keys of next, each once, so both lists have the same length and
    // one index serves both.
    for (qsizetype i = 0; sameOrder && i < next.size(); ++i)
        sameOrder = rowKey(m_rows[i]) == rowKey(next[i]);
    if (sameOrder) {
        for (qsizetype i = 0; i < next.size(); ++i) {
            // An unchanged row sends no signal, so the view does not read it again.
            if (next[i] == m_rows[i])
                continue;
            m_rows[i] = std::move(next[i]);
            const QModelIndex at = index(int(i));
            Q_EMIT dataChanged(at, at);
        }
    } else {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // Fetched after layoutAboutToBeChanged, because views may create persistent indexes in
        // answer to that signal.
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        // Each index follows its key: if B was row 1 and is row 0 in next, its index moves to row
        // 0. The keys are read from m_rows, so this has to come before the new rows are moved in.
        for (const QModelIndex &at : before)
            after << index(int(newRow.value(rowKey(m_rows[at.row()]))), at.column());
        m_rows = std::move(next);
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        // The moved rows' values may have changed with their places.
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1));
    }
    // Compared with the size at the start: one row gone and one joined leaves the count as it was
    // and sends no signal.
    if (m_rows.size() != count)
        Q_EMIT countChanged();
    return true;
}

#include "moc_record_list_model.cpp"
