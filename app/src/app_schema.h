#pragma once

#include "core/database/database_schema.h"

// The local database's schema, version 3: "profile_entries" and "geo_asset_entries", the two
// default geo-asset rows in a new file, and the steps from versions 1 and 2.
DatabaseSchema appSchema();
