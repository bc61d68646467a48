/*
 * Opens one SQLite file, checks it, and runs statements on it. open() resolves the path, reads the
 * file's header, opens it through openFile() and asks findDamage() for SQLite's verdict. Damage
 * found by either check leads to keepAside(), after which openFile() runs on the now vacant path.
 * run() works only between a successful open() and close().
 */
#include "core/database/database_connection.h"

#include "core/directories/app_directories.h"
#include "core/utils/owner_only.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <atomic>
#include <exception>

namespace {
QString nextConnectionName() {
    // QtSql registers connections by name for the whole process, and adding a name again replaces
    // the earlier connection, so each instance takes a fresh number.
    static std::atomic<int> counter{0};
    return QStringLiteral("AppDatabase-%1").arg(++counter);
}

// The files SQLite keeps beside a database while it writes; they hold its pages too.
const QString kJournalSuffixes[] = {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};

// Only `damaged` lets the file be moved away; `unreadable` ends the opening and leaves it in
// place.
enum class Header { sound, damaged, unreadable };

// SQLite files begin with this header; an empty file is a new database.
Header readHeader(const QString &path, QString *problem) {
    QFile file(path);
    if (!file.exists() || file.size() == 0)
        return Header::sound;
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = file.errorString();
        return Header::unreadable;
    }
    // The explicit length keeps the closing zero byte, which belongs to the header. A non-empty
    // file shorter than 16 bytes compares unequal and counts as damaged.
    static const QByteArray header("SQLite format 3\0", 16);
    if (file.read(header.size()) != header) {
        *problem = QStringLiteral("file is not a database");
        return Header::damaged;
    }
    return Header::sound;
}

// SQLITE_CORRUPT and SQLITE_NOTADB, with or without their extended codes.
bool isDamage(const QSqlError &error) {
    bool ok = false;
    // An extended code carries its primary code in the low byte: 267 & 0xff is 11. A code that is
    // not a number leaves `ok` false and proves no damage.
    const int code = error.nativeErrorCode().toInt(&ok) & 0xff;
    return ok && (code == 11 || code == 26);
}
}  // namespace

DatabaseConnection::DatabaseConnection(std::function<QString()> resolveFile)
    : m_resolveFile(std::move(resolveFile)), m_name(nextConnectionName()) {}

// The source is left with an invalid m_db, so its destructor's close() returns early and does not
// remove the connection that now belongs here.
DatabaseConnection::DatabaseConnection(DatabaseConnection &&other) noexcept
    : m_resolveFile(std::move(other.m_resolveFile)),
      m_file(std::move(other.m_file)),
      m_name(std::exchange(other.m_name, QString())),
      m_db(std::exchange(other.m_db, QSqlDatabase())) {}

DatabaseConnection::~DatabaseConnection() { close(); }

Result<void, DatabaseFailure> DatabaseConnection::open() {
    m_keptAside.clear();
    m_damage.clear();
    try {
        m_file = m_resolveFile();
    } catch (const std::exception &e) {
        return failure(DatabaseOpenFailure{m_file, QString::fromUtf8(e.what())});
    }
    QString problem;
    switch (readHeader(m_file, &problem)) {
    case Header::unreadable:
        return failure(DatabaseOpenFailure{m_file, problem});
    case Header::damaged:
        m_damage = problem;
        break;
    case Header::sound: {
        // A failure to open is returned as it is, not taken for damage, so the file stays where it
        // was.
        if (auto opened = openFile(); !opened)
            return opened;
        const std::optional<QString> damage = findDamage();
        if (!damage)
            return {};
        m_damage = *damage;
        // Ends SQLite's hold on the file before it is renamed, and frees m_name for the second
        // openFile().
        close();
        break;
    }
    }
    if (auto kept = keepAside(); !kept)
        return kept;
    return openFile();
}

Result<void, DatabaseFailure> DatabaseConnection::openFile() {
    QFile file(m_file);
    // NewOnly makes creation fail, rather than truncate, if the file appears after this test.
    if (!file.exists()) {
        // Made owner-only before SQLite sees it: SQLite gives its journals the file's mode.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
            return failure(DatabaseOpenFailure{m_file, file.errorString()});
        file.close();
    } else {
        // Left readable by others by an older run. Best effort: a file SQLite cannot use fails below.
        file.setPermissions(kOwnerOnly);
        for (const QString &suffix : kJournalSuffixes)
            if (QFile::exists(m_file + suffix))
                QFile::setPermissions(m_file + suffix, kOwnerOnly);
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    m_db.setDatabaseName(m_file);
    if (!m_db.open()) {
        // Read before close(), which resets m_db and its last error with it.
        const QString message = sqlErrorText(m_db.lastError());
        close();
        return failure(DatabaseOpenFailure{m_file, message});
    }
    return {};
}

std::optional<QString> DatabaseConnection::findDamage() {
    QSqlQuery check(m_db);
    if (!check.exec(QStringLiteral("PRAGMA quick_check"))) {
        // Anything else (a busy or unreadable file) is no proof of damage: the statements report it.
        if (isDamage(check.lastError()))
            return sqlErrorText(check.lastError());
        return std::nullopt;
    }
    // A sound file gives the single row "ok"; otherwise up to three problems are joined for the
    // message.
    QStringList problems;
    while (check.next() && problems.size() < 3)
        problems << check.value(0).toString();
    if (problems.isEmpty() || problems == QStringList{QStringLiteral("ok")})
        return std::nullopt;
    return problems.join(QStringLiteral("; "));
}

Result<void, DatabaseFailure> DatabaseConnection::keepAside() {
    const QString base = m_file + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    // A name already taken gets "-2", then "-3" and so on, so an earlier kept file is not in the
    // way of the rename.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo::exists(aside + kJournalSuffixes[0]); ++n)
        aside = base + QStringLiteral("-%1").arg(n);
    const auto refused = [&](const QString &path, const QFile &file) {
        return failure(DatabaseOpenFailure{
            m_file, QStringLiteral("the file is damaged (%1) and %2 cannot be kept aside: %3").arg(m_damage, path, file.errorString())});
    };
    QFile damaged(m_file);
    // The database moves first: if this is refused, no journal has been parted from it.
    if (!damaged.rename(aside))
        return refused(m_file, damaged);
    QFile::setPermissions(aside, kOwnerOnly);
    // Set before the journals move, so the caller can log where the file went even when a journal
    // is refused.
    m_keptAside = aside;
    // A journal left beside the new file would be played into it.
    for (const QString &suffix : kJournalSuffixes) {
        QFile journal(m_file + suffix);
        // The same suffix on the new name keeps each journal paired with its database.
        if (journal.exists() && !journal.rename(aside + suffix))
            return refused(journal.fileName(), journal);
    }
    return {};
}

void DatabaseConnection::close() {
    if (!m_db.isValid())
        return;
    m_db.close();
    // Our handle must go before removeDatabase(), which warns while a handle still refers to the
    // connection. The invalid m_db also makes a second close() do nothing.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

Result<QSqlQuery, DatabaseFailure> DatabaseConnection::run(const QString &sql, const QVariantList &values) {
    if (!m_db.isOpen())
        return failure(DatabaseQueryFailure(QStringLiteral("the database is not open")));
    QSqlQuery query(m_db);
    // Rows are not cached for going back, so callers can only step onward through the result.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return failure(DatabaseQueryFailure(sqlErrorText(query.lastError())));
    // Values fill the statement's placeholders by position, in list order.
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
    // The lambda puts the lookup off until open(), which turns a std::exception from it into an
    // open failure.
    return DatabaseConnection([] { return AppDirectories::getDatabaseDirectory() + QStringLiteral("/db.sqlite"); });
}
