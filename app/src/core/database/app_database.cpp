#include "core/database/app_database.h"

#include <QFileInfo>

#include "core/database/schema_versions.h"
#include "core/database/table_accessor.h"

namespace {
// The geo-asset files shipped with the application, active from the start.
QList<GeoAssetEntriesCompanion> defaultGeoAssets() {
    const GeoAssetEntriesCompanion unchecked{.version = std::optional<QString>(), .lastCheck = std::optional<QDateTime>()};
    return {
        GeoAssetEntriesCompanion::insert(QStringLiteral("sing-box-geoip"), GeoAssetType::geoip, true,
                                         QStringLiteral("geoip.db"), QStringLiteral("SagerNet/sing-geoip"))
            .copyWith(unchecked),
        GeoAssetEntriesCompanion::insert(QStringLiteral("sing-box-geosite"), GeoAssetType::geosite, true,
                                         QStringLiteral("geosite.db"), QStringLiteral("SagerNet/sing-geosite"))
            .copyWith(unchecked),
    };
}
}  // namespace

AppDatabase::AppDatabase(DatabaseConnection connection) : m_connection(std::move(connection)) {}

AppDatabase::~AppDatabase() = default;

std::unique_ptr<AppDatabase> AppDatabase::create(AppContainer &) {
    return std::make_unique<AppDatabase>(openConnection());
}

QList<TableDefinition> AppDatabase::allTables() { return {ProfileEntries::definition(), GeoAssetEntries::definition()}; }

TableAccessor<ProfileEntries> AppDatabase::profileEntries() { return TableAccessor<ProfileEntries>(*this); }

TableAccessor<GeoAssetEntries> AppDatabase::geoAssetEntries() { return TableAccessor<GeoAssetEntries>(*this); }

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
            for (const TableDefinition &table : allTables())
                if (auto made = execute(table.createSql()); !made)
                    return failure(made.error());
            if (auto populated = populateDefaultGeoAssets(); !populated)
                return populated;
            return setUserVersion(schemaVersion);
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
    QStringList statements;
    switch (version) {
    case 1: {
        // Version 1 had no "type": every profile then was a subscription.
        const QString kept = QStringLiteral(
            R"("id", "active", "name", "url", "last_update", "update_interval", "upload", "download", "total", )"
            R"("expire", "web_page_url", "support_url")");
        statements << QStringLiteral(R"(ALTER TABLE "profile_entries" RENAME TO "profile_entries_v1")")
                   << SchemaVersions::profileEntriesV2()
                   << QStringLiteral(R"(INSERT INTO "profile_entries" ("type", %1) SELECT 'remote', %1 FROM "profile_entries_v1")")
                          .arg(kept)
                   << QStringLiteral(R"(DROP TABLE "profile_entries_v1")");
        break;
    }
    case 2:
        if (auto made = execute(SchemaVersions::geoAssetEntriesV3()); !made)
            return failure(made.error());
        return populateDefaultGeoAssets();
    default:
        return failure(DatabaseOpenFailure{file(), QStringLiteral("Unknown migration from %1").arg(version)});
    }
    for (const QString &sql : statements)
        if (auto done = execute(sql); !done)
            return failure(done.error());
    return {};
}

Result<void, DatabaseFailure> AppDatabase::setUserVersion(int version) {
    // A pragma takes no bound values; the number is ours.
    auto set = execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
    if (!set)
        return failure(set.error());
    return {};
}

Result<void, DatabaseFailure> AppDatabase::populateDefaultGeoAssets() {
    log().debug(QStringLiteral("populating default geo assets"));
    return transaction([this]() -> Result<void, DatabaseFailure> {
        for (const auto &row : defaultGeoAssets())
            if (auto inserted = geoAssetEntries().insert(row, InsertMode::insertOrIgnore); !inserted)
                return inserted;
        return {};
    });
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
