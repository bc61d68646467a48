#include "app_schema.h"
#include "core/database/app_database.h"
#include "core/database/instants.h"
#include "core/database/raw_sqlite.h"
#include "core/database/table_accessor.h"
#include "engine/geo_asset/geo_asset_entries.h"
#include "engine/profile/profile_entries.h"
#include "support/log_capture.h"

#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

std::string failureText(const DatabaseFailure &f) { return f.toString().toStdString(); }

// The column a failure names, or what else it is.
QString failedColumn(const DatabaseFailure &f) {
    auto *invalid = f.as<DatabaseInvalidValueFailure>();
    return invalid ? invalid->column : f.toString();
}

class DatabaseRowsTest : public ::testing::Test {
protected:
    QString path() const { return dir.filePath("db.sqlite"); }
    QTemporaryDir dir;
    ScopedLogCapture logs;
    AppDatabase db{DatabaseConnection([p = path()] { return p; }), appSchema()};
    TableAccessor<ProfileEntries> profiles = profileEntries(db);
    TableAccessor<GeoAssetEntries> geo = geoAssetEntries(db);

    ProfileEntry onlyProfile() {
        const auto rows = profiles.select();
        EXPECT_TRUE(rows) << failureText(rows.error());
        EXPECT_EQ(rows->size(), 1);
        return rows->value(0);
    }
    QString stored(const QString &column) {
        return RawSqlite(path()).rows("SELECT " + column + " FROM profile_entries").value(0);
    }
};

const ProfileEntriesCompanion localProfile =
    ProfileEntriesCompanion::insert("a", ProfileType::local, true, "Local", utc(2024, 5, 1, 2, 0));

TEST_F(DatabaseRowsTest, DateTimesAreStoredAsUtcAndOlderRowsWithAnOffsetReadAsTheSameInstant) {
    ASSERT_TRUE(profiles.insert(localProfile.copyWith({.lastUpdate = atOffset(2024, 5, 1, 10, 0, 8 * 60)})));
    EXPECT_EQ(stored("last_update"), "2024-05-01T02:00:00.000Z");
    EXPECT_EQ(onlyProfile().lastUpdate, utc(2024, 5, 1, 2, 0));

    // Written by an older version, in local time with its offset.
    RawSqlite(path()).exec("UPDATE profile_entries SET last_update = '2024-05-01T10:00:00.000 +08:00', "
                           "expire = '2024-06-01T00:00:00.000'");
    const ProfileEntry row = onlyProfile();
    EXPECT_EQ(row.lastUpdate.toMSecsSinceEpoch(), utc(2024, 5, 1, 2, 0).toMSecsSinceEpoch());
    EXPECT_EQ(row.lastUpdate.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(row.expire->toMSecsSinceEpoch(), utc(2024, 6, 1, 0, 0).toMSecsSinceEpoch());
}

TEST_F(DatabaseRowsTest, AnUpdateIntervalIsStoredInWholeSeconds) {
    ASSERT_TRUE(profiles.insert(localProfile.copyWith({.updateInterval = std::optional(3600500ms)})));
    EXPECT_EQ(stored("update_interval"), "3600");
    EXPECT_EQ(onlyProfile().updateInterval, std::optional<std::chrono::microseconds>(1h));
}

TEST_F(DatabaseRowsTest, InsertLeavesAbsentColumnsNullAndUpdateWritesOnlyPresentColumns) {
    ASSERT_TRUE(profiles.insert(localProfile.copyWith({.url = "https://example.com/sub", .total = qint64(100)})));
    EXPECT_EQ(stored("url, upload, total, expire"), "https://example.com/sub|NULL|100|NULL");

    const ProfileEntriesCompanion changes{.name = "Renamed", .url = std::nullopt, .upload = qint64(5)};
    EXPECT_EQ(*profiles.update(changes, {"WHERE id = ?", {"a"}}), 1);
    EXPECT_EQ(stored("name, url, upload, total, active"), "Renamed|NULL|5|100|1");
    EXPECT_EQ(*profiles.update(changes, {"WHERE id = ?", {"missing"}}), 0);
}

TEST_F(DatabaseRowsTest, AWriteThatBreaksAColumnRuleFailsNamingTheColumnBeforeAnySqlRuns) {
    struct Case {
        const char *name;
        std::function<Result<void, DatabaseFailure>()> write;
        QString column;
    };
    const QList<Case> cases = {
        {"empty name", [&] { return profiles.insert(localProfile.copyWith({.name = ""})); }, "profile_entries.name"},
        {"empty provider",
         [&] { return geo.insert(GeoAssetEntriesCompanion::insert("g", GeoAssetType::geoip, true, "g.db", "")); },
         "geo_asset_entries.provider_name"},
        {"required column missing",
         [&] {
             ProfileEntriesCompanion row = localProfile;
             row.lastUpdate = Value<QDateTime>::absent();
             return profiles.insert(row);
         },
         "profile_entries.last_update"},
        {"date-time out of range",
         [&] { return profiles.insert(localProfile.copyWith({.expire = std::optional(utc(10000, 1, 1, 0, 0))})); },
         "profile_entries.expire"},
        {"update to an empty name",
         [&]() -> Result<void, DatabaseFailure> {
             auto updated = profiles.update({.name = ""}, {});
             return updated ? Result<void, DatabaseFailure>() : failure(updated.error());
         },
         "profile_entries.name"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto written = c.write();
        ASSERT_FALSE(written);
        EXPECT_EQ(failedColumn(written.error()), c.column);
    }
    EXPECT_FALSE(QFile::exists(path()));  // none reached the database

    ASSERT_TRUE(profiles.insert(localProfile));
    EXPECT_TRUE(profiles.update({.active = false}, {}));  // leaves the name alone
}

TEST_F(DatabaseRowsTest, SqliteConstraintsFailTheStatementAndAnIgnoringInsertSkipsTheRow) {
    const auto sameFile = GeoAssetEntriesCompanion::insert("other", GeoAssetType::geoip, false, "geoip.db",
                                                           "SagerNet/sing-geoip");
    const auto refused = geo.insert(sameFile);
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().as<DatabaseQueryFailure>()->message.contains(
        "UNIQUE constraint failed: geo_asset_entries.name, geo_asset_entries.provider_name"))
        << failureText(refused.error());
    EXPECT_TRUE(geo.insert(sameFile, InsertMode::insertOrIgnore));
    EXPECT_EQ(geo.select()->size(), 2);

    ASSERT_TRUE(profiles.insert(localProfile));
    const auto notABoolean = db.execute("UPDATE profile_entries SET active = ?", {2});
    ASSERT_FALSE(notABoolean);
    EXPECT_TRUE(notABoolean.error().as<DatabaseQueryFailure>()->message.contains("CHECK constraint failed"));
}

TEST_F(DatabaseRowsTest, AStoredValueThatCannotBeReadFailsTheReadNamingTheColumn) {
    struct Case {
        QString set;
        QVariant value;
        QString column;
    };
    const QList<Case> cases = {
        {"type", "cloud", "profile_entries.type"},
        {"last_update", "yesterday", "profile_entries.last_update"},
        {"upload", "lots", "profile_entries.upload"},
        {"total", 1.5, "profile_entries.total"},
        {"update_interval", std::numeric_limits<qint64>::max(), "profile_entries.update_interval"},
        {"url", QByteArray("\x01\x02", 2), "profile_entries.url"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.set.toStdString());
        ASSERT_TRUE(profiles.remove({}));
        ASSERT_TRUE(profiles.insert(localProfile));
        ASSERT_TRUE(db.execute("UPDATE profile_entries SET " + c.set + " = ?", {c.value}));
        const auto read = profiles.select();
        ASSERT_FALSE(read);
        EXPECT_EQ(failedColumn(read.error()), c.column);
    }
}

TEST_F(DatabaseRowsTest, ARowReadsByColumnNameWithATablePrefixForJoinedQueries) {
    ASSERT_TRUE(profiles.insert(localProfile));
    QStringList columns;
    for (const QString &name : ProfileEntries::definition().columnNames())
        columns << QStringLiteral(R"(p."%1" AS "p.%1")").arg(name);
    auto query = db.execute("SELECT g.id, " + columns.join(", ") + " FROM profile_entries p, geo_asset_entries g");
    ASSERT_TRUE(query && query->next());
    const auto row = ProfileEntries::read(query->record(), "p");
    ASSERT_TRUE(row) << failureText(row.error());
    EXPECT_EQ(*row, onlyProfile());
}

}  // namespace
