#include "core/database/database_connection.h"

#include "core/directories/app_directories.h"

#include <QFile>
#include <QSqlError>
#include <atomic>
#include <exception>

namespace {
QString nextConnectionName() {
    static std::atomic<int> counter{0};
    return QStringLiteral("AppDatabase-%1").arg(++counter);
}

// SQLite files begin with this header; an empty file is a new database.
bool looksLikeSqlite(const QString &path, QString *problem) {
    QFile file(path);
    if (!file.exists() || file.size() == 0)
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = file.errorString();
        return false;
    }
    static const QByteArray header("SQLite format 3\0", 16);
    if (file.read(header.size()) != header) {
        *problem = QStringLiteral("file is not a database");
        return false;
    }
    return true;
}
}  // namespace

DatabaseConnection::DatabaseConnection(std::function<QString()> resolveFile)
    : m_resolveFile(std::move(resolveFile)), m_name(nextConnectionName()) {}

DatabaseConnection::DatabaseConnection(DatabaseConnection &&other) noexcept
    : m_resolveFile(std::move(other.m_resolveFile)),
      m_file(std::move(other.m_file)),
      m_name(std::exchange(other.m_name, QString())),
      m_db(std::exchange(other.m_db, QSqlDatabase())) {}

DatabaseConnection::~DatabaseConnection() { close(); }

Result<void, DatabaseFailure> DatabaseConnection::open() {
    try {
        m_file = m_resolveFile();
    } catch (const std::exception &e) {
        return failure(DatabaseOpenFailure{m_file, QString::fromUtf8(e.what())});
    }
    QString problem;
    if (!looksLikeSqlite(m_file, &problem))
        return failure(DatabaseOpenFailure{m_file, problem});
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(m_file);
    if (!m_db.open()) {
        const QString message = sqlErrorText(m_db.lastError());
        close();
        return failure(DatabaseOpenFailure{m_file, message});
    }
    return {};
}

void DatabaseConnection::close() {
    if (!m_db.isValid())
        return;
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

Result<QSqlQuery, DatabaseFailure> DatabaseConnection::run(const QString &sql, const QVariantList &values) {
    if (!m_db.isOpen())
        return failure(DatabaseQueryFailure(QStringLiteral("the database is not open")));
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return failure(DatabaseQueryFailure(sqlErrorText(query.lastError())));
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        return failure(DatabaseQueryFailure(sqlErrorText(query.lastError())));
    return query;
}

QString sqlErrorText(const QSqlError &error) {
    return error.databaseText().isEmpty() ? error.text() : error.databaseText();
}

DatabaseConnection openConnection() {
    return DatabaseConnection([] { return AppDirectories::getDatabaseDirectory() + QStringLiteral("/db.sqlite"); });
}
