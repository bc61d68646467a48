#pragma once

// Records read from and written to JSON by one table of their fields: each row names the
// JSON key, the name in the text form and the member. Reading is strict (json_read: a
// member of the wrong kind throws FormatError naming the key; missing optional members read
// as null, a missing plain member throws; extra members are ignored); writing gives every
// key in table order, nulls included; the text form is "Type(name: value, ...)". The QML
// form is a map (or a list model's row) under the JSON keys, secrets left out.

#include "core/utils/json_read.h"
#include "core/utils/value_text.h"

#include <QByteArrayList>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>
#include <vector>

namespace json_record {

// A member the plain kinds do not cover (a nested record, a list of records, a raw value).
template <class R>
struct Custom {
    void (*read)(R &record, const nlohmann::json &object, const char *key);
    nlohmann::ordered_json (*write)(const R &record);
    QString (*text)(const R &record);
    QVariant (*qml)(const R &record);
};

enum Flags : unsigned {
    plain = 0,
    numberAsText = 1,       // a text member that also takes a number, kept as its decimal text
    redacted = 2,           // a secret: "[redacted]" in the text form, left out of the QML form
    leftOutWhenAbsent = 4,  // writing leaves an absent member out instead of writing null
};

template <class R>
struct Field {
    using Member = std::variant<std::optional<qint64> R::*, std::optional<double> R::*, std::optional<QString> R::*,
                                std::optional<bool> R::*, std::optional<QStringList> R::*, qint64 R::*, QString R::*,
                                Custom<R>>;
    const char *key;
    const char *name;  // in the text form
    Member member;
    unsigned flags = plain;
};

template <class R>
using Table = std::vector<Field<R>>;

// Texts of the plain kinds: null, 12, 12.5, true, [a, b].
QString valueText(const std::optional<qint64> &value);
QString valueText(const std::optional<double> &value);
QString valueText(const std::optional<QString> &value);
QString valueText(const std::optional<bool> &value);
QString valueText(const std::optional<QStringList> &value);
inline QString valueText(qint64 value) { return QString::number(value); }
inline QString valueText(const QString &value) { return value; }
nlohmann::ordered_json toJson(const std::optional<QString> &value);
nlohmann::ordered_json toJson(const std::optional<QStringList> &value);
inline nlohmann::ordered_json toJson(qint64 value) { return value; }
inline nlohmann::ordered_json toJson(const QString &value) { return value.toStdString(); }
template <class T>
nlohmann::ordered_json toJson(const std::optional<T> &value) {
    return value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json();
}

template <class T>
bool isPresent(const std::optional<T> &value) { return value.has_value(); }
template <class T>
bool isPresent(const T &) { return true; }

// A member's QML value; null when absent.
template <class T>
QVariant qmlValue(const std::optional<T> &value) { return value ? QVariant::fromValue(*value) : QVariant::fromValue(nullptr); }
template <class T>
QVariant qmlValue(const T &value) { return QVariant::fromValue(value); }
// A raw JSON value (a member the record keeps as JSON): lists and objects nested as QML
// lists and maps.
QVariant qmlValue(const nlohmann::json &value);

// `what` names the value in the failure when it is no object ("a record must be an object").
template <class R>
void read(R &record, const nlohmann::json &object, const Table<R> &table, const char *what = "a record") {
    json_read::object(object, what);
    for (const Field<R> &field : table) {
        std::visit(
            [&](auto member) {
                using M = decltype(member);
                if constexpr (std::is_same_v<M, Custom<R>>)
                    member.read(record, object, field.key);
                else if constexpr (std::is_same_v<M, std::optional<qint64> R::*>)
                    record.*member = json_read::optionalInteger(object, field.key);
                else if constexpr (std::is_same_v<M, std::optional<double> R::*>)
                    record.*member = json_read::optionalReal(object, field.key);
                else if constexpr (std::is_same_v<M, std::optional<bool> R::*>)
                    record.*member = json_read::optionalBool(object, field.key);
                else if constexpr (std::is_same_v<M, std::optional<QStringList> R::*>)
                    record.*member = json_read::optionalTextList(object, field.key);
                else if constexpr (std::is_same_v<M, qint64 R::*>)
                    record.*member = json_read::integer(object, field.key);
                else if constexpr (std::is_same_v<M, QString R::*>)
                    record.*member = json_read::text(object, field.key);
                else if (field.flags & numberAsText)
                    record.*member = json_read::optionalTextOrNumber(object, field.key);
                else
                    record.*member = json_read::optionalText(object, field.key);
            },
            field.member);
    }
}

template <class R>
nlohmann::ordered_json write(const R &record, const Table<R> &table) {
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const Field<R> &field : table) {
        nlohmann::ordered_json value = std::visit(
            [&](auto member) -> nlohmann::ordered_json {
                if constexpr (std::is_same_v<decltype(member), Custom<R>>)
                    return member.write(record);
                else
                    return toJson(record.*member);
            },
            field.member);
        if (!(value.is_null() && (field.flags & leftOutWhenAbsent)))
            object[field.key] = std::move(value);
    }
    return object;
}

template <class R>
QString text(const QString &type, const R &record, const Table<R> &table) {
    FieldsText fields(type);
    for (const Field<R> &field : table) {
        const QString value = std::visit(
            [&](auto member) -> QString {
                if constexpr (std::is_same_v<decltype(member), Custom<R>>)
                    return member.text(record);
                else if ((field.flags & redacted) && isPresent(record.*member))
                    return QStringLiteral("[redacted]");
                else
                    return valueText(record.*member);
            },
            field.member);
        fields.add(QString::fromLatin1(field.name), value);
    }
    return fields.text();
}

// The JSON keys of the fields the QML form shows, in table order (secrets left out).
template <class R>
QByteArrayList qmlNames(const Table<R> &table) {
    QByteArrayList names;
    for (const Field<R> &field : table)
        if (!(field.flags & redacted))
            names << QByteArray(field.key);
    return names;
}

// The values of those fields, in the same order: a list model's row.
template <class R>
QVariantList qmlRow(const R &record, const Table<R> &table) {
    QVariantList row;
    for (const Field<R> &field : table) {
        if (field.flags & redacted)
            continue;
        row << std::visit(
            [&](auto member) -> QVariant {
                if constexpr (std::is_same_v<decltype(member), Custom<R>>)
                    return member.qml ? member.qml(record) : QVariant();
                else
                    return qmlValue(record.*member);
            },
            field.member);
    }
    return row;
}

// One record as QML reads it: its fields under their JSON keys, secrets left out.
template <class R>
QVariantMap qmlForm(const R &record, const Table<R> &table) {
    const QByteArrayList names = qmlNames(table);
    const QVariantList row = qmlRow(record, table);
    QVariantMap map;
    for (qsizetype i = 0; i < names.size(); ++i)
        map.insert(QString::fromLatin1(names[i]), row[i]);
    return map;
}

// The JSON reader, writer and text form of a record R that gives its table as
// `static const Table<R> &jsonTable()` and its name as `static constexpr const char *typeName`.
template <class R>
struct TableRecord {
    // Throws FormatError naming the member of the wrong kind.
    static R fromJson(const nlohmann::json &json) {
        R record;
        read(record, json, R::jsonTable());
        return record;
    }
    // Every key in table order, nulls included.
    nlohmann::ordered_json toJson() const { return write(self(), R::jsonTable()); }
    QString toString() const { return text(QString::fromLatin1(R::typeName), self(), R::jsonTable()); }
    QVariantMap toQml() const { return qmlForm(self(), R::jsonTable()); }

private:
    const R &self() const { return static_cast<const R &>(*this); }
};

// The same for a value record: with `bool operator==(const R &) const = default;` it
// compares every field.
template <class R>
struct ValueTableRecord : TableRecord<R> {
    bool operator==(const ValueTableRecord &) const { return true; }  // no fields of its own
};

}  // namespace json_record
