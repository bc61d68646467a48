/*
 * Carries profiles between SQL records, full rows and partial rows. One column list drives the
 * text, JSON, copy and write forms, so these cannot disagree on names or order. The table
 * definition and read() spell the columns out again, so a new column has to be added in those
 * places too, and existing databases need a migration step. The step from version 1 builds its
 * table from a frozen statement rather than from the definition.
 */
#include "engine/profile/profile_entries.h"

#include "core/database/row_forms.h"

namespace {
// Every column in table order: the field's name, the column's name and the fields.
constexpr auto profileColumns = [](auto &&visit, auto &...rows) {
    // Each call passes the same field of every object given, so one list serves a single row as
    // well as copyWith, which walks two partial rows side by side. The companion's rowid is not a
    // declared column and is not listed.
    visit("id", "id", rows.id...);
    visit("type", "type", rows.type...);
    visit("active", "active", rows.active...);
    visit("name", "name", rows.name...);
    visit("url", "url", rows.url...);
    // Field and column names differ from here on in places: JSON is keyed by the first, SQL uses
    // the second.
    visit("lastUpdate", "last_update", rows.lastUpdate...);
    visit("updateInterval", "update_interval", rows.updateInterval...);
    visit("upload", "upload", rows.upload...);
    visit("download", "download", rows.download...);
    visit("total", "total", rows.total...);
    visit("expire", "expire", rows.expire...);
    visit("webPageUrl", "web_page_url", rows.webPageUrl...);
    visit("supportUrl", "support_url", rows.supportUrl...);
};
}  // namespace

QString ProfileEntry::toString() const { return rowFields("ProfileEntry", *this, profileColumns).text(); }

QJsonObject ProfileEntry::toJson() const { return rowJson(*this, profileColumns); }

// The hash is taken from the JSON form, so rows whose update intervals differ by less than JSON's
// whole seconds can hash alike while comparing unequal. That is allowed; equal rows still hash the
// same.
size_t qHash(const ProfileEntry &row, size_t seed) { return rowHash(row.toJson(), seed); }

ProfileEntriesCompanion ProfileEntriesCompanion::insert(QString id, ProfileType type, bool active, QString name,
                                                        QDateTime lastUpdate) {
    // Assigning a field makes it present. The optional columns stay absent, which is not the same
    // as being present with null.
    ProfileEntriesCompanion row;
    row.id = std::move(id);
    row.type = type;
    row.active = active;
    row.name = std::move(name);
    row.lastUpdate = std::move(lastUpdate);
    return row;
}

// A column present with null in the changes counts as present and so replaces a value with null;
// an absent one keeps what this row has.
ProfileEntriesCompanion ProfileEntriesCompanion::copyWith(const ProfileEntriesCompanion &changes) const {
    return companionCopyWith(*this, changes, profileColumns);
}

QString ProfileEntriesCompanion::toString() const {
    return companionText("ProfileEntriesCompanion", *this, profileColumns);
}

// Built on the first call and kept until the program ends, so the returned reference stays valid.
// The first flag after a column's type marks it as nullable; these are the columns read() takes as
// optional values.
const TableDefinition &ProfileEntries::definition() {
    static const TableDefinition table{
        QStringLiteral("profile_entries"),
        {
            {QStringLiteral("id"), QStringLiteral("TEXT")},
            {QStringLiteral("type"), QStringLiteral("TEXT")},
            {QStringLiteral("active"), QStringLiteral("INTEGER"), false, true},
            {QStringLiteral("name"), QStringLiteral("TEXT"), false, false, true},
            {QStringLiteral("url"), QStringLiteral("TEXT"), true},
            {QStringLiteral("last_update"), QStringLiteral("TEXT")},
            {QStringLiteral("update_interval"), QStringLiteral("INTEGER"), true},
            {QStringLiteral("upload"), QStringLiteral("INTEGER"), true},
            {QStringLiteral("download"), QStringLiteral("INTEGER"), true},
            {QStringLiteral("total"), QStringLiteral("INTEGER"), true},
            {QStringLiteral("expire"), QStringLiteral("TEXT"), true},
            {QStringLiteral("web_page_url"), QStringLiteral("TEXT"), true},
            {QStringLiteral("support_url"), QStringLiteral("TEXT"), true},
        },
        {QStringLiteral("PRIMARY KEY (\"id\")")},
    };
    return table;
}

Result<ProfileEntry, DatabaseFailure> ProfileEntries::read(const QSqlRecord &record, const QString &prefix) {
    RecordReader r(record, definition().name, prefix);
    ProfileEntry row{
        .id = r.text("id"),
        .type = r.enumeration<ProfileType>("type"),
        .active = r.boolean("active"),
        .name = r.text("name"),
        .url = r.optionalText("url"),
        .lastUpdate = r.dateTime("last_update"),
        .updateInterval = r.optionalDuration("update_interval"),
        .upload = r.optionalInteger("upload"),
        .download = r.optionalInteger("download"),
        .total = r.optionalInteger("total"),
        .expire = r.optionalDateTime("expire"),
        .webPageUrl = r.optionalText("web_page_url"),
        .supportUrl = r.optionalText("support_url"),
    };
    // The getters return plain values, so a column that could not be read shows only here: the row
    // must not be used before finish() has accepted it.
    return r.finish(std::move(row));
}

Result<BoundColumns, DatabaseFailure> ProfileEntries::write(const ProfileEntriesCompanion &row) {
    return companionColumns(definition().name, row, profileColumns);
}

namespace {
// The table as it was at schema version 2, frozen for the step that builds it: later changes
// to definition() must not change what the step makes.
QString profileEntriesAtVersion2() {
    // The statement does nothing when the table already exists, so the old table has to be renamed
    // before this runs.
    return QStringLiteral(
        R"(CREATE TABLE IF NOT EXISTS "profile_entries" ("id" TEXT NOT NULL, "type" TEXT NOT NULL, )"
        R"("active" INTEGER NOT NULL CHECK ("active" IN (0, 1)), "name" TEXT NOT NULL, "url" TEXT NULL, )"
        R"("last_update" TEXT NOT NULL, "update_interval" INTEGER NULL, "upload" INTEGER NULL, )"
        R"("download" INTEGER NULL, "total" INTEGER NULL, "expire" TEXT NULL, "web_page_url" TEXT NULL, )"
        R"("support_url" TEXT NULL, PRIMARY KEY ("id")))");
}
}  // namespace

// Rebuilds the table in four steps whose order matters: renaming frees the name, the new table is
// created, the rows are copied, and only then is their source dropped. No transaction is opened
// here, so making the steps atomic is up to the caller.
Result<void, DatabaseFailure> ProfileEntries::migrateFromVersion1(AppDatabase &database) {
    // Inserted as both the target and the source column list, so the two cannot get out of step.
    // The type comes first in each: an old row with id "a" is copied as 'remote', "a" and so on.
    const QString kept = QStringLiteral(
        R"("id", "active", "name", "url", "last_update", "update_interval", "upload", "download", "total", )"
        R"("expire", "web_page_url", "support_url")");
    const QStringList statements{
        QStringLiteral(R"(ALTER TABLE "profile_entries" RENAME TO "profile_entries_v1")"),
        profileEntriesAtVersion2(),
        QStringLiteral(R"(INSERT INTO "profile_entries" ("type", %1) SELECT 'remote', %1 FROM "profile_entries_v1")")
            .arg(kept),
        QStringLiteral(R"(DROP TABLE "profile_entries_v1")"),
    };
    // Stops at the first failure, so a failed copy never reaches the drop and the old rows remain.
    for (const QString &sql : statements)
        if (auto done = database.execute(sql); !done)
            return failure(done.error());
    return {};
}

TableAccessor<ProfileEntries> profileEntries(AppDatabase &database) { return TableAccessor<ProfileEntries>(database); }
