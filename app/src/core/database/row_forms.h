#pragma once

// The forms every row and partial row shares, written once over a table's column list: a
// callable `columns(visit, rows...)` that calls visit(fieldName, columnName, row.field...) for
// every column in table order.

#include "core/database/table_definition.h"
#include "core/utils/value_text.h"

#include <QJsonObject>
#include <QJsonValue>

// The keyed form's values: enumerations by name, date-times as milliseconds since the
// epoch, durations in whole seconds (as stored).
inline QJsonValue columnJson(const QString &value) { return value; }
inline QJsonValue columnJson(bool value) { return value; }
inline QJsonValue columnJson(qint64 value) { return value; }
inline QJsonValue columnJson(const QDateTime &value) { return value.toMSecsSinceEpoch(); }
inline QJsonValue columnJson(std::chrono::microseconds value) {
    return qint64(std::chrono::duration_cast<std::chrono::seconds>(value).count());
}
template <class E>
    requires std::is_enum_v<E>
QJsonValue columnJson(E value) {
    return memberName(value);
}
template <class T>
QJsonValue columnJson(const std::optional<T> &value) {
    return value ? columnJson(*value) : QJsonValue(QJsonValue::Null);
}

// "Type(field: value, ...)"; callers may add fields before closing it.
template <class Row, class Columns>
FieldsText rowFields(const char *type, const Row &row, Columns columns) {
    FieldsText text{QString::fromLatin1(type)};
    columns([&text](const char *field, const char *, const auto &value) { text.add(field, columnText(value)); }, row);
    return text;
}

template <class Row, class Columns>
QJsonObject rowJson(const Row &row, Columns columns) {
    QJsonObject json;
    columns([&json](const char *field, const char *, const auto &value) {
        json.insert(QLatin1String(field), columnJson(value));
    }, row);
    return json;
}

// Over the keyed form, which equal rows share.
size_t rowHash(const QJsonObject &json, size_t seed);

template <class Companion, class Columns>
Companion companionCopyWith(Companion row, const Companion &changes, Columns columns) {
    columns([](const char *, const char *, auto &target, const auto &change) {
        if (change.present())
            target = change;
    }, row, changes);
    if (changes.rowid.present())
        row.rowid = changes.rowid;
    return row;
}

template <class Companion, class Columns>
QString companionText(const char *type, const Companion &row, Columns columns) {
    return rowFields(type, row, columns).add("rowid", columnText(row.rowid)).text();
}

template <class Companion, class Columns>
Result<BoundColumns, DatabaseFailure> companionColumns(const QString &table, const Companion &row, Columns columns) {
    ColumnWriter writer(table);
    columns([&writer](const char *, const char *column, const auto &value) { writer.add(column, value); }, row);
    writer.add("rowid", row.rowid);
    return writer.finish();
}
