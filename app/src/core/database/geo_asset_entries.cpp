/*
 * Maps the geo_asset_entries table to typed rows and back. One column list drives the text, JSON,
 * hash, merge and write forms, while the table definition and `read` spell the columns out again,
 * so a column change has to be made in all of them alike.
 */
#include "core/database/geo_asset_entries.h"

#include "core/database/row_forms.h"

namespace {
// Every column in table order: the field's name, the column's name and the fields.
constexpr auto columns = [](auto &&visit, auto &...rows) {
    // The pack expands to one field per row passed: a single row gives visit("id", "id", row.id),
    // while a merge passes two rows and gets the target's and the change's field side by side.
    visit("id", "id", rows.id...);
    visit("type", "type", rows.type...);
    visit("active", "active", rows.active...);
    visit("name", "name", rows.name...);
    visit("providerName", "provider_name", rows.providerName...);
    visit("version", "version", rows.version...);
    visit("lastCheck", "last_check", rows.lastCheck...);
};
}  // namespace

QString GeoAssetEntry::toString() const { return rowFields("GeoAssetEntry", *this, columns).text(); }

QJsonObject GeoAssetEntry::toJson() const { return rowJson(*this, columns); }

size_t qHash(const GeoAssetEntry &row, size_t seed) { return rowHash(row.toJson(), seed); }

// Takes exactly the NOT NULL columns, which checkBeforeWrite demands of an insert; version and
// lastCheck are nullable and are not set here.
GeoAssetEntriesCompanion GeoAssetEntriesCompanion::insert(QString id, GeoAssetType type, bool active, QString name,
                                                          QString providerName) {
    GeoAssetEntriesCompanion row;
    row.id = std::move(id);
    row.type = type;
    row.active = active;
    row.name = std::move(name);
    row.providerName = std::move(providerName);
    return row;
}

// A field present in `changes` wins even when it holds null; an absent one keeps this row's value.
GeoAssetEntriesCompanion GeoAssetEntriesCompanion::copyWith(const GeoAssetEntriesCompanion &changes) const {
    return companionCopyWith(*this, changes, columns);
}

QString GeoAssetEntriesCompanion::toString() const { return companionText("GeoAssetEntriesCompanion", *this, columns); }

const TableDefinition &GeoAssetEntries::definition() {
    // The flags after the type are nullable, boolean and nonEmpty, in that order: `false, true`
    // makes active NOT NULL with a 0-or-1 check, and `false, false, true` makes name refuse empty
    // text.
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
    // Braced initializers run in order, so the failure kept is that of the first bad column; the
    // fields after it only get placeholders, which `finish` discards.
    GeoAssetEntry row{
        .id = r.text("id"),
        .type = r.enumeration<GeoAssetType>("type"),
        .active = r.boolean("active"),
        .name = r.text("name"),
        .providerName = r.text("provider_name"),
        .version = r.optionalText("version"),
        .lastCheck = r.optionalDateTime("last_check"),
    };
    return r.finish(std::move(row));
}

Result<BoundColumns, DatabaseFailure> GeoAssetEntries::write(const GeoAssetEntriesCompanion &row) {
    return companionColumns(definition().name, row, columns);
}
