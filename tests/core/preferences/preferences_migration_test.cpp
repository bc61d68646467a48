#include "core/preferences/preferences_migration.h"
#include "support/log_capture.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class MigrationTest : public ::testing::Test {
protected:
    void SetUp() override { store = PreferencesStore::open(dir.filePath("prefs.json")); }
    QString text(const QString &key) { return std::get<QString>(*store->get(key)); }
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
