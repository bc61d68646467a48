#pragma once

#include "core/database/table_accessor.h"
#include "engine/geo_asset/geo_asset_entries.h"
#include "engine/geo_asset/geo_asset_repository.h"

// The geo-asset rows of the local database.
class GeoAssetsDao : public GeoAssetDataSource {
public:
    explicit GeoAssetsDao(AppDatabase &database) : m_table(database) {}

    // The active row of that type (one of them, should there be several); throws the
    // database's failure.
    QCoro::Task<std::optional<GeoAssetEntity>> getActiveAssetByType(GeoAssetType type) override;

    static GeoAssetEntity toEntity(const GeoAssetEntry &row);

private:
    TableAccessor<GeoAssetEntries> m_table;
};
