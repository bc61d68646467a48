#pragma once

// The shape of a table and the two passages between typed values and SQL: reading a result
// row by column name, and turning the present columns of a partial row into bound values.

#include "core/database/database_failure.h"
#include "core/database/value.h"
#include "core/utils/result.h"
#include "core/utils/value_text.h"

#include <QDateTime>
#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <chrono>
#include <optional>
#include <type_traits>

// "name", as SQL writes a table's or a column's name.
inline QString quotedName(const QString &name) { return u'"' + name + u'"'; }

struct ColumnDefinition {
    QString name;
    QString sqlType;       // "TEXT" or "INTEGER"
    bool nullable = false;
    bool boolean = false;  // INTEGER holding 0 or 1, guarded by a CHECK
    bool nonEmpty = false; // a text of at least 1 character, checked before each write
};

struct TableDefinition {
    QString name;
    QList<ColumnDefinition> columns;
    QStringList constraints;  // table constraints, e.g. "PRIMARY KEY (\"id\")"

    QStringList columnNames() const;
    // CREATE TABLE IF NOT EXISTS with every column, its type, nullability and check, then
    // the table constraints.
    QString createSql() const;
};

// The columns a write sets, in column order; "rowid" last when present.
struct BoundColumn {
    QString name;
    QVariant value;
};
using BoundColumns = QList<BoundColumn>;

enum class WriteKind { insert, update };

// Checks the present columns of a partial row before any SQL runs: a non-empty column must
// not be given an empty text, and an insert must set every NOT NULL column (no column has a
// default). The first offending column, in column order, fails the write.
Result<void, DatabaseFailure> checkBeforeWrite(const TableDefinition &table, const BoundColumns &columns,
                                               WriteKind kind);

// Reads typed values from one result row by column name ("prefix.column" with a prefix, for
// joined queries). The first value that is missing or of the wrong kind is kept as the
// failure; `finish` answers it or the row.
class RecordReader {
public:
    RecordReader(const QSqlRecord &record, QString table, QString prefix = {});

    QString text(const char *column);
    std::optional<QString> optionalText(const char *column);
    bool boolean(const char *column);
    std::optional<qint64> optionalInteger(const char *column);
    QDateTime dateTime(const char *column);
    std::optional<QDateTime> optionalDateTime(const char *column);
    std::optional<std::chrono::microseconds> optionalDuration(const char *column);
    // An enumeration by member name (memberByName(name, E{}), found next to it).
    template <class E>
    E enumeration(const char *column) {
        const QString name = text(column);
        if (m_failure)
            return E{};
        if (auto value = memberByName(name, E{}))
            return *value;
        fail(column, QStringLiteral("\"%1\" names no member").arg(name));
        return E{};
    }

    template <class Row>
    Result<Row, DatabaseFailure> finish(Row row) const {
        if (m_failure)
            return failure(*m_failure);
        return row;
    }

private:
    std::optional<QVariant> field(const char *column);
    std::optional<QVariant> nonNull(const char *column);
    // The value when it is not NULL and SQLite holds it as `kind`.
    std::optional<QVariant> optionalOfKind(const char *column, QMetaType::Type kind, const char *kindName);
    void fail(const char *column, const QString &message);

    const QSqlRecord &m_record;
    QString m_table;
    QString m_prefix;
    std::optional<DatabaseFailure> m_failure;
};

// Turns the present columns of a partial row into bound values. A date-time that cannot be
// stored fails the write.
class ColumnWriter {
public:
    explicit ColumnWriter(QString table) : m_table(std::move(table)) {}

    template <class T>
    ColumnWriter &add(const char *column, const Value<T> &value) {
        if (value.present())
            m_columns << BoundColumn{QString::fromLatin1(column), toSql(column, value.value())};
        return *this;
    }
    Result<BoundColumns, DatabaseFailure> finish() const;

private:
    QVariant toSql(const char *, const QString &value) const;
    QVariant toSql(const char *, bool value) const { return qint64(value ? 1 : 0); }
    QVariant toSql(const char *, qint64 value) const { return value; }
    QVariant toSql(const char *column, const QDateTime &value);
    QVariant toSql(const char *, std::chrono::microseconds value) const;
    template <class E>
        requires std::is_enum_v<E>
    QVariant toSql(const char *, E value) const {
        return memberName(value);
    }
    template <class T>
    QVariant toSql(const char *column, const std::optional<T> &value) {
        if (!value)
            return QVariant(nullOf<T>());
        return toSql(column, *value);
    }
    template <class T>
    static QMetaType nullOf() {
        if constexpr (std::is_same_v<T, QString> || std::is_same_v<T, QDateTime> || std::is_enum_v<T>)
            return QMetaType::fromType<QString>();
        else
            return QMetaType::fromType<qint64>();
    }

    QString m_table;
    BoundColumns m_columns;
    std::optional<DatabaseFailure> m_failure;
};

// The renderings of column values in the rows' and partial rows' text forms.
inline QString columnText(const QString &value) { return value; }
inline QString columnText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }
inline QString columnText(qint64 value) { return QString::number(value); }
inline QString columnText(const QDateTime &value) { return dateTimeText(value); }
inline QString columnText(std::chrono::microseconds value) { return durationText(value); }
template <class E>
    requires std::is_enum_v<E>
QString columnText(E value) {
    return textForm(value);
}
template <class T>
QString columnText(const std::optional<T> &value) {
    return value ? columnText(*value) : QStringLiteral("null");
}
// "Value(x)" or "Value.absent()"
template <class T>
QString columnText(const Value<T> &value) {
    return value.present() ? QStringLiteral("Value(%1)").arg(columnText(value.value())) : QStringLiteral("Value.absent()");
}
