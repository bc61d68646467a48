/*
 * Checks the handling of stored profiles from plain values up to a real SQLite file. The first
 * tests need no database: they pin the text, equality and hash of the value types, the failure
 * texts, the file paths and the mapping between entities and rows. The later ones run on a fixture
 * that owns a fresh database, where entities pass through the mapper into the DAO and come back as
 * raw table rows, so that writes are judged apart from the DAO's own reads. The watch tests
 * collect what a stream emits and wait for each emission before they change the table again.
 */
#include "app_schema.h"
#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/localization/app_locale.h"
#include "core/localization/translations.h"
#include "engine/profile/profile_dao.h"
#include "engine/profile/profile_entity.h"
#include "engine/profile/profile_failure.h"
#include "engine/profile/profile_mappers.h"
#include "engine/profile/profile_path_resolver.h"
#include "support/async.h"
#include "support/log_capture.h"

#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
// Builds times in UTC, so the text form ends in Z and does not vary with the machine's time zone:
// at(1) is 2024-05-01 00:00:00.000Z.
QDateTime at(int day, int hour = 0) { return QDateTime(QDate(2024, 5, day), QTime(hour, 0), Qt::UTC); }

// The link carries user info, a query and a fragment so that the text test has something to hide,
// and supportUrl stays empty so that a null inside the subscription info is covered too.
RemoteProfileEntity remoteProfile() {
    return {"r1", true, "Sub", "https://user:pw@example.com/sub.yaml?token=secret#frag", at(1),
            ProfileOptions{std::chrono::hours(24)},
            SubscriptionInfo{1, 2, 3, at(9), QString("https://example.com/panel"), std::nullopt}};
}

// Holds only the basic columns; the mapper test fills in the rest until the row matches
// remoteProfile().
ProfileEntry remoteRow() {
    ProfileEntry row;
    row.id = "r1";
    row.type = ProfileType::remote;
    row.name = "Sub";
    row.url = "https://example.com/sub";
    row.lastUpdate = at(1);
    return row;
}
}  // namespace

TEST(ProfileEntity, TextFormsEqualityAndHashCoverEveryFieldAndHideTheLinksSecrets) {
    const RemoteProfileEntity remote = remoteProfile();
    const QString text = ProfileEntity(remote).toString();
    EXPECT_TRUE(text.startsWith("ProfileEntity.remote(id: r1, active: true, name: Sub, url: https://example.com/sub.yaml, "))
        << text.toStdString();
    // Each word stands in a different part of the link: pw in the user info, secret in the query,
    // frag after the hash sign. One surviving part is enough to fail.
    EXPECT_FALSE(text.contains("secret") || text.contains("pw") || text.contains("frag")) << text.toStdString();
    EXPECT_TRUE(text.contains("options: ProfileOptions(updateInterval: 24:00:00.000000)")) << text.toStdString();
    EXPECT_TRUE(text.contains("subInfo: SubscriptionInfo(upload: 1, download: 2, total: 3, expire: ")) << text.toStdString();
    // The two closing brackets end the subscription info and then the entity, so this also pins
    // subInfo as the last field written.
    EXPECT_TRUE(text.endsWith("webPageUrl: https://example.com/panel, supportUrl: null))")) << text.toStdString();
    EXPECT_EQ(ProfileEntity(LocalProfileEntity{"l", false, "Mine", at(1)}).toString(),
              "ProfileEntity.local(id: l, active: false, name: Mine, lastUpdate: 2024-05-01 00:00:00.000Z)");
    EXPECT_EQ(textForm(ProfilesSort::lastUpdate), "ProfilesSort.lastUpdate");
    EXPECT_EQ(textForm(SortMode::descending), "SortMode.descending");

    // Changing any one field makes a different value with, here, a different hash.
    QList<RemoteProfileEntity> changed(6, remote);
    changed[0].active = false;
    changed[1].url += "x";
    changed[2].lastUpdate = at(2);
    changed[3].options.reset();
    // Writes through subInfo without a check, which relies on remoteProfile() filling it.
    changed[4].subInfo->supportUrl = "https://example.com/help";
    changed[5].subInfo->expire = at(10);
    QSet<size_t> hashes{qHash(ProfileEntity(remote))};
    for (const auto &other : changed) {
        EXPECT_NE(ProfileEntity(other), ProfileEntity(remote));
        hashes.insert(qHash(ProfileEntity(other)));
    }
    // The original and its six variants give seven hashes; a field left out of the hash would make
    // two of them fall together and the set smaller.
    EXPECT_EQ(hashes.size(), 7);
    // Compares two values built separately, so the hash must depend on the contents and not on
    // shared string storage.
    EXPECT_EQ(qHash(ProfileEntity(remoteProfile())), qHash(ProfileEntity(remote)));
}

TEST(ProfileFailure, PresentsAndWritesEachCase) {
    const Translations en = Translations::build(AppLocale::en);
    const ProfileFailure unexpected = ProfileFailure::unexpected(QStringLiteral("disk full"));
    const ProfileFailure invalidConfig = ProfileInvalidConfigFailure(QStringLiteral("bad outbound"));
    const ProfileFailure invalidUrl = ProfileInvalidUrlFailure{};
    // The error text stays out of what the user is shown: the second half of the pair is empty
    // here, while an invalid config passes its message on in the next check.
    EXPECT_EQ(unexpected.present(en), (PresentationPair{"Unexpected Error", std::nullopt}));
    EXPECT_EQ(invalidConfig.present(en), (PresentationPair{"Invalid Configs", QString("bad outbound")}));
    EXPECT_EQ(invalidUrl.present(en), (PresentationPair{"Invalid URL", std::nullopt}));
    EXPECT_EQ(invalidConfig.toString(), "ProfileFailure.invalidConfig(message: bad outbound)");
    // Only the beginning is compared, which leaves open what the text form adds after the error.
    EXPECT_TRUE(unexpected.toString().startsWith("ProfileFailure.unexpected(error: disk full"));
    EXPECT_TRUE(unexpected.isUnexpected());
    EXPECT_TRUE(invalidConfig.isExpected());
    EXPECT_EQ(invalidConfig, ProfileFailure(ProfileInvalidConfigFailure(QStringLiteral("bad outbound"))));
}

TEST(ProfilePathResolver, KeepsEveryProfileFileInConfigs) {
    const ProfilePathResolver paths("/work/dir");
    EXPECT_EQ(paths.directory(), "/work/dir/configs");
    // An id may itself contain a dot. The suffix is appended and replaces nothing, so the part
    // after the dot survives.
    EXPECT_EQ(paths.file("StoreKey.autoProfileId"), "/work/dir/configs/StoreKey.autoProfileId.json");
    // The extra .tmp keeps this apart from file("abc"), which follows the pattern abc.json in the
    // same folder.
    EXPECT_EQ(paths.tempFile("abc"), "/work/dir/configs/abc.tmp.json");
    EXPECT_EQ(paths.tempFile("base64_data"), "/work/dir/configs/base64_data.tmp.json");
    EXPECT_EQ(paths.webFile(), "/work/dir/configs/web_online.html");
}

TEST(ProfileMappers, RowsAndValuesPassBothWays) {
    // A remote value becomes a full row and reads back as itself.
    const RemoteProfileEntity remote = remoteProfile();
    const ProfileEntriesCompanion entry = ProfileEntityMapper::toEntry(remote);
    EXPECT_EQ(entry.type.value(), ProfileType::remote);
    EXPECT_EQ(entry.url.value(), remote.url);
    EXPECT_EQ(entry.updateInterval.value(), std::optional<std::chrono::microseconds>(24h));
    EXPECT_EQ(entry.total.value(), std::optional<qint64>(3));
    // A column has two levels: present() says whether it is written at all, and the optional
    // inside says whether the written value is null. Here the support link is written as null.
    EXPECT_TRUE(entry.supportUrl.present());
    EXPECT_FALSE(entry.supportUrl.value().has_value());

    ProfileEntry row = remoteRow();
    row.active = true;
    row.url = remote.url;
    row.updateInterval = 24h;
    row.upload = 1;
    row.download = 2;
    row.total = 3;
    row.expire = at(9);
    row.webPageUrl = "https://example.com/panel";
    // supportUrl was never set on the row, so this also shows a null column coming back as an
    // empty optional.
    EXPECT_EQ(ProfileEntryMapper::toEntity(row), ProfileEntity(remote));

    // Without options and subscription info every remote column is present and null.
    RemoteProfileEntity bare = remote;
    bare.options.reset();
    bare.subInfo.reset();
    const ProfileEntriesCompanion bareEntry = ProfileEntityMapper::toEntry(bare);
    EXPECT_TRUE(bareEntry.updateInterval.present() && bareEntry.expire.present() && bareEntry.upload.present());
    // The optionals are tested for holding a value, not for being nonzero, so a stored 0 would
    // count as set and fail here.
    EXPECT_FALSE(bareEntry.updateInterval.value() || bareEntry.expire.value() || bareEntry.upload.value());

    // Subscription info only with all four of upload, download, total and expire.
    row.expire.reset();
    const auto *withoutExpire = ProfileEntryMapper::toEntity(row).remote();
    ASSERT_TRUE(withoutExpire);
    EXPECT_FALSE(withoutExpire->subInfo);
    EXPECT_TRUE(withoutExpire->options);

    // A local value leaves the remote columns absent.
    const LocalProfileEntity local{"l", false, "Mine", at(2)};
    const ProfileEntriesCompanion localEntry = ProfileEntityMapper::toEntry(local);
    EXPECT_EQ(localEntry, ProfileEntriesCompanion::insert("l", ProfileType::local, false, "Mine", at(2)));
    ProfileEntry localRow{"l", ProfileType::local, false, "Mine", std::nullopt, at(2)};
    EXPECT_EQ(ProfileEntryMapper::toEntity(localRow), ProfileEntity(local));

    // The patch carries the six subscription columns only.
    ProfileEntriesCompanion expectedPatch;
    expectedPatch.upload = std::optional<qint64>(1);
    expectedPatch.download = std::optional<qint64>(2);
    expectedPatch.total = std::optional<qint64>(3);
    expectedPatch.expire = std::optional<QDateTime>(at(9));
    expectedPatch.webPageUrl = std::optional<QString>("https://example.com/panel");
    // An empty optional is assigned on purpose: the column is then present with null, whereas
    // leaving this line out would leave it absent.
    expectedPatch.supportUrl = std::optional<QString>();
    EXPECT_EQ(RemoteProfileEntityMapper::subInfoPatch(remote), expectedPatch);
}

namespace {
class ProfileDaoTest : public ::testing::Test {
protected:
    // The path is worked out while the database member is being built and is captured by value, so
    // dir must already exist at that point.
    ProfileDaoTest()
        : database(DatabaseConnection([path = dir.filePath("db.sqlite")] { return path; }), appSchema()), dao(database) {}

    // Rows as the table holds them, by id.
    QMap<QString, ProfileEntry> rows() {
        // The map is ordered by id, so activeIds() gives a stable order whatever order the table
        // returns.
        QMap<QString, ProfileEntry> out;
        const auto all = profileEntries(database).select();
        // ASSERT cannot be used in a function that returns a value. A failed read is therefore
        // recorded here and the loop below runs over an empty list.
        EXPECT_TRUE(all);
        for (const auto &row : all.value_or(QList<ProfileEntry>{}))
            out.insert(row.id, row);
        return out;
    }
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but goes on.
    void add(const ProfileEntity &entity) { ASSERT_TRUE(runTask(dao.insert(ProfileEntityMapper::toEntry(entity)))); }
    // Returns all marked ids and not just the first, so two active rows at once would show up.
    QStringList activeIds() {
        QStringList ids;
        for (const auto &row : rows())
            if (row.active)
                ids << row.id;
        return ids;
    }

    // The order of these members matters. They are built from top to bottom and destroyed in
    // reverse: the DAO goes before the database it uses, and the database before the temporary
    // folder that holds its file.
    ScopedLogCapture logs;
    QTemporaryDir dir;
    AppDatabase database;
    ProfileDao dao;
};

// All rows made here are inactive and share one name, so they differ only in id, last update and
// subscription info.
RemoteProfileEntity remoteWith(QString id, QDateTime lastUpdate, std::optional<SubscriptionInfo> info) {
    return {std::move(id), false, "Sub", "https://example.com/sub", std::move(lastUpdate), std::nullopt, std::move(info)};
}
}  // namespace

TEST_F(ProfileDaoTest, AtMostOneRowIsActiveAndAFailedWriteKeepsTheOldMark) {
    add(LocalProfileEntity{"a", true, "A", at(1)});
    add(LocalProfileEntity{"b", true, "B", at(2)});
    // Both rows were inserted as active; the second insert took the mark from the first.
    EXPECT_EQ(activeIds(), QStringList{"b"});

    // An insert that fails (the id exists) rolls back the clearing of the other marks.
    EXPECT_FALSE(runTask(dao.insert(ProfileEntityMapper::toEntry(LocalProfileEntity{"a", true, "A2", at(3)}))));
    // Had the clearing outlived the failed insert, this list would be empty; had the insert gone
    // through, it would name a.
    EXPECT_EQ(activeIds(), QStringList{"b"});

    ProfileEntriesCompanion activate;
    activate.active = true;
    ASSERT_TRUE(runTask(dao.edit("a", activate)));
    EXPECT_EQ(activeIds(), QStringList{"a"});
}

TEST_F(ProfileDaoTest, EditChangesOnlyThatRowAndStampsItsLastUpdate) {
    add(LocalProfileEntity{"a", true, "A", at(1)});
    add(LocalProfileEntity{"b", false, "B", at(2)});
    const auto before = rows();

    ProfileEntriesCompanion clear;
    clear.active = false;
    // Starts one second early, so a stamp that loses its fraction of a second in storage still
    // passes.
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(runTask(dao.edit("a", clear)));
    const auto after = rows();
    EXPECT_FALSE(after["a"].active);
    EXPECT_EQ(after["a"].name, "A");
    EXPECT_GE(after["a"].lastUpdate, start);
    // Compares the whole row, including its last update, which must not be stamped along with the
    // edited one.
    EXPECT_EQ(after["b"], before["b"]);
}

TEST_F(ProfileDaoTest, ReadsByIdAndNameAndDeletes) {
    add(LocalProfileEntity{"a", false, "Same", at(1)});
    add(LocalProfileEntity{"b", false, "Same", at(2)});
    // Two rows share this name. The lookup must still succeed with a single row, and which of the
    // two it gives is left open.
    const auto byName = runTask(dao.getByName("Same"));
    ASSERT_TRUE(byName);
    // The outer result says whether the read worked, the inner optional whether a row was found; a
    // missing name is a success without a row.
    ASSERT_TRUE(byName->has_value());
    EXPECT_EQ((*byName)->name, "Same");
    EXPECT_FALSE(runTask(dao.getByName("Other"))->has_value());

    ASSERT_TRUE(runTask(dao.deleteById("a")));
    EXPECT_FALSE(runTask(dao.getById("a"))->has_value());
    EXPECT_EQ((*runTask(dao.getById("b")))->id, "b");
}

TEST_F(ProfileDaoTest, WatchAllPutsTheActiveThenTheUsableProfilesFirst) {
    // Taken from the clock because expiry is judged against the current time; at(2) below is
    // already past.
    const QDateTime future = QDateTime::currentDateTime().addDays(30);
    add(remoteWith("zeroTotal", at(1), SubscriptionInfo{5, 5, 0, future}));          // usable: no quotient
    add(remoteWith("usedUp", at(5), SubscriptionInfo{5, 5, 10, future}));            // traffic gone
    add(remoteWith("expired", at(6), SubscriptionInfo{0, 0, 10, at(2)}));            // expiry passed
    add(remoteWith("plenty", at(3), SubscriptionInfo{1, 1, 10, future}));
    add(LocalProfileEntity{"local", false, "L", at(2)});                              // nulls: usable
    add(LocalProfileEntity{"active", true, "A", at(1)});

    QList<QStringList> seen;
    auto stream = dao.watchAll(ProfilesSort::name, SortMode::descending);
    auto subscription = stream.listen([&](const Result<QList<ProfileEntry>, DatabaseFailure> &rows) {
        ASSERT_TRUE(rows);
        QStringList ids;
        for (const auto &row : *rows)
            ids << row.id;
        seen << ids;
    });
    ASSERT_TRUE(waitUntil([&] { return !seen.isEmpty(); }));
    // The active row leads although its date is among the oldest. The usable ones follow by last
    // update, newest first: days 3, 2 and 1. Expired (day 6) and usedUp (day 5, 5 + 5 of 10) come
    // last despite the newest dates. Names play no part in this order.
    EXPECT_EQ(seen.last(), (QStringList{"active", "plenty", "local", "zeroTotal", "expired", "usedUp"}));

    // A change of the table brings a new list; ascending order reverses the last-update key only.
    ASSERT_TRUE(runTask(dao.deleteById("plenty")));
    // Waits for at least two lists, not exactly two, since a change may be announced more than
    // once.
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen.last(), (QStringList{"active", "local", "zeroTotal", "expired", "usedUp"}));

    const auto ascending = profileEntries(database).select(ProfileDao::allRowsOrder(SortMode::ascending, QDateTime::currentDateTime()));
    ASSERT_TRUE(ascending);
    QStringList ids;
    for (const auto &row : *ascending)
        ids << row.id;
    // Within the usable group the days now run 1, 2 and within the others 5, 6, while the groups
    // themselves keep their places.
    EXPECT_EQ(ids, (QStringList{"active", "zeroTotal", "local", "usedUp", "expired"}));
}

TEST_F(ProfileDaoTest, WatchActiveProfileFollowsTheMark) {
    add(LocalProfileEntity{"a", false, "A", at(1)});
    QList<std::optional<QString>> seen;
    auto stream = dao.watchActiveProfile();
    auto subscription = stream.listen([&](const Result<std::optional<ProfileEntry>, DatabaseFailure> &row) {
        ASSERT_TRUE(row);
        // Turns the row into its id, or into nothing when no profile is active, so the list
        // records both states.
        seen << (*row ? std::optional<QString>((*row)->id) : std::nullopt);
    });
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 1; }));
    // The stream reports at once even though no row is marked, so a listener learns that there is
    // no active profile without waiting for a change.
    EXPECT_EQ(seen.last(), std::nullopt);

    add(LocalProfileEntity{"b", true, "B", at(2)});
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; }));
    EXPECT_EQ(seen.last(), std::optional<QString>("b"));
}
