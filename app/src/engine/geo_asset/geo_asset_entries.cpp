/*
 * Ties the geo asset table to its row types and to the database's setup steps. One column visitor
 * serves the text, JSON and hash of a full row and the copying, text and SQL columns of a partial
 * one, while definition() and read() spell out the column names themselves. A new column therefore
 * needs all three places to agree. On migration the table is made from SQL text kept apart from
 * definition(), then filled with the default rows.
 */
#include "engine/geo_asset/geo_asset_entries.h"

#include "core/database/row_forms.h"

namespace {
// Every column in table order: the field's name, the column's name and the fields.
constexpr auto geoAssetColumns = [](auto &&visit, auto &...rows) {
    // Each pack expands to one argument per row given: with rows a and b this calls visit("id",
    // "id", a.id, b.id). Full and partial rows both fit because their members share these names.
    visit("id", "id", rows.id...);
    visit("type", "type", rows.type...);
    visit("active", "active", rows.active...);
    visit("name", "name", rows.name...);
    visit("providerName", "provider_name", rows.providerName...);
    visit("version", "version", rows.version...);
    visit("lastCheck", "last_check", rows.lastCheck...);
};
}  // namespace

QString GeoAssetEntry::toString() const { return rowFields("GeoAssetEntry", *this, geoAssetColumns).text(); }

QJsonObject GeoAssetEntry::toJson() const { return rowJson(*this, geoAssetColumns); }

// Hashing the JSON keeps the hash in step with equality: two lastCheck values for the same instant
// in different time zones compare equal, and both become the same milliseconds.
size_t qHash(const GeoAssetEntry &row, size_t seed) { return rowHash(row.toJson(), seed); }

GeoAssetEntriesCompanion GeoAssetEntriesCompanion::insert(QString id, GeoAssetType type, bool active, QString name,
                                                          QString providerName) {
    // version, lastCheck and rowid stay absent, which is not the same as present and null.
    GeoAssetEntriesCompanion row;
    row.id = std::move(id);
    row.type = type;
    row.active = active;
    row.name = std::move(name);
    row.providerName = std::move(providerName);
    return row;
}

GeoAssetEntriesCompanion GeoAssetEntriesCompanion::copyWith(const GeoAssetEntriesCompanion &changes) const {
    return companionCopyWith(*this, changes, geoAssetColumns);
}

QString GeoAssetEntriesCompanion::toString() const {
    return companionText("GeoAssetEntriesCompanion", *this, geoAssetColumns);
}

const TableDefinition &GeoAssetEntries::definition() {
    // Built on the first call and shared by later ones, so callers can hold on to the returned
    // reference.
    static const TableDefinition table{
        QStringLiteral("geo_asset_entries"),
        {
            {QStringLiteral("id"), QStringLiteral("TEXT")},
            {QStringLiteral("type"), QStringLiteral("TEXT")},
            {QStringLiteral("active"), QStringLiteral("INTEGER"), false, true},
            {QStringLiteral("name"), QStringLiteral("TEXT"), false, false, true},
            {QStringLiteral("provider_name"), QStringLiteral("TEXT"), false, false, true},
            {QStringLiteral("version"), QStringLiteral("TEXT"), true},
            {QStringLiteral("last_check"), QStringLiteral("TEXT"), true},
        },
        {QStringLiteral("PRIMARY KEY (\"id\")"), QStringLiteral("UNIQUE (\"name\", \"provider_name\")")},
    };
    return table;
}

Result<GeoAssetEntry, DatabaseFailure> GeoAssetEntries::read(const QSqlRecord &record, const QString &prefix) {
    RecordReader r(record, definition().name, prefix);
    GeoAssetEntry row{
        .id = r.text("id"),
        .type = r.enumeration<GeoAssetType>("type"),
        .active = r.boolean("active"),
        .name = r.text("name"),
        .providerName = r.text("provider_name"),
        .version = r.optionalText("version"),
        .lastCheck = r.optionalDateTime("last_check"),
    };
    // The getters above yield bare values; the Result, row or failure, comes from finish().
    return r.finish(std::move(row));
}

Result<BoundColumns, DatabaseFailure> GeoAssetEntries::write(const GeoAssetEntriesCompanion &row) {
    return companionColumns(definition().name, row, geoAssetColumns);
}

namespace {
// The table as it was at schema version 3, frozen for the step that builds it: later changes
// to definition() must not change what the step makes.
QString geoAssetEntriesAtVersion3() {
    // IF NOT EXISTS lets the step pass over a table that is already there.
    return QStringLiteral(
        R"(CREATE TABLE IF NOT EXISTS "geo_asset_entries" ("id" TEXT NOT NULL, "type" TEXT NOT NULL, )"
        R"("active" INTEGER NOT NULL CHECK ("active" IN (0, 1)), "name" TEXT NOT NULL, )"
        R"("provider_name" TEXT NOT NULL, "version" TEXT NULL, "last_check" TEXT NULL, )"
        R"(PRIMARY KEY ("id"), UNIQUE ("name", "provider_name")))");
}

QList<GeoAssetEntriesCompanion> defaultGeoAssets() {
    // Holds both optional columns as present but empty, so copyWith gives the defaults an explicit
    // null there instead of leaving them absent. The other columns are absent here and keep what
    // insert() set.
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

// A step of the database's opening, logged as the database's own.
const Logger &databaseLog() {
    static const Logger logger(QStringLiteral("AppDatabase"), Logger::Layer::Infrastructure);
    return logger;
}
}  // namespace

Result<void, DatabaseFailure> GeoAssetEntries::populateDefaults(AppDatabase &database) {
    databaseLog().debug(QStringLiteral("populating default geo assets"));
    // Both inserts share one transaction; the first failure ends the loop and is returned to it.
    return database.transaction([&database]() -> Result<void, DatabaseFailure> {
        for (const auto &row : defaultGeoAssets())
            if (auto inserted = geoAssetEntries(database).insert(row, InsertMode::insertOrIgnore); !inserted)
                return inserted;
        return {};
    });
}

Result<void, DatabaseFailure> GeoAssetEntries::migrateFromVersion2(AppDatabase &database) {
    // The table has to exist before the defaults go in; a failed creation returns at once and no
    // insert is tried.
    if (auto made = database.execute(geoAssetEntriesAtVersion3()); !made)
        return failure(made.error());
    return populateDefaults(database);
}

TableAccessor<GeoAssetEntries> geoAssetEntries(AppDatabase &database) {
    return TableAccessor<GeoAssetEntries>(database);
}
