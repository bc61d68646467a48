/*
 * Looks up the active geo asset of one type in the local database and copies the row found into an
 * entity, with a failed query thrown rather than returned.
 */
#include "engine/geo_asset/geo_assets_dao.h"

#include "core/failure/failure.h"

QCoro::Task<std::optional<GeoAssetEntity>> GeoAssetsDao::getActiveAssetByType(GeoAssetType type) {
    const auto rows = m_table.select({QStringLiteral("WHERE \"active\" = ? AND \"type\" = ? LIMIT 1"), {1, memberName(type)}});
    if (!rows)
        throw ErrorObject(rows.error());
    // Finding no active row is a normal answer, kept apart from a failed query.
    if (rows->isEmpty())
        co_return std::nullopt;
    co_return toEntity(rows->first());
}

GeoAssetEntity GeoAssetsDao::toEntity(const GeoAssetEntry &row) {
    return {row.id, row.name, row.type, row.active, row.providerName, row.version, row.lastCheck};
}
