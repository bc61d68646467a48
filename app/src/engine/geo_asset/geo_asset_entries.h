#pragma once

// Table "geo_asset_entries": one row per geo-asset database file; one active row per type.

#include "core/database/table_accessor.h"
#include "core/database/table_definition.h"
#include "core/database/value.h"
#include "engine/geo_asset/geo_asset_entity.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <optional>

struct GeoAssetEntry {
    QString id;
    GeoAssetType type = GeoAssetType::geoip;
    bool active = false;
    QString name;          // the file name, such as "geoip.db"
    QString providerName;  // publisher and data set, such as "SagerNet/sing-geoip"
    std::optional<QString> version;
    std::optional<QDateTime> lastCheck;

    bool operator==(const GeoAssetEntry &) const = default;
    // "GeoAssetEntry(id: …, type: GeoAssetType.geoip, …, lastCheck: null)"
    QString toString() const;
    // Keyed by field name; the type by name, the last check as milliseconds since the epoch.
    QJsonObject toJson() const;
};
size_t qHash(const GeoAssetEntry &row, size_t seed = 0);

// A partial row: each column absent or present (see Value).
struct GeoAssetEntriesCompanion {
    Value<QString> id{};
    Value<GeoAssetType> type{};
    Value<bool> active{};
    Value<QString> name{};
    Value<QString> providerName{};
    Value<std::optional<QString>> version{};
    Value<std::optional<QDateTime>> lastCheck{};
    Value<qint64> rowid{};

    // The five required columns present; give the optional ones with copyWith.
    static GeoAssetEntriesCompanion insert(QString id, GeoAssetType type, bool active, QString name,
                                           QString providerName);
    // This partial row with the columns present in `changes` replaced.
    GeoAssetEntriesCompanion copyWith(const GeoAssetEntriesCompanion &changes) const;

    bool operator==(const GeoAssetEntriesCompanion &) const = default;
    // "GeoAssetEntriesCompanion(id: Value(…), …, rowid: Value.absent())"
    QString toString() const;
};

// The table's definition and the passages between its rows and SQL.
struct GeoAssetEntries {
    using Row = GeoAssetEntry;
    using Companion = GeoAssetEntriesCompanion;

    static const TableDefinition &definition();
    static Result<GeoAssetEntry, DatabaseFailure> read(const QSqlRecord &record, const QString &prefix = {});
    static Result<BoundColumns, DatabaseFailure> write(const GeoAssetEntriesCompanion &row);

    // Inserts the two default rows (the files shipped with the application, active from the
    // start), skipping any whose id, or whose name and provider, is there already.
    static Result<void, DatabaseFailure> populateDefaults(AppDatabase &database);
    // The step from schema version 2, which had no geo assets, to version 3: the table and
    // its default rows.
    static Result<void, DatabaseFailure> migrateFromVersion2(AppDatabase &database);
};

TableAccessor<GeoAssetEntries> geoAssetEntries(AppDatabase &database);
