#pragma once

#include <QString>

// The tables as they were at each schema version, frozen for the migration steps: later
// changes to the current definitions must not change what a step builds.
namespace SchemaVersions {
// Version 2: "profile_entries" with the column "type" (version 1 lacked it).
QString profileEntriesV2();
// Version 3: "geo_asset_entries" beside the version-2 "profile_entries".
QString geoAssetEntriesV3();
}  // namespace SchemaVersions
