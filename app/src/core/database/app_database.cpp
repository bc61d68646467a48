#include "core/database/app_database.h"

#include "core/container/app_container.h"

#include <QFileInfo>

AppDatabase::AppDatabase(DatabaseConnection connection, DatabaseSchema schema)
    : m_connection(std::move(connection)), m_schema(std::move(schema)) {}

AppDatabase::~AppDatabase() = default;

std::unique_ptr<AppDatabase> AppDatabase::create(AppContainer &container) {
    return std::make_unique<AppDatabase>(openConnection(), container.get<DatabaseSchema>());
}

Result<void, DatabaseFailure> AppDatabase::ensureOpen() {
    switch (m_state) {
    case State::open:
    case State::opening:  // the opening's own statements
        return {};
    case State::failed:
        return failure(*m_openFailure);
    case State::closed:
        break;
    }
    m_state = State::opening;
    auto opened = openAndMigrate();
    if (!opened) {
        // Whatever went wrong, the failure names the file.
        const DatabaseFailure &error = opened.error();
        m_openFailure = error.as<DatabaseOpenFailure>() ? error : DatabaseOpenFailure{file(), error.detail()};
        m_state = State::failed;
        m_connection.close();
        log().error(QStringLiteral("cannot open database [%1]").arg(m_openFailure->as<DatabaseOpenFailure>()->file),
                    m_openFailure->toString());
        return failure(*m_openFailure);
    }
    m_state = State::open;
    return {};
}

namespace {
// Once the file is known to be ours and current (a file this version cannot use is left as it
// was): a write-ahead log synced at checkpoints only. A commit then costs no disk sync of its
// own and still survives a crash of the program; a power cut may lose the last commits, never
// the file. Where the file system cannot hold the log, SQLite keeps its rollback journal.
void switchToWriteAheadLog(DatabaseConnection &connection) {
    for (const QString &pragma : {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=NORMAL")})
        if (auto set = connection.run(pragma))
            set->finish();
}
}  // namespace

Result<void, DatabaseFailure> AppDatabase::openAndMigrate() {
    auto opened = m_connection.open();
    if (!m_connection.keptAside().isEmpty())
        log().error(QStringLiteral("database file [%1] is damaged, kept aside as [%2]; starting with a new database")
                        .arg(file(), m_connection.keptAside()),
                    m_connection.damage());
    if (!opened)
        return opened;
    auto query = m_connection.run(QStringLiteral("PRAGMA user_version"));
    if (!query)
        return failure(query.error());
    const int version = query->next() ? query->value(0).toInt() : 0;
    query->finish();
    const int schemaVersion = m_schema.version;
    if (version > schemaVersion)
        return failure(DatabaseOpenFailure{
            file(), QStringLiteral("schema version %1 is newer than %2, the newest this version of the application knows")
                        .arg(version)
                        .arg(schemaVersion)});
    if (version == 0) {
        // A new, empty file has nothing to keep as it was: its tables go straight to the log.
        if (QFileInfo(file()).size() == 0)
            switchToWriteAheadLog(m_connection);
        auto created = transaction([this]() -> Result<void, DatabaseFailure> {
            for (const TableDefinition &table : m_schema.tables)
                if (auto made = execute(table.createSql()); !made)
                    return failure(made.error());
            for (const SchemaWork &populate : m_schema.populate)
                if (auto populated = populate(*this); !populated)
                    return populated;
            return setUserVersion(m_schema.version);
        });
        if (created)
            switchToWriteAheadLog(m_connection);
        return created;
    }
    for (int from = version; from < schemaVersion; ++from) {
        auto step = transaction([this, from]() -> Result<void, DatabaseFailure> {
            if (auto migrated = migrateFrom(from); !migrated)
                return migrated;
            return setUserVersion(from + 1);
        });
        if (!step)
            return step;
    }
    switchToWriteAheadLog(m_connection);
    return {};
}


Result<void, DatabaseFailure> AppDatabase::migrateFrom(int version) {
    const auto step = m_schema.migrations.constFind(version);
    if (step == m_schema.migrations.cend() || !*step)
        return failure(DatabaseOpenFailure{file(), QStringLiteral("Unknown migration from %1").arg(version)});
    return (*step)(*this);
}

Result<void, DatabaseFailure> AppDatabase::setUserVersion(int version) {
    // A pragma takes no bound values; the number is ours.
    auto set = execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
    if (!set)
        return failure(set.error());
    return {};
}

Result<QSqlQuery, DatabaseFailure> AppDatabase::execute(const QString &sql, const QVariantList &values) {
    if (auto opened = ensureOpen(); !opened)
        return failure(opened.error());
    return m_connection.run(sql, values);
}

Result<int, DatabaseFailure> AppDatabase::write(const QString &table, const QString &sql, const QVariantList &values) {
    auto query = execute(sql, values);
    if (!query)
        return failure(query.error());
    const int changed = query->numRowsAffected();
    if (changed > 0) {
        if (m_depth > 0)
            m_uncommitted.insert(table);
        else
            m_updates->changed(table);
    }
    return changed;
}

Result<void, DatabaseFailure> AppDatabase::beginTransaction() {
    auto begun = execute(m_depth == 0 ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT s%1").arg(m_depth));
    if (!begun)
        return failure(begun.error());
    return {};
}

Result<void, DatabaseFailure> AppDatabase::endTransaction(bool commit) {
    const bool outermost = m_depth == 0;
    const QString savepoint = QStringLiteral("s%1").arg(m_depth);
    Result<void, DatabaseFailure> ended;
    if (commit) {
        if (auto done = execute(outermost ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + savepoint); !done) {
            ended = failure(done.error());
            commit = false;
        }
    }
    if (!commit) {
        // SQLite may have rolled back by itself already; nothing more to do then.
        if (outermost) {
            execute(QStringLiteral("ROLLBACK"));
        } else {
            execute(QStringLiteral("ROLLBACK TO ") + savepoint);
            execute(QStringLiteral("RELEASE ") + savepoint);
        }
    }
    if (outermost) {
        const QSet<QString> changed = std::exchange(m_uncommitted, {});
        if (commit)
            for (const QString &table : changed)
                m_updates->changed(table);
    }
    return ended;
}
