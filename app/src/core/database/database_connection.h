#pragma once

#include "core/database/database_failure.h"
#include "core/utils/result.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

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

    // Opens the file, creating it when missing; the file and its journals are their owner's
    // alone. A damaged file (not SQLite, cut short, or with broken pages) is kept aside under
    // a new name, never written to or removed, and a new empty file takes its place.
    Result<void, DatabaseFailure> open();
    void close();

    // One statement with its values bound, never spliced into the text.
    Result<QSqlQuery, DatabaseFailure> run(const QString &sql, const QVariantList &values = {});

    // The resolved path; empty before open().
    const QString &file() const { return m_file; }
    // Where the last open() put a damaged file, and what was wrong with it; empty when it
    // found none.
    const QString &keptAside() const { return m_keptAside; }
    const QString &damage() const { return m_damage; }

private:
    Result<void, DatabaseFailure> openFile();
    // SQLite's own verdict on the open file: empty when it is sound.
    std::optional<QString> findDamage();
    Result<void, DatabaseFailure> keepAside();

    std::function<QString()> m_resolveFile;
    QString m_file;
    QString m_keptAside;
    QString m_damage;
    QString m_name;  // QtSql's connection name, one per instance
    QSqlDatabase m_db;
};

// The most telling text of a QtSql error: SQLite's own message when there is one.
QString sqlErrorText(const QSqlError &error);

// The connection of the application's database: "db.sqlite" in the database folder.
DatabaseConnection openConnection();
