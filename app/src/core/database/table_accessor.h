#pragma once

// What the tables' accessors (the profile and geo-asset DAOs) build on: typed inserts and
// updates from partial rows, typed reads, deletes and watched reads of one table. Column
// names come from the table's definition; every value is bound, never spliced into SQL.

#include "core/database/app_database.h"
#include "core/database/table_definition.h"

#include <QList>
#include <QSqlError>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The tail of a statement after its table, with its values: "WHERE id = ?" and {id}, or
// "WHERE active = ? ORDER BY last_update LIMIT 1" and {1}. Empty: every row.
struct SqlClause {
    QString sql;
    QVariantList values;
};

enum class InsertMode {
    insert,          // a row whose key exists fails the statement
    insertOrIgnore,  // a row whose key exists is skipped
};

template <class Table>
class TableAccessor {
public:
    using Row = typename Table::Row;
    using Companion = typename Table::Companion;

    explicit TableAccessor(AppDatabase &database) : m_db(&database) {}
    AppDatabase &database() const { return *m_db; }

    // Writes the present columns; absent ones stay NULL.
    Result<void, DatabaseFailure> insert(const Companion &row, InsertMode mode = InsertMode::insert) const {
        auto columns = checkedColumns(row, WriteKind::insert);
        if (!columns)
            return failure(columns.error());
        QStringList names, marks;
        QVariantList values;
        for (const auto &c : *columns) {
            names << quotedName(c.name);
            marks << QStringLiteral("?");
            values << c.value;
        }
        const QString sql = QStringLiteral("INSERT %1INTO %2 (%3) VALUES (%4)")
                                .arg(mode == InsertMode::insertOrIgnore ? QStringLiteral("OR IGNORE ") : QString(),
                                     quotedName(table().name), names.join(QStringLiteral(", ")),
                                     marks.join(QStringLiteral(", ")));
        auto written = m_db->write(table().name, sql, values);
        if (!written)
            return failure(written.error());
        return {};
    }

    // Writes the present columns of the rows that `where` selects, leaving the others as
    // they are; answers how many rows changed.
    Result<int, DatabaseFailure> update(const Companion &changes, const SqlClause &where) const {
        auto columns = checkedColumns(changes, WriteKind::update);
        if (!columns)
            return failure(columns.error());
        if (columns->isEmpty())
            return 0;
        QStringList sets;
        QVariantList values;
        for (const auto &c : *columns) {
            sets << quotedName(c.name) + QStringLiteral(" = ?");
            values << c.value;
        }
        return m_db->write(table().name,
                           QStringLiteral("UPDATE %1 SET %2 %3").arg(quotedName(table().name), sets.join(QStringLiteral(", ")), where.sql),
                           values + where.values);
    }

    // Answers how many rows were deleted.
    Result<int, DatabaseFailure> remove(const SqlClause &where) const {
        return m_db->write(table().name, QStringLiteral("DELETE FROM %1 %2").arg(quotedName(table().name), where.sql),
                           where.values);
    }

    Result<QList<Row>, DatabaseFailure> select(const SqlClause &clause = {}) const {
        QStringList names;
        for (const QString &name : table().columnNames())
            names << quotedName(name);
        auto query = m_db->execute(
            QStringLiteral("SELECT %1 FROM %2 %3").arg(names.join(QStringLiteral(", ")), quotedName(table().name), clause.sql),
            clause.values);
        if (!query)
            return failure(query.error());
        QList<Row> rows;
        while (query->next()) {
            auto row = Table::read(query->record());
            if (!row)
                return failure(row.error());
            rows << std::move(*row);
        }
        if (query->lastError().isValid())
            return failure(DatabaseQueryFailure(sqlErrorText(query->lastError())));
        return rows;
    }

    // select(clause) now and after each committed change of this table.
    EventStream<Result<QList<Row>, DatabaseFailure>> watch(SqlClause clause = {}) const {
        const TableAccessor self = *this;
        return m_db->watch<QList<Row>>({table().name}, [self, clause] { return self.select(clause); });
    }

private:
    static const TableDefinition &table() { return Table::definition(); }

    static Result<BoundColumns, DatabaseFailure> checkedColumns(const Companion &row, WriteKind kind) {
        auto columns = Table::write(row);
        if (!columns)
            return columns;
        if (auto checked = checkBeforeWrite(table(), *columns, kind); !checked)
            return failure(checked.error());
        return columns;
    }

    AppDatabase *m_db;
};
