/*
 * Runs the app's database against real SQLite files in a temporary folder: creating, migrating,
 * refusing and replacing them, then transactions and watched queries. The typed accessors drive
 * the AppDatabase under test, while RawSqlite prepares files and reads them back without its help,
 * so a mistake in the typed layer cannot hide itself. An AppDatabase opens its file on its first
 * statement and keeps the outcome, so tests that need another opening make a new object. Where a
 * test compares or rewrites a file's bytes, the database that wrote it is closed first.
 */
#include "app_schema.h"
#include "providers.h"
#include "core/async/async_state.h"
#include "core/container/app_container.h"
#include "core/database/app_database.h"
#include "core/database/raw_sqlite.h"
#include "core/database/table_accessor.h"
#include "core/directories/app_directories.h"
#include "core/localization/app_locale.h"
#include "engine/geo_asset/geo_asset_entries.h"
#include "engine/profile/profile_entries.h"
#include "support/async.h"
#include "support/disk_syncs.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace {

// Listed in order of id, because tests compare the list with rows selected through byId. Index 1
// is the geosite row, which some tests use alone when the geoip row differs.
const QList<GeoAssetEntry> defaultGeoAssets = {
    {"sing-box-geoip", GeoAssetType::geoip, true, "geoip.db", "SagerNet/sing-geoip", std::nullopt, std::nullopt},
    {"sing-box-geosite", GeoAssetType::geosite, true, "geosite.db", "SagerNet/sing-geosite", std::nullopt, std::nullopt},
};

const SqlClause byId{"ORDER BY id", {}};

// The provider is the same for each row made here, and name and provider together must be unique
// in the table. Rows meant to live side by side therefore need different names as well as
// different ids.
GeoAssetEntriesCompanion geoRow(const QString &id, const QString &name) {
    return GeoAssetEntriesCompanion::insert(id, GeoAssetType::geoip, false, name, "someone/else");
}

// The id is the primary key, so using one twice makes the insert fail; the transaction test relies
// on that.
ProfileEntriesCompanion profileRow(const QString &id) {
    return ProfileEntriesCompanion::insert(id, ProfileType::local, false, "Profile " + id,
                                           QDateTime(QDate(2024, 5, 1), QTime(2, 0), Qt::UTC));
}

// GoogleTest prints a std::string in a failure message as readable text.
std::string text(const DatabaseFailure &f) { return f.toString().toStdString(); }

// GoogleTest makes a new fixture for each test, so each starts with an empty folder and its own
// log capture.
class AppDatabaseTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("db.sqlite"); }
    // Makes the object without opening anything. The path goes in as a function that is called at
    // the first statement, and the lambda keeps its own copy of it. Calling this again for the
    // same file stands for the next run of the app.
    std::unique_ptr<AppDatabase> database(const QString &file = {}) {
        return std::make_unique<AppDatabase>(DatabaseConnection([f = file.isEmpty() ? path() : file] { return f; }),
                                             appSchema());
    }
    // The schema of a file made new by this version, to compare migrated files with.
    QStringList newFileSchema() {
        const QString fresh = dir.filePath("fresh.sqlite");
        // The database is a temporary that is gone at the end of this statement, so the raw
        // connection below reads a file nobody else has open.
        EXPECT_TRUE(database(fresh)->ensureOpen());
        return RawSqlite(fresh).schema();
    }

    QTemporaryDir dir;
    ScopedLogCapture logs;
};

TEST_F(AppDatabaseTest, NewFileIsMadeOnTheFirstStatementWithBothTablesTheDefaultGeoAssetsAndVersion3) {
    auto db = database();
    // Pins the lazy opening: making the object must leave the disk alone, and the select below
    // creates the file.
    EXPECT_FALSE(QFile::exists(path()));  // nothing touches the disk before a statement

    const auto geo = geoAssetEntries(*db).select(byId);
    ASSERT_TRUE(geo) << text(geo.error());
    EXPECT_EQ(*geo, defaultGeoAssets);
    EXPECT_TRUE(logs->messages("AppDatabase").contains("populating default geo assets"));

    RawSqlite raw(path());
    // The raw connection reads the version from the file itself. Raising the schema version means
    // changing this number and the others like it, and adding a case to the migration test.
    EXPECT_EQ(raw.userVersion(), 3);
    // name | type | NOT NULL | primary key
    EXPECT_EQ(raw.rows(R"(SELECT name, type, "notnull", pk FROM pragma_table_info('profile_entries'))"),
              QStringList({"id|TEXT|1|1", "type|TEXT|1|0", "active|INTEGER|1|0", "name|TEXT|1|0", "url|TEXT|0|0",
                           "last_update|TEXT|1|0", "update_interval|INTEGER|0|0", "upload|INTEGER|0|0",
                           "download|INTEGER|0|0", "total|INTEGER|0|0", "expire|TEXT|0|0", "web_page_url|TEXT|0|0",
                           "support_url|TEXT|0|0"}));
    EXPECT_EQ(raw.rows(R"(SELECT name, type, "notnull", pk FROM pragma_table_info('geo_asset_entries'))"),
              QStringList({"id|TEXT|1|1", "type|TEXT|1|0", "active|INTEGER|1|0", "name|TEXT|1|0",
                           "provider_name|TEXT|1|0", "version|TEXT|0|0", "last_check|TEXT|0|0"}));
    // Lists the unique indexes with their columns. SQLite reports the origin "pk" for an index
    // that backs a primary key and "u" for one made by a UNIQUE constraint, so this proves that
    // name and provider are unique as a pair and not each alone.
    EXPECT_EQ(raw.rows(R"(SELECT i.origin, group_concat(c.name) FROM pragma_index_list('geo_asset_entries') i, )"
                       R"(pragma_index_info(i.name) c WHERE i."unique" GROUP BY i.name ORDER BY i.origin)"),
              QStringList({"pk|id", "u|name,provider_name"}));
}

TEST_F(AppDatabaseTest, EachOlderVersionMigratesToTheCurrentShapeKeepingEveryProfile) {
    // The columns both older versions share. The type is left out because version 1 has no such
    // column; it is checked separately after the migration.
    const QString keptColumns = "id, active, name, url, last_update, update_interval, upload, download, total, "
                                "expire, web_page_url, support_url";
    struct Case {
        int version;
        // Creates a file with that version's tables; the rows are added afterwards from
        // insertTail.
        void (*write)(const QString &);
        QString insertTail;  // the rows, in this version's columns
        QStringList typesAfter;
    };
    // The version 1 rows differ on purpose: Alpha fills each column and has a time with a +08:00
    // offset, while Beta has NULL wherever it is allowed. Both must become remote, even Beta,
    // which has no link. The version 2 row is local, to show that a type already stored is kept
    // and not replaced by remote.
    const QList<Case> cases = {
        {1, writeVersion1File,
         "(" + keptColumns + ") VALUES ('a', 1, 'Alpha', 'https://example.com/sub?token=1', "
         "'2024-05-01T10:00:00.000 +08:00', 3600, 1, 2, 3, '2025-01-01T00:00:00.000Z', 'https://w', 'https://s'), "
         "('b', 0, 'Beta', NULL, '2024-05-02T00:00:00.000Z', NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
         {"a|remote", "b|remote"}},
        {2, writeVersion2File,
         "(type, " + keptColumns + ") VALUES ('local', 'a', 1, 'Alpha', NULL, '2024-05-01T02:00:00.000Z', "
         "NULL, NULL, NULL, NULL, NULL, NULL, NULL)",
         {"a|local"}},
    };
    // Taken once from a new file. A migrated file must end with the same schema, or users who
    // upgrade and users who install afresh would run on different tables.
    const QStringList expectedSchema = newFileSchema();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        const QString file = dir.filePath(QStringLiteral("v%1.sqlite").arg(c.version));
        c.write(file);
        RawSqlite(file).exec("INSERT INTO profile_entries " + c.insertTail);
        // Read as raw text, so the later comparison also notices a rewritten value. The time 10:00
        // +08:00 must stay in that form, although it is the same moment as 02:00 UTC.
        const QStringList before = RawSqlite(file).rows("SELECT " + keptColumns + " FROM profile_entries ORDER BY id");

        auto db = database(file);
        const auto profiles = profileEntries(*db).select(byId);
        ASSERT_TRUE(profiles) << text(profiles.error());
        EXPECT_EQ(profiles->size(), before.size());
        const auto geo = geoAssetEntries(*db).select(byId);
        ASSERT_TRUE(geo) << text(geo.error());
        EXPECT_EQ(*geo, defaultGeoAssets);

        RawSqlite raw(file);
        EXPECT_EQ(raw.userVersion(), 3);
        EXPECT_EQ(raw.rows("SELECT " + keptColumns + " FROM profile_entries ORDER BY id"), before);
        EXPECT_EQ(raw.rows("SELECT id, type FROM profile_entries ORDER BY id"), c.typesAfter);
        EXPECT_EQ(raw.schema(), expectedSchema);
    }
}

TEST_F(AppDatabaseTest, AVersion3FileAsEarlierReleasesWroteItOpensAsItIsAndNewRowsAreStoredAlike) {
    {
        // The tables and rows exactly as a release at version 3 wrote them.
        RawSqlite raw(path());
        raw.exec(R"(CREATE TABLE IF NOT EXISTS "profile_entries" ("id" TEXT NOT NULL, "type" TEXT NOT NULL, )"
                 R"("active" INTEGER NOT NULL CHECK ("active" IN (0, 1)), "name" TEXT NOT NULL, "url" TEXT NULL, )"
                 R"("last_update" TEXT NOT NULL, "update_interval" INTEGER NULL, "upload" INTEGER NULL, )"
                 R"("download" INTEGER NULL, "total" INTEGER NULL, "expire" TEXT NULL, "web_page_url" TEXT NULL, )"
                 R"("support_url" TEXT NULL, PRIMARY KEY ("id")))");
        raw.exec(R"(CREATE TABLE IF NOT EXISTS "geo_asset_entries" ("id" TEXT NOT NULL, "type" TEXT NOT NULL, )"
                 R"("active" INTEGER NOT NULL CHECK ("active" IN (0, 1)), "name" TEXT NOT NULL, )"
                 R"("provider_name" TEXT NOT NULL, "version" TEXT NULL, "last_check" TEXT NULL, )"
                 R"(PRIMARY KEY ("id"), UNIQUE ("name", "provider_name")))");
        raw.exec("INSERT INTO profile_entries VALUES ('a', 'remote', 1, 'Alpha', 'https://example.com/sub', "
                 "'2024-05-01T02:00:00.000Z', 3600, 1, 2, 3, '2025-01-01T00:00:00.000Z', 'https://w', 'https://s')");
        raw.exec("INSERT INTO geo_asset_entries VALUES ('sing-box-geoip', 'geoip', 1, 'geoip.db', "
                 "'SagerNet/sing-geoip', '20240501', '2024-05-02T00:00:00.000Z'), "
                 "('sing-box-geosite', 'geosite', 1, 'geosite.db', 'SagerNet/sing-geosite', NULL, NULL)");
        raw.exec("PRAGMA user_version = 3");
    }
    // Joins the schema and the rows of both tables in one list, so a single comparison covers all
    // that opening the file could have changed in them.
    const auto all = [](const QString &file) {
        RawSqlite raw(file);
        return raw.schema() + raw.rows("SELECT * FROM profile_entries ORDER BY id") +
               raw.rows("SELECT * FROM geo_asset_entries ORDER BY id");
    };
    const QStringList before = all(path());
    const QDateTime may1 = QDateTime(QDate(2024, 5, 1), QTime(2, 0), Qt::UTC);
    // The first row as the typed reader must give it: 3600 becomes a duration in seconds and the
    // stored texts become UTC times.
    const ProfileEntry alpha{"a", ProfileType::remote, true, "Alpha", "https://example.com/sub", may1,
                             std::chrono::seconds(3600), 1, 2, 3, QDateTime(QDate(2025, 1, 1), QTime(0, 0), Qt::UTC),
                             "https://w", "https://s"};
    {
        auto db = database();
        const auto profiles = profileEntries(*db).select(byId);
        ASSERT_TRUE(profiles) << text(profiles.error());
        EXPECT_EQ(*profiles, QList<ProfileEntry>{alpha});
        const auto geo = geoAssetEntries(*db).select(byId);
        ASSERT_TRUE(geo) << text(geo.error());
        // The geoip row keeps its version and last check, so opening a version 3 file does not
        // write the defaults over what is there.
        EXPECT_EQ(*geo, QList<GeoAssetEntry>({{"sing-box-geoip", GeoAssetType::geoip, true, "geoip.db",
                                               "SagerNet/sing-geoip", "20240501",
                                               QDateTime(QDate(2024, 5, 2), QTime(0, 0), Qt::UTC)},
                                              defaultGeoAssets[1]}));
    }
    EXPECT_EQ(RawSqlite(path()).userVersion(), 3);
    // The database above is closed by now, so this compares what a whole run left behind.
    EXPECT_EQ(all(path()), before);  // opening changed neither the tables nor the rows
    // A new file has the same tables, statement for statement.
    EXPECT_EQ(newFileSchema(), RawSqlite(path()).schema());

    // The same profile written now is stored as the earlier release stored it.
    auto db = database();
    // The required columns go through insert() and the nullable ones through copyWith(), all taken
    // from alpha. Only the id differs.
    ASSERT_TRUE(profileEntries(*db).insert(ProfileEntriesCompanion::insert("b", alpha.type, alpha.active, alpha.name,
                                                                           alpha.lastUpdate)
                                               .copyWith({.url = alpha.url,
                                                          .updateInterval = alpha.updateInterval,
                                                          .upload = alpha.upload,
                                                          .download = alpha.download,
                                                          .total = alpha.total,
                                                          .expire = alpha.expire,
                                                          .webPageUrl = alpha.webPageUrl,
                                                          .supportUrl = alpha.supportUrl})));
    const QStringList stored = RawSqlite(path()).rows("SELECT * FROM profile_entries ORDER BY id");
    ASSERT_EQ(stored.size(), 2);
    // Each row is one text joined by "|", and both ids are one letter long. Cutting the first
    // character leaves the remaining columns, which must match to the letter, including how times
    // and booleans are written.
    EXPECT_EQ(stored[1].mid(1), stored[0].mid(1));
}

TEST_F(AppDatabaseTest, Version2FileWithTheGeoIpFileUnderAnotherIdKeepsItAndGetsOnlyTheGeoSiteRow) {
    // A version 2 file normally has no geo-asset table, so adding one by hand gives the last
    // migration step a table that already exists and holds a row.
    writeVersion2File(path());
    {
        RawSqlite raw(path());
        raw.exec(R"(CREATE TABLE "geo_asset_entries" ("id" TEXT NOT NULL, "type" TEXT NOT NULL, )"
                 R"("active" INTEGER NOT NULL CHECK ("active" IN (0, 1)), "name" TEXT NOT NULL, )"
                 R"("provider_name" TEXT NOT NULL, "version" TEXT NULL, "last_check" TEXT NULL, )"
                 R"(PRIMARY KEY ("id"), UNIQUE ("name", "provider_name")))");
        raw.exec("INSERT INTO geo_asset_entries VALUES ('mine', 'geoip', 0, 'geoip.db', 'SagerNet/sing-geoip', "
                 "'v1', NULL)");
    }
    const auto geo = geoAssetEntries(*database()).select(byId);
    ASSERT_TRUE(geo) << text(geo.error());
    // The default geoip row has the same name and provider as the row "mine", so the unique pair
    // keeps it out, although its id is free. The user's row stays inactive at version v1. Sorted
    // by id, "mine" comes before "sing-box-geosite".
    EXPECT_EQ(*geo, QList<GeoAssetEntry>({
                        {"mine", GeoAssetType::geoip, false, "geoip.db", "SagerNet/sing-geoip", "v1", std::nullopt},
                        defaultGeoAssets[1],
                    }));
    EXPECT_EQ(RawSqlite(path()).userVersion(), 3);
}

TEST_F(AppDatabaseTest, PrePopulationRunTwiceLeavesTheTwoRows) {
    // Opening a new file already adds the defaults, so the calls below must cope with rows that
    // exist: they succeed and add nothing.
    auto db = database();
    ASSERT_TRUE(GeoAssetEntries::populateDefaults(*db));
    ASSERT_TRUE(GeoAssetEntries::populateDefaults(*db));
    EXPECT_EQ(*geoAssetEntries(*db).select(byId), defaultGeoAssets);
}

TEST_F(AppDatabaseTest, AFailedStepIsRolledBackAndTheFileStaysAtTheLastCompletedStep) {
    // Version 1 had no check on "active": a 2 cannot enter the version-2 table.
    writeVersion1File(path());
    // The text "x" is no date, which does no harm here: this profile is only ever read back raw.
    RawSqlite(path()).exec("INSERT INTO profile_entries (id, active, name, last_update) VALUES ('a', 2, 'A', 'x')");
    const QByteArray v1Bytes = fileBytes(path());
    auto failed = profileEntries(*database()).select();
    ASSERT_FALSE(failed);
    // The comparison is by bytes and not by rows, so it would also show a changed schema version
    // or journal mode, both of which SQLite keeps in the file header.
    EXPECT_EQ(fileBytes(path()), v1Bytes);

    // The first step completes; the second meets a geo-asset table of a foreign shape.
    RawSqlite(path()).exec("UPDATE profile_entries SET active = 1");
    // With active set to 1 the step to version 2 can succeed. This table has only an id, so the
    // step to version 3 finds it in place but cannot add the defaults to it.
    RawSqlite(path()).exec(R"(CREATE TABLE "geo_asset_entries" ("id" TEXT NOT NULL PRIMARY KEY))");
    // A new database object is needed, because the one that failed would go on answering its first
    // failure.
    failed = profileEntries(*database()).select();
    ASSERT_FALSE(failed);
    const auto *open = failed.error().as<DatabaseOpenFailure>();
    ASSERT_TRUE(open) << text(failed.error());
    EXPECT_EQ(open->file, path());
    EXPECT_TRUE(open->message.contains("no column named type")) << open->message.toStdString();
    RawSqlite raw(path());
    // Steps are committed one by one: the file stays at version 2 with its profile already marked
    // remote, and a later run has only the last step left to do.
    EXPECT_EQ(raw.userVersion(), 2);
    EXPECT_EQ(raw.rows("SELECT id, type FROM profile_entries"), QStringList{"a|remote"});
}

TEST_F(AppDatabaseTest, AFileItCannotUseIsLeftUntouchedAndEveryStatementOfTheRunAnswersTheFailure) {
    struct Case {
        const char *name;
        // Writes a file whose version number has no path to the current one, one above it and one
        // below the known range.
        std::function<void(const QString &)> make;
        QString message;
    };
    const QList<Case> cases = {
        {"newer version",
         [](const QString &file) {
             RawSqlite raw(file);
             raw.exec("CREATE TABLE profile_entries (id TEXT, later TEXT)");
             raw.exec("PRAGMA user_version = 4");
         },
         "schema version 4 is newer than 3"},
        {"unknown version",
         [](const QString &file) {
             RawSqlite raw(file);
             raw.exec("CREATE TABLE profile_entries (id TEXT)");
             raw.exec("PRAGMA user_version = -1");
         },
         "Unknown migration from -1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name) + ".sqlite");
        c.make(file);
        // The file is closed again when make() returns, so these are its complete bytes before the
        // database sees it.
        const QByteArray before = fileBytes(file);
        auto db = database(file);

        const auto read = profileEntries(*db).select();
        ASSERT_FALSE(read);
        const auto *open = read.error().as<DatabaseOpenFailure>();
        ASSERT_TRUE(open) << text(read.error());
        EXPECT_EQ(open->file, file);
        EXPECT_TRUE(open->message.contains(c.message)) << open->message.toStdString();
        EXPECT_EQ(fileBytes(file), before);

        // Not tried again: the next statements answer the same failure, even with the file gone.
        EXPECT_EQ(geoAssetEntries(*db).insert(geoRow("x", "x.db")).error(), read.error());
        // With the file gone, a second attempt to open would succeed by creating a new one. The
        // old failure and the absence of a file below prove that no attempt is made and that the
        // transaction's work, which would answer 1, does not count.
        QFile::remove(file);
        EXPECT_EQ(db->transaction([] { return Result<int, DatabaseFailure>(1); }).error(), read.error());
        EXPECT_FALSE(QFile::exists(file));
    }
}

// A damaged file is kept aside as it was, never removed, and a new database takes its place
// (the profiles come back with the next subscription sync); the log says so.
TEST_F(AppDatabaseTest, ADamagedFileIsKeptAsideAndANewDatabaseTakesItsPlace) {
    // SQLite's default page size, so that the damage below falls on whole pages.
    constexpr qsizetype page = 4096;
    struct Case {
        const char *name;
        std::function<void(QByteArray &)> damage;
    };
    // The cases break different things: the length, the 16 bytes by which SQLite recognises its
    // files, pages inside the file, and the whole content. The page case starts at the second page
    // and takes every third one; with nine pages it overwrites those at offsets 1, 4 and 7. The
    // first page stays whole, so the file still looks like a database and the damage has to be
    // found deeper in.
    const QList<Case> cases = {
        {"cut in half", [](QByteArray &bytes) { bytes.truncate(bytes.size() / 2); }},
        {"damaged header", [](QByteArray &bytes) { bytes.replace(0, 16, QByteArray(16, 'x')); }},
        {"damaged pages",
         [](QByteArray &bytes) {
             for (qsizetype at = page; at + page <= bytes.size(); at += 3 * page)
                 bytes.replace(at, page, QByteArray(page, '\xab'));
         }},
        {"not SQLite", [](QByteArray &bytes) { bytes = QByteArray("name,url\nhome,https://example.com\n").repeated(20); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(QString::fromLatin1(c.name) + ".sqlite");
        {
            auto db = database(file);
            // One transaction for the 300 rows makes a single commit, and the first insert that
            // fails ends it and is reported.
            const auto filled = db->transaction([&]() -> Result<void, DatabaseFailure> {
                for (int i = 0; i < 300; ++i)
                    if (auto row = profileEntries(*db).insert(profileRow(QStringLiteral("p%1").arg(i))); !row)
                        return row;
                return {};
            });
            ASSERT_TRUE(filled) << text(filled.error());
        }
        QByteArray damaged = fileBytes(file);
        // Makes sure there are enough pages for the page case to hit several. The database is
        // closed at this point, which moves its write-ahead log into the main file, so the size
        // counts all the rows.
        ASSERT_GT(damaged.size(), 8 * page);
        c.damage(damaged);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(damaged);
        }
        // Drops what the filling and the earlier cases logged, so the record found below comes
        // from this opening.
        logs->records.clear();

        auto db = database(file);
        const auto read = profileEntries(*db).select();
        ASSERT_TRUE(read) << text(read.error());
        EXPECT_TRUE(read->isEmpty());
        EXPECT_EQ(RawSqlite(file).userVersion(), 3);
        // The new file must be sound in itself and not carry over any of the damaged pages.
        EXPECT_EQ(RawSqlite(file).rows("PRAGMA quick_check"), QStringList{"ok"});

        const QStringList aside = QDir(dir.path()).entryList({QFileInfo(file).fileName() + ".damaged-*"});
        ASSERT_EQ(aside.size(), 1) << aside.join(' ').toStdString();
        // The file set aside must equal the damaged bytes exactly, so whatever is still readable
        // in it can be recovered later.
        EXPECT_EQ(fileBytes(dir.filePath(aside[0])), damaged);
        const auto logged = std::find_if(logs->records.begin(), logs->records.end(), [&](const LogRecord &r) {
            return r.loggerName == "AppDatabase" && r.level == LogLevel::Error &&
                   r.message == QStringLiteral("database file [%1] is damaged, kept aside as [%2]; starting with a new database")
                                    .arg(file, dir.filePath(aside[0]));
        });
        EXPECT_NE(logged, logs->records.end()) << logs->messages("AppDatabase").join('\n').toStdString();
    }
}

// The database holds the subscription link with its token: the file and its write-ahead log
// are their owner's alone from their creation, and a file left open to others is restricted.
TEST_F(AppDatabaseTest, TheFileAndItsJournalAreTheirOwnersAlone) {
    // Qt reports the owner's rights and, in the 0x0700 bits, those of the current user. The second
    // set depends on who runs the test, so it is masked out, leaving owner, group and others to
    // compare.
    const auto mode = [](const QString &file) { return QFileInfo(file).permissions() & 0x7777 & ~0x0700; };
    const QFileDevice::Permissions ownerOnly = QFile::ReadOwner | QFile::WriteOwner;
    auto db = database();
    ASSERT_TRUE(db->ensureOpen());
    EXPECT_EQ(mode(path()), ownerOnly);
    const auto inserted = db->transaction([&]() -> Result<void, DatabaseFailure> {
        auto row = profileEntries(*db).insert(profileRow("a"));
        // The two side files are checked inside the transaction, while the database is open and
        // writing, because SQLite removes them when the last connection closes.
        for (const char *log : {"-wal", "-shm"}) {
            EXPECT_TRUE(QFile::exists(path() + log)) << log;
            EXPECT_EQ(mode(path() + log), ownerOnly) << log;
        }
        return row;
    });
    ASSERT_TRUE(inserted) << text(inserted.error());
    db.reset();

    // Opens the file to group and others while no database holds it. The next opening must take
    // those rights away again and keep the row.
    ASSERT_TRUE(QFile::setPermissions(path(), ownerOnly | QFile::ReadGroup | QFile::ReadOther));
    db = database();
    ASSERT_TRUE(db->ensureOpen());
    EXPECT_EQ(mode(path()), ownerOnly);
    EXPECT_EQ(profileEntries(*db).select()->size(), 1);
}

// Commits go to a write-ahead log synced at checkpoints only: a commit forces nothing to
// the disk, and what was committed is there for the next run.
TEST_F(AppDatabaseTest, CommitsGoToAWriteAheadLogWithoutASyncEach) {
    auto db = database();
    ASSERT_TRUE(db->ensureOpen());
    ASSERT_TRUE(profileEntries(*db).insert(profileRow("a")));  // starts the log: its header is synced
    {
        // Counts from here to the end of the block, after the log's header has been written. The
        // three inserts are separate commits, so one sync per commit would show as 3.
        DiskSyncs syncs;
        for (const char *id : {"b", "c", "d"})
            ASSERT_TRUE(profileEntries(*db).insert(profileRow(id)));
        EXPECT_EQ(syncs.count(), 0);
    }
    // WAL mode is stored in the file, so a second connection sees it too.
    EXPECT_EQ(RawSqlite(path()).rows("PRAGMA journal_mode"), QStringList{"wal"});
    db.reset();
    // One row from before the counting and three from during it, read by a new database after the
    // first has closed.
    EXPECT_EQ(profileEntries(*database()).select()->size(), 4);
}

TEST_F(AppDatabaseTest, AFolderItCannotWriteInFailsTheOpeningNamingTheFile) {
    QFile blocker(dir.filePath("not-a-folder"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file stands where a folder is needed, so the path cannot be created, whoever runs
    // the test.
    QList<QString> files = {dir.filePath("not-a-folder/db.sqlite")};
    if (geteuid() != 0) {  // the superuser writes anywhere
        ASSERT_TRUE(QDir(dir.path()).mkdir("read-only"));
        // Read and execute allow entering the folder but not creating a file in it. The folder
        // stays empty, so the temporary folder can still be removed afterwards.
        QFile::setPermissions(dir.filePath("read-only"), QFile::ReadOwner | QFile::ExeOwner);
        files << dir.filePath("read-only/db.sqlite");
    }
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const auto read = profileEntries(*database(file)).select();
        ASSERT_FALSE(read);
        ASSERT_TRUE(read.error().as<DatabaseOpenFailure>()) << text(read.error());
        EXPECT_EQ(read.error().as<DatabaseOpenFailure>()->file, file);
        EXPECT_FALSE(QFile::exists(file));
    }

    // A database folder that cannot be made: the folder's error.
    AppDatabase db(DatabaseConnection([]() -> QString { throw std::runtime_error("cannot create directory /x"); }),
                   appSchema());
    // The path function throws at the first statement, not in the constructor, and its exception
    // comes back as a failure with the text unchanged.
    const auto read = profileEntries(db).select();
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().as<DatabaseOpenFailure>()->message, "cannot create directory /x");
}

TEST_F(AppDatabaseTest, ATransactionKeepsAllOfItsWorkOrNone) {
    auto db = database();
    // Reads the ids after each attempt, outside any transaction, so it sees only what was
    // committed.
    const auto profiles = [&db] {
        const auto rows = profileEntries(*db).select(byId);
        QStringList ids;
        for (const auto &row : *rows)
            ids << row.id;
        return ids;
    };
    const auto failed = db->transaction([&]() -> Result<void, DatabaseFailure> {
        EXPECT_TRUE(profileEntries(*db).insert(profileRow("a")));
        return profileEntries(*db).insert(profileRow("a"));  // the same id again
    });
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().as<DatabaseQueryFailure>()->message.contains("UNIQUE constraint failed: profile_entries.id"));
    EXPECT_EQ(profiles(), QStringList());

    // An exception also undoes the work, and then passes on to the caller unchanged instead of
    // becoming a failure result.
    EXPECT_THROW(db->transaction([&]() -> Result<void, DatabaseFailure> {
        EXPECT_TRUE(profileEntries(*db).insert(profileRow("b")));
        throw std::runtime_error("boom");
    }),
                 std::runtime_error);
    EXPECT_EQ(profiles(), QStringList());

    // An inner transaction that fails takes back only its own work.
    ASSERT_TRUE(db->transaction([&]() -> Result<void, DatabaseFailure> {
        EXPECT_TRUE(profileEntries(*db).insert(profileRow("c")));
        EXPECT_FALSE(db->transaction([&]() -> Result<void, DatabaseFailure> {
            EXPECT_TRUE(profileEntries(*db).insert(profileRow("d")));
            return failure(DatabaseQueryFailure("given up"));
        }));
        // The outer work succeeds although the inner one failed, because it does not pass that
        // result on. So "c" is kept and "d" is not.
        return {};
    }));
    EXPECT_EQ(profiles(), QStringList{"c"});
}

TEST_F(AppDatabaseTest, AWatchedQueryAnswersAtOnceAndAgainOncePerCommittedChangeOfItsTable) {
    auto db = database();
    // Gets one entry for each answer of the query, so its length counts the answers and its values
    // are the row counts.
    QList<int> sizes;
    auto subscription = geoAssetEntries(*db).watch(byId).listen([&sizes](const auto &rows) {
        ASSERT_TRUE(rows) << text(rows.error());
        sizes << int(rows->size());
    });
    // The first answer arrives inside listen(), without the event loop, and counts the two default
    // rows.
    EXPECT_EQ(sizes, QList<int>{2});

    // Two writes wake it once, after they are done.
    ASSERT_TRUE(geoAssetEntries(*db).insert(geoRow("x", "x.db")));
    ASSERT_TRUE(geoAssetEntries(*db).update({.active = true}, {"WHERE id = ?", {"x"}}));
    // Still one entry, since the answer to a change waits for the event loop. That is why two
    // writes in a row give a single answer, which counts the two defaults and "x".
    EXPECT_EQ(sizes, QList<int>{2});
    ASSERT_TRUE(waitUntil([&] { return sizes.size() == 2; }));
    EXPECT_EQ(sizes.last(), 3);

    // Nothing for another table, for a write that changed no row, or for work rolled back.
    ASSERT_TRUE(profileEntries(*db).insert(profileRow("a")));
    ASSERT_TRUE(geoAssetEntries(*db).remove({"WHERE id = ?", {"nothing"}}));
    ASSERT_FALSE(db->transaction([&]() -> Result<void, DatabaseFailure> {
        EXPECT_TRUE(geoAssetEntries(*db).insert(geoRow("y", "y.db")));
        return failure(DatabaseQueryFailure("given up"));
    }));
    // Gives the event loop time to deliver an answer that should not come; without the wait the
    // check below would pass even if one were pending.
    QTest::qWait(20);
    EXPECT_EQ(sizes.size(), 2);

    ASSERT_TRUE(db->transaction([&] { return geoAssetEntries(*db).insert(geoRow("z", "z.db")); }));
    ASSERT_TRUE(waitUntil([&] { return sizes.size() == 3; }));
    // The two defaults, "x" and "z"; the row "y" was rolled back.
    EXPECT_EQ(sizes.last(), 4);

    // After cancelling, even a committed change of the watched table must add no entry.
    subscription.cancel();
    ASSERT_TRUE(geoAssetEntries(*db).remove({"WHERE id = ?", {"z"}}));
    QTest::qWait(20);
    EXPECT_EQ(sizes.size(), 3);
}

TEST_F(AppDatabaseTest, AHolderFollowsAWatchedQueryThroughItsDataAndItsFailures) {
    static const Translations english = Translations::build(AppLocale::en);
    auto db = database();
    AsyncValue<QList<GeoAssetEntry>> value(english, {});
    value.follow(geoAssetEntries(*db).watch(byId));
    // The data is there as soon as follow() returns, because the watched query answers at once.
    EXPECT_TRUE(value.state().hasData());
    EXPECT_EQ(value.value(), defaultGeoAssets);

    // A row no reader accepts turns the value into an error that names the column.
    ASSERT_TRUE(db->write("geo_asset_entries", "UPDATE geo_asset_entries SET type = 'geocity' WHERE id = ?",
                          {"sing-box-geoip"}));
    // The statement is written by hand because the typed interface offers no such type. write() is
    // told the table's name, and the change reaches the watcher as one made through the accessors
    // would.
    ASSERT_TRUE(waitUntil([&] { return value.state().hasError(); }));
    EXPECT_EQ(value.state().errorType(), "Unexpected Error");
    EXPECT_TRUE(value.state().errorMessage().contains("geo_asset_entries.type")) << value.state().errorMessage().toStdString();
}

TEST_F(AppDatabaseTest, TheContainersDatabaseIsDbSqliteInTheDatabaseFolderOpenedOnItsFirstStatement) {
    const QString expected = AppDirectories::getDatabaseDirectory() + "/db.sqlite";
    // This path lies outside the fixture's folder, so a file left by an earlier run could still be
    // there and spoil the check that nothing exists before the first statement.
    QFile::remove(expected);
    AppContainer container;
    registerProviders(container);
    AppDatabase &db = container.get<AppDatabase>();
    // The path is not worked out until the first statement, so getting the database from the
    // container creates no file.
    EXPECT_TRUE(db.file().isEmpty());
    EXPECT_FALSE(QFile::exists(expected));
    ASSERT_TRUE(profileEntries(db).select());
    EXPECT_EQ(db.file(), expected);
    EXPECT_EQ(RawSqlite(expected).userVersion(), 3);
}

}  // namespace
