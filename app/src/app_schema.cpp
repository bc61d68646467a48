/*
 * Joins what the profile and geo-asset entries supply into one schema value: their tables, default
 * rows and upgrade steps, each keyed by its starting version.
 */
#include "app_schema.h"

#include "engine/geo_asset/geo_asset_entries.h"
#include "engine/profile/profile_entries.h"

DatabaseSchema appSchema() {
    return DatabaseSchema{
        .version = 3,
        .tables = {ProfileEntries::definition(), GeoAssetEntries::definition()},
        .populate = {&GeoAssetEntries::populateDefaults},
        .migrations = {{1, &ProfileEntries::migrateFromVersion1}, {2, &GeoAssetEntries::migrateFromVersion2}},
    };
}
