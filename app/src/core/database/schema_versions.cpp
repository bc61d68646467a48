/*
 * Holds literal CREATE TABLE statements for migration steps. Because of IF NOT EXISTS, a statement
 * does nothing when a table of that name is already there, whatever its columns.
 */
#include "core/database/schema_versions.h"

QString SchemaVersions::profileEntriesV2() {
    return QStringLiteral(
        R"(CREATE TABLE IF NOT EXISTS "profile_entries" ("id" TEXT NOT NULL, "type" TEXT NOT NULL, )"
        R"("active" INTEGER NOT NULL CHECK ("active" IN (0, 1)), "name" TEXT NOT NULL, "url" TEXT NULL, )"
        R"("last_update" TEXT NOT NULL, "update_interval" INTEGER NULL, "upload" INTEGER NULL, )"
        R"("download" INTEGER NULL, "total" INTEGER NULL, "expire" TEXT NULL, "web_page_url" TEXT NULL, )"
        R"("support_url" TEXT NULL, PRIMARY KEY ("id")))");
}

// The SQL accepts empty text in name and provider_name; that rule is kept by checkBeforeWrite, not
// by the table.
QString SchemaVersions::geoAssetEntriesV3() {
    return QStringLiteral(
        R"(CREATE TABLE IF NOT EXISTS "geo_asset_entries" ("id" TEXT NOT NULL, "type" TEXT NOT NULL, )"
        R"("active" INTEGER NOT NULL CHECK ("active" IN (0, 1)), "name" TEXT NOT NULL, )"
        R"("provider_name" TEXT NOT NULL, "version" TEXT NULL, "last_check" TEXT NULL, )"
        R"(PRIMARY KEY ("id"), UNIQUE ("name", "provider_name")))");
}
