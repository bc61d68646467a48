#include "core/utils/format_error.h"
#include "panel/panel_fixture.h"

#include <gtest/gtest.h>

namespace {

const QString kEmailKey = QStringLiteral("StoreKey.email");
const QString kPasswordKey = QStringLiteral("StoreKey.password");

AccountEntity account() {
    AccountEntity a;
    a.email = QStringLiteral("a@b.co");
    a.uuid = QStringLiteral("uuid-secret-1");
    a.balance = 1200;
    return a;
}

SubscribeEntity subscription() {
    SubscribeEntity s;
    s.planId = 3;
    s.token = QStringLiteral("sub-token-secret");
    s.uuid = QStringLiteral("uuid-secret-1");
    s.subscribeUrl = QStringLiteral("https://panel.example/s/link-secret");
    return s;
}

}  // namespace

TEST(PanelCache, RememberedCredentialsNeedBothTexts) {
    PanelFixture f;
    CacheManager &cache = f.cache();
    EXPECT_TRUE(runTask(cache.loadCacheCredentials()).isEmpty());

    f.container.get<JsonPreferences>().putString(kEmailKey, QStringLiteral("a@b.co"));
    EXPECT_TRUE(runTask(cache.loadCacheCredentials()).isEmpty());  // no password

    f.container.get<JsonPreferences>().remove(kEmailKey);
    ASSERT_TRUE(runTask(f.secureStore->write(kPasswordKey, QStringLiteral("pw"))).has_value());
    EXPECT_TRUE(runTask(cache.loadCacheCredentials()).isEmpty());  // no e-mail

    cache.saveCacheCredentials(QStringLiteral("a@b.co"), QStringLiteral("password1"), true);
    const QMap<QString, QString> expected{{kEmailKey, QStringLiteral("a@b.co")}, {kPasswordKey, QStringLiteral("password1")}};
    EXPECT_EQ(runTask(cache.loadCacheCredentials()), expected);

    cache.saveCacheCredentials(QStringLiteral("x@y.z"), QStringLiteral("other"), false);
    EXPECT_TRUE(runTask(cache.loadCacheCredentials()).isEmpty());
    EXPECT_FALSE(f.memorySecrets()->values().contains(kPasswordKey));
    EXPECT_FALSE(f.container.get<PreferencesStore>().contains(kEmailKey));

    // Forgetting what was never remembered is fine too.
    PanelFixture g;
    g.cache().saveCacheCredentials(QString(), QString(), false);
    EXPECT_TRUE(runTask(g.cache().loadCacheCredentials()).isEmpty());
}

TEST(PanelCache, LogoutClearsTheSessionAndKeepsTheRest) {
    PanelFixture f;
    CacheManager &cache = f.cache();
    ASSERT_TRUE(runTask(cache.setToken(QStringLiteral("tok"))).has_value());
    runTask(cache.setUserData(account()));
    runTask(cache.setSubscriptionData(subscription()));
    UserConfigEntity config;
    config.currencySymbol = QStringLiteral("¥");
    cache.setConfigDat(config);
    cache.setBaseUrl(QStringLiteral("https://panel.example/"));
    cache.setCode(QStringLiteral("StoreKey.subscribeDataHash"), QStringLiteral("abc"));
    cache.saveCacheCredentials(QStringLiteral("a@b.co"), QStringLiteral("password1"), true);

    cache.cleanCurrentData();
    EXPECT_EQ(runTask(cache.getToken()), QString());
    EXPECT_FALSE(runTask(cache.getUserData()));
    EXPECT_FALSE(runTask(cache.getSubscriptionData()));
    EXPECT_FALSE(cache.getUserConfig());
    EXPECT_EQ(cache.getBaseUrl(), QStringLiteral("https://panel.example/"));
    EXPECT_EQ(cache.getCodeData(QStringLiteral("StoreKey.subscribeDataHash")), QStringLiteral("abc"));
    EXPECT_EQ(runTask(cache.loadCacheCredentials()).value(kPasswordKey), QStringLiteral("password1"));
}

TEST(PanelCache, RecordsReadBackEqualAndBadEntriesFail) {
    PanelFixture f;
    CacheManager &cache = f.cache();
    runTask(cache.setUserData(account()));
    EXPECT_EQ(runTask(cache.getUserData()), account());
    runTask(cache.setSubscriptionData(subscription()));
    const auto subscribe = runTask(cache.getSubscriptionData());
    ASSERT_TRUE(subscribe);
    EXPECT_EQ(subscribe->toJson(), subscription().toJson());

    UserConfigEntity config;
    config.currency = QStringLiteral("CNY");
    cache.setConfigDat(config);
    EXPECT_EQ(cache.getUserConfig(), config);

    auto &prefs = f.container.get<JsonPreferences>();
    prefs.putString(QStringLiteral("StoreKey.userConfig"), QString());
    EXPECT_FALSE(cache.getUserConfig());  // empty reads as nothing
    for (const QString bad : {QStringLiteral("not json"), QStringLiteral("[1]"), QStringLiteral("\"text\""),
                              QStringLiteral(R"({"currency": 5})")}) {
        SCOPED_TRACE(bad.toStdString());
        prefs.putString(QStringLiteral("StoreKey.userConfig"), bad);
        EXPECT_THROW(cache.getUserConfig(), FormatError);
    }
    ASSERT_TRUE(runTask(f.secureStore->write(QStringLiteral("StoreKey.user"), QStringLiteral("[]"))).has_value());
    EXPECT_THROW(runTask(cache.getUserData()), FormatError);
}

TEST(PanelCache, CodeSettingsKeepToTheirOwnSection) {
    PanelFixture f;
    CacheManager &cache = f.cache();
    cache.setBaseUrl(QStringLiteral("https://panel.example/"));
    f.container.get<PreferencesStore>().set(QStringLiteral("mixed-port"), qint64(2080));
    const auto codes = nlohmann::ordered_json::parse(
        R"({"CODE_REMOTE_DNS": "tls://1.1.1.1", "absent": null, "count": 12, "ratio": 2.5, "on": true,
            "StoreKey.baseUrl": "https://evil.example/", "mixed-port": "9", "intro_completed": "true"})");
    cache.setCodeData(codes);
    EXPECT_EQ(cache.getCodeData(QStringLiteral("CODE_REMOTE_DNS")), QStringLiteral("tls://1.1.1.1"));
    EXPECT_EQ(cache.getCodeData(QStringLiteral("absent")), QString());
    EXPECT_TRUE(f.container.get<PreferencesStore>().contains(QStringLiteral("panel_code/absent")));
    EXPECT_EQ(cache.getCodeData(QStringLiteral("count")), QStringLiteral("12"));
    EXPECT_EQ(cache.getCodeData(QStringLiteral("ratio")), QStringLiteral("2.5"));
    EXPECT_EQ(cache.getCodeData(QStringLiteral("on")), QStringLiteral("true"));
    EXPECT_EQ(cache.getCodeData(QStringLiteral("StoreKey.baseUrl")), QStringLiteral("https://evil.example/"));
    EXPECT_EQ(cache.getBaseUrl(), QStringLiteral("https://panel.example/"));
    EXPECT_EQ(f.container.get<PreferencesStore>().get(QStringLiteral("mixed-port")), PrefValue(qint64(2080)));
    EXPECT_FALSE(f.container.get<PreferencesStore>().contains(QStringLiteral("intro_completed")));

    cache.removeCode(QStringLiteral("CODE_REMOTE_DNS"));
    EXPECT_EQ(cache.getCodeData(QStringLiteral("CODE_REMOTE_DNS")), QString());
}

TEST(PanelCache, PreferencesFileHoldsNoSecretAfterARememberedSignIn) {
    PanelFixture f;
    CacheManager &cache = f.cache();
    ASSERT_TRUE(runTask(cache.setToken(QStringLiteral("token-secret-9"))).has_value());
    cache.saveCacheCredentials(QStringLiteral("a@b.co"), QStringLiteral("password-secret-7"), true);
    runTask(cache.setUserData(account()));
    runTask(cache.setSubscriptionData(subscription()));
    cache.setConfigDat(UserConfigEntity());
    const QByteArray file = f.prefsBytes();
    ASSERT_TRUE(file.contains("a@b.co"));
    for (const char *secret : {"token-secret-9", "password-secret-7", "uuid-secret-1", "link-secret", "sub-token-secret"})
        EXPECT_FALSE(file.contains(secret)) << secret;
}

TEST(PanelCache, BeforeThePreferencesOpenReadsAreEmptyAndWritesDropped) {
    ScopedLogCapture logs;
    JsonPreferences prefs;
    InMemorySecureStore secrets;
    CacheManager cache(prefs, secrets);
    cache.setBaseUrl(QStringLiteral("https://panel.example/"));
    cache.setCode(QStringLiteral("CODE_DIRECT_DNS"), QStringLiteral("1.1.1.1"));
    EXPECT_EQ(cache.getBaseUrl(), QString());
    EXPECT_EQ(cache.getCodeData(QStringLiteral("CODE_DIRECT_DNS")), QString());
    EXPECT_FALSE(cache.getUserConfig());
    EXPECT_TRUE(logs->messages().join('\n').contains(QStringLiteral("[StoreKey.baseUrl]")));
}

TEST(PanelCache, AnUnreachableSecureStoreReadsAsNothingStored) {
    PanelFixture f(std::make_unique<UnreachableSecureStore>());
    CacheManager &cache = f.cache();
    const auto written = runTask(cache.setToken(QStringLiteral("tok")));
    EXPECT_FALSE(written.has_value());
    EXPECT_EQ(runTask(cache.getToken()), QString());
    EXPECT_FALSE(runTask(cache.getUserData()));
    cache.saveCacheCredentials(QStringLiteral("a@b.co"), QStringLiteral("password-secret-7"), true);
    EXPECT_TRUE(waitUntil([&] { return f.allLogText().contains(QStringLiteral("[StoreKey.password]")); }));
    EXPECT_TRUE(runTask(cache.loadCacheCredentials()).isEmpty());
    EXPECT_TRUE(f.allLogText().contains(QStringLiteral("[StoreKey.token]")));
    EXPECT_FALSE(f.prefsBytes().contains("password-secret-7"));  // no fall back to the file
}
