/*
 * Runs the preferences migration on a real JSON file in a temporary folder and checks the keys,
 * values, log lines and bytes it leaves. A test stores an old layout, runs migrate() and reads the
 * result through the same store or one opened anew. The number under preferences_version decides
 * whether a step runs: an absent one counts as 0, and 1 is the latest.
 */
#include "core/preferences/preferences_migration.h"
#include "support/log_capture.h"
#include "support/refused_writes.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class MigrationTest : public ::testing::Test {
protected:
    void SetUp() override { store = PreferencesStore::open(dir.filePath("prefs.json")); }
    // The key must exist and hold text: an absent key leaves an empty optional to be dereferenced,
    // and another kind makes std::get throw.
    QString text(const QString &key) { return std::get<QString>(*store->get(key)); }
    QByteArray fileBytes() const {
        QFile file(dir.filePath("prefs.json"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Two values to rewrite under their own key, two keys to rename (one of them with its value
    // mapped too) and one key to drop.
    void storeOldLayout() {
        store->set("service-mode", QString("tun"));
        store->set("ipv6-mode", QString("prefer"));
        store->set("remote-domain-dns-strategy", QString("preferIpv6"));
        store->set("localDns-port", qint64(53));
        store->set("enable-tun", true);
    }
    // Members are destroyed in reverse order, so the store closes while its folder still exists.
    QTemporaryDir dir;
    std::unique_ptr<PreferencesStore> store;
    ScopedLogCapture logs;
};

TEST_F(MigrationTest, FirstStartThenAlreadyLatest) {
    PreferencesMigration(store.get()).migrate();
    EXPECT_EQ(std::get<qint64>(*store->get("preferences_version")), 1);
    EXPECT_EQ(store->keys(), QStringList{"preferences_version"});
    const QStringList first = logs->messages("PreferencesMigration");
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0], "migrating from v[0] to v[1]");
    EXPECT_EQ(first[1], "step [0](v1)");
    EXPECT_TRUE(first[2].startsWith("migration took ["));
    // Leaves only the second run's lines to compare.
    logs->records.clear();
    PreferencesMigration(store.get()).migrate();
    EXPECT_EQ(logs->messages("PreferencesMigration"), QStringList{"already using the latest version (v1)"});
}

TEST_F(MigrationTest, ValueMappings) {
    struct Case { const char *key; const char *stored; const char *newKey; const char *expected; };
    const Case cases[] = {
        {"service-mode", "tun", "service-mode", "vpn"},
        {"service-mode", "systemProxy", "service-mode", "system-proxy"},
        {"service-mode", "vpn-service", "service-mode", "system-proxy"},
        {"service-mode", "proxy", "service-mode", "proxy"},
        {"ipv6-mode", "prefer", "ipv6-mode", "prefer_ipv6"},
        {"ipv6-mode", "prefer_ipv6", "ipv6-mode", "prefer_ipv6"},
        {"ipv6-mode", "enable", "ipv6-mode", "prefer_ipv4"},
        {"ipv6-mode", "bogus", "ipv6-mode", "ipv4_only"},
        {"remote-domain-dns-strategy", "auto", "remote-dns-domain-strategy", ""},
        {"remote-domain-dns-strategy", "preferIpv6", "remote-dns-domain-strategy", "prefer_ipv6"},
        {"direct-domain-dns-strategy", "ipv4Only", "direct-dns-domain-strategy", "ipv4_only"},
        {"direct-domain-dns-strategy", "", "direct-dns-domain-strategy", ""},
    };
    for (const auto &c : cases) {
        // Each case gets a file of its own, numbered by its place in the array. In a shared file
        // the first case would leave version 1 behind and the later ones would run no step.
        auto fresh = PreferencesStore::open(dir.filePath(QString("case-%1.json").arg(&c - cases)));
        fresh->set(c.key, QString(c.stored));
        PreferencesMigration(fresh.get()).migrate();
        EXPECT_EQ(std::get<QString>(*fresh->get(c.newKey)), QString(c.expected)) << c.key << " " << c.stored;
        if (QString(c.key) != c.newKey)
            EXPECT_FALSE(fresh->contains(c.key));
    }
}

TEST_F(MigrationTest, RenamesPortAndRemovesRetiredKeys) {
    store->set("localDns-port", qint64(53));
    for (const char *k : {"execute-config-as-is", "enable-tun", "set-system-proxy", "cron_profiles_update"})
        store->set(k, true);
    PreferencesMigration(store.get()).migrate();
    EXPECT_EQ(std::get<qint64>(*store->get("local-dns-port")), 53);
    EXPECT_EQ(store->keys().size(), 2);  // the port and the version
}

TEST_F(MigrationTest, WronglyTypedValueIsSkippedNotFatal) {
    store->set("service-mode", qint64(3));
    store->set("ipv6-mode", QString("only"));
    EXPECT_NO_THROW(PreferencesMigration(store.get()).migrate());
    EXPECT_EQ(std::get<qint64>(*store->get("service-mode")), 3);  // left as it was
    EXPECT_EQ(text("ipv6-mode"), "ipv6_only");
    // The version moves on although one value was skipped, so the next start does not try that
    // value again.
    EXPECT_EQ(std::get<qint64>(*store->get("preferences_version")), 1);
    EXPECT_GE(logs->count(LogLevel::Warning), 1);
}

TEST_F(MigrationTest, NewerVersionRunsNoStep) {
    store->set("preferences_version", qint64(5));
    store->set("service-mode", QString("tun"));
    PreferencesMigration(store.get()).migrate();
    EXPECT_EQ(text("service-mode"), "tun");
    EXPECT_EQ(std::get<qint64>(*store->get("preferences_version")), 5);
}

// The whole migration reaches the disk in one save: the file already holds every change when
// the first of them is signalled.
TEST_F(MigrationTest, ChangesAreSavedInOneWrite) {
    storeOldLayout();
    QList<QByteArray> seenByWatchers;
    QObject::connect(store.get(), &PreferencesStore::changed, [&] { seenByWatchers << fileBytes(); });
    PreferencesMigration(store.get()).migrate();
    const QByteArray saved = fileBytes();
    // A rename signals twice, for the key that goes and for the one that comes: 2 + 2 * 2 + 1 + 1
    // = 8.
    EXPECT_EQ(seenByWatchers.size(), 8);  // 2 values, 2 renames, 1 removal, the version
    for (const QByteArray &seen : seenByWatchers)
        EXPECT_EQ(seen, saved);
    EXPECT_EQ(text("remote-dns-domain-strategy"), "prefer_ipv6");
    // Four keys remain and the version joins them, read from disk by a second store.
    EXPECT_EQ(PreferencesStore::open(dir.filePath("prefs.json"))->keys().size(), 5);
}

TEST_F(MigrationTest, ARefusedSaveLeavesTheOldLayoutToMigrateNextTime) {
    storeOldLayout();
    const QByteArray before = fileBytes();
    {
        // The refusal ends with this block, so the second migrate() below can save.
        RefusedWrites refused;
        EXPECT_THROW(PreferencesMigration(store.get()).migrate(), std::runtime_error);
    }
    EXPECT_EQ(fileBytes(), before);
    EXPECT_EQ(text("service-mode"), "tun");
    // With no version stored, the next run starts from 0 again and repeats the whole step.
    EXPECT_FALSE(store->contains("preferences_version"));
    PreferencesMigration(store.get()).migrate();
    EXPECT_EQ(text("service-mode"), "vpn");
    EXPECT_EQ(std::get<qint64>(*store->get("preferences_version")), 1);
}
