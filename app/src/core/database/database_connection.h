#pragma once

#include "core/database/database_failure.h"
#include "core/utils/result.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>

// One SQLite connection (QtSql's QSQLITE driver, the system's libsqlite3) on the UI thread.
// Nothing touches the disk until open(): the file's path is resolved then.
class DatabaseConnection {
public:
    // `resolveFile` answers the database file's path; it may throw when the folder cannot
    // be made.
    explicit DatabaseConnection(std::function<QString()> resolveFile);
    DatabaseConnection(DatabaseConnection &&other) noexcept;
    DatabaseConnection &operator=(DatabaseConnection &&) = delete;
    ~DatabaseConnection();

    // Opens the file, creating it when missing. A file that is not SQLite is refused
    // without being written to.
    Result<void, DatabaseFailure> open();
    void close();

    // One statement with its values bound, never spliced into the text.
    Result<QSqlQuery, DatabaseFailure> run(const QString &sql, const QVariantList &values = {});

    // The resolved path; empty before open().
    const QString &file() const { return m_file; }

private:
    std::function<QString()> m_resolveFile;
    QString m_file;
    QString m_name;  // QtSql's connection name, one per instance
    QSqlDatabase m_db;
};

// The most telling text of a QtSql error: SQLite's own message when there is one.
QString sqlErrorText(const QSqlError &error);

// The connection of the application's database: "db.sqlite" in the database folder.
DatabaseConnection openConnection();
