/*
 * Checks which store each cached record lands in, what survives a sign-out, and how damaged,
 * missing or unreachable storage reads back. Tests usually seed or inspect the preferences and the
 * secure store directly, then look at the same entries through the cache, so both sides must agree
 * on the key texts. Calls that reach the secure store are coroutines and go through runTask, while
 * settings kept in the preferences are read and written directly. The last test replays several
 * client starts over one preferences file and one keyring to follow the mark that decides whether
 * the token is asked for.
 */
#include "core/utils/format_error.h"
#include "panel/panel_fixture.h"

#include <gtest/gtest.h>

namespace {

// The stored texts are spelled out here instead of taken from the cache, so renaming a stored key
// fails these tests. The e-mail lives in the preferences and the password in the secure store.
const QString kEmailKey = QStringLiteral("StoreKey.email");
const QString kPasswordKey = QStringLiteral("StoreKey.password");

// Each call builds an equal value, so a test can save one copy and compare with another. The uuid
// is one of the texts later searched for in the preferences file.
AccountEntity account() {
    AccountEntity a;
    a.email = QStringLiteral("a@b.co");
    a.uuid = QStringLiteral("uuid-secret-1");
    a.balance = 1200;
    return a;
}

// Shares its uuid with the account and adds two secrets of its own, the token and the tail of the
// subscribe link, each searched for separately in the preferences file.
SubscribeEntity subscription() {
    SubscribeEntity s;
    s.planId = 3;
    s.token = QStringLiteral("sub-token-secret");
    s.uuid = QStringLiteral("uuid-secret-1");
    s.subscribeUrl = QStringLiteral("https://panel.example/s/link-secret");
    return s;
}

}  // namespace

// The pair is split over two stores, so either half can be missing on its own. Each half is
// planted alone, and loading must then give an empty map, not a partial one.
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
    // Both stores are inspected directly, because loading already comes back empty when just one
    // half is gone and would hide a password left behind.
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

    // Nothing is awaited between the clearing and the checks, so the reads that follow must
    // already find the session's records gone.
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
    // Compared through JSON, so this covers the fields that toJson writes.
    EXPECT_EQ(subscribe->toJson(), subscription().toJson());

    UserConfigEntity config;
    config.currency = QStringLiteral("CNY");
    cache.setConfigDat(config);
    EXPECT_EQ(cache.getUserConfig(), config);

    auto &prefs = f.container.get<JsonPreferences>();
    prefs.putString(QStringLiteral("StoreKey.userConfig"), QString());
    EXPECT_FALSE(cache.getUserConfig());  // empty reads as nothing
    // One text that is not JSON, two that are valid JSON but not an object, and an object whose
    // currency is a number instead of text. Each must throw, unlike the empty text above, so a
    // caller has to tell a damaged record from an absent one.
    for (const QString bad : {QStringLiteral("not json"), QStringLiteral("[1]"), QStringLiteral("\"text\""),
                              QStringLiteral(R"({"currency": 5})")}) {
        SCOPED_TRACE(bad.toStdString());
        prefs.putString(QStringLiteral("StoreKey.userConfig"), bad);
        EXPECT_THROW(cache.getUserConfig(), FormatError);
    }
    // The same rule for a record in the secure store: an empty array parses but is no object, and
    // the error reaches the caller through the awaited task.
    ASSERT_TRUE(runTask(f.secureStore->write(QStringLiteral("StoreKey.user"), QStringLiteral("[]"))).has_value());
    EXPECT_THROW(runTask(cache.getUserData()), FormatError);
}

TEST(PanelCache, CodeSettingsKeepToTheirOwnSection) {
    PanelFixture f;
    CacheManager &cache = f.cache();
    cache.setBaseUrl(QStringLiteral("https://panel.example/"));
    // A setting of the client's own, stored as a number under a name the document below also uses.
    f.container.get<PreferencesStore>().set(QStringLiteral("mixed-port"), qint64(2080));
    // Mixes value types with three names that belong outside the section, to show that keys chosen
    // by the panel cannot overwrite the client's own entries.
    const auto codes = nlohmann::ordered_json::parse(
        R"({"CODE_REMOTE_DNS": "tls://1.1.1.1", "absent": null, "count": 12, "ratio": 2.5, "on": true,
            "StoreKey.baseUrl": "https://evil.example/", "mixed-port": "9", "intro_completed": "true"})");
    cache.setCodeData(codes);
    EXPECT_EQ(cache.getCodeData(QStringLiteral("CODE_REMOTE_DNS")), QStringLiteral("tls://1.1.1.1"));
    EXPECT_EQ(cache.getCodeData(QStringLiteral("absent")), QString());
    // A null is stored as an entry, under the section's prefix, even though it reads as empty text
    // just like a missing one.
    EXPECT_TRUE(f.container.get<PreferencesStore>().contains(QStringLiteral("panel_code/absent")));
    // Values that are not text come back as their JSON spelling, so 12 reads as "12" and true as
    // "true".
    EXPECT_EQ(cache.getCodeData(QStringLiteral("count")), QStringLiteral("12"));
    EXPECT_EQ(cache.getCodeData(QStringLiteral("ratio")), QStringLiteral("2.5"));
    EXPECT_EQ(cache.getCodeData(QStringLiteral("on")), QStringLiteral("true"));
    // The same name now exists twice: the section's copy answers here, and the client's own
    // address is untouched in the next check.
    EXPECT_EQ(cache.getCodeData(QStringLiteral("StoreKey.baseUrl")), QStringLiteral("https://evil.example/"));
    EXPECT_EQ(cache.getBaseUrl(), QStringLiteral("https://panel.example/"));
    EXPECT_EQ(f.container.get<PreferencesStore>().get(QStringLiteral("mixed-port")), PrefValue(qint64(2080)));
    // A name the client had not stored yet must not appear outside the section either.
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
    // Shows that the bytes really hold the saved sign-in; with an empty file the checks below
    // would pass without proving anything.
    ASSERT_TRUE(file.contains("a@b.co"));
    for (const char *secret : {"token-secret-9", "password-secret-7", "uuid-secret-1", "link-secret", "sub-token-secret"})
        EXPECT_FALSE(file.contains(secret)) << secret;
}

TEST(PanelCache, BeforeThePreferencesOpenReadsAreEmptyAndWritesDropped) {
    ScopedLogCapture logs;
    JsonPreferences prefs;
    InMemorySecureStore secrets;
    // Built without the fixture, because here the preferences must stay unopened for the whole
    // test.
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
    // Saving a token reports the failure to its caller, who can then fail the sign-in.
    EXPECT_FALSE(written.has_value());
    EXPECT_EQ(runTask(cache.getToken()), QString());
    EXPECT_FALSE(runTask(cache.getUserData()));
    cache.saveCacheCredentials(QStringLiteral("a@b.co"), QStringLiteral("password-secret-7"), true);
    // Saving credentials gives no result to check here, so its failure is awaited in the log,
    // which names the key.
    EXPECT_TRUE(waitUntil([&] { return f.allLogText().contains(QStringLiteral("[StoreKey.password]")); }));
    EXPECT_TRUE(runTask(cache.loadCacheCredentials()).isEmpty());
    EXPECT_TRUE(f.allLogText().contains(QStringLiteral("[StoreKey.token]")));
    EXPECT_FALSE(f.prefsBytes().contains("password-secret-7"));  // no fall back to the file
}

namespace {

// The keyring as seen from several starts: it keeps its entries, counts the token's reads and
// can be made unreachable.
class CountingSecrets : public InMemorySecureStore {
public:
    int tokenReads = 0;
    // Affects reads and removals only; writes are not overridden and keep working.
    bool unreachable = false;
    QCoro::Task<Result<std::optional<QString>, QString>> read(QString key) override {
        // Counted before the reachability check, so a read that fails still counts as having
        // asked.
        if (key == QLatin1String("StoreKey.token"))
            ++tokenReads;
        if (unreachable)
            co_return failure(QStringLiteral("no secret service"));
        co_return co_await InMemorySecureStore::read(key);
    }
    QCoro::Task<Result<void, QString>> remove(QString key) override {
        // A refused removal leaves the entry in place, which the end of the token test relies on.
        if (unreachable)
            co_return failure(QStringLiteral("no secret service"));
        co_return co_await InMemorySecureStore::remove(key);
    }
};

// One start of the client: the preferences file opened again, the cache made anew.
struct Start {
    // The cache is built over preferences that are still closed, so they must be opened before its
    // first use; until then reads are empty and writes are dropped.
    Start(const QString &path, SecureStore &secrets) : store(PreferencesStore::open(path)), cache(prefs, secrets) {
        prefs.open(*store);
    }
    // Members are destroyed in reverse order, so the cache goes before the preferences it refers
    // to, and those before the store they were opened on.
    std::unique_ptr<PreferencesStore> store;
    JsonPreferences prefs;
    CacheManager cache;
};

}  // namespace

// The start-up check asks the keyring for the token only while one may be kept there: the first
// start of a client (no preferences file), a start after a read that found none or after a
// sign-out answer "none" without asking; a sign-in marks it kept before the write. A file
// without the mark (an older client) and a keyring that could not answer leave it unknown, so
// the next start asks again.
TEST(PanelCache, TheTokenIsReadOnlyWhileOneMayBeKept) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("preferences.json"));
    CountingSecrets secrets;
    // A token is present from the outset, so the empty answers below come from not asking and not
    // from an empty keyring.
    ASSERT_TRUE(runTask(secrets.InMemorySecureStore::write(QStringLiteral("StoreKey.token"), QStringLiteral("old"))));
    for (int start = 0; start < 2; ++start) {  // the first start, then the next one
        Start first(path, secrets);
        EXPECT_EQ(runTask(first.cache.getToken()), QString());
        EXPECT_EQ(secrets.tokenReads, 0);
    }
    // Opening for writing truncates the file, so whatever the two starts recorded is gone and only
    // the locale remains.
    QFile older(path);
    ASSERT_TRUE(older.open(QIODevice::WriteOnly) && older.write(R"({"locale": "en"})") > 0);
    older.close();
    struct Step {
        const char *what;
        // May be null, when the previous start does nothing.
        std::function<void(CacheManager &)> before;  // during the previous start
        QString token;
        int reads;
    };
    // The order matters, as each step inherits the file and keyring of the one before. After
    // "signed in" the token is marked as kept, so once the keyring loses it the next start still
    // asks, one read that finds nothing; that result is recorded, and the start after it makes
    // zero reads.
    const std::vector<Step> steps = {
        {"an older client's file", nullptr, QStringLiteral("old"), 1},
        {"signed out", [](CacheManager &c) { c.cleanCurrentData(); }, QString(), 0},
        {"still signed out", nullptr, QString(), 0},
        {"signed in", [](CacheManager &c) { ASSERT_TRUE(runTask(c.setToken(QStringLiteral("new")))); }, QStringLiteral("new"), 1},
        {"the keyring lost it", [&](CacheManager &) { runTask(secrets.InMemorySecureStore::remove(QStringLiteral("StoreKey.token"))); }, QString(), 1},
        {"none found before", nullptr, QString(), 0},
    };
    for (const Step &step : steps) {
        {
            // The inner scope ends this start before the same file is opened again below.
            Start previous(path, secrets);
            if (step.before) {
                step.before(previous.cache);
                QTest::qWait(50);  // an issued removal completes
            }
        }
        Start start(path, secrets);
        // Taking the difference leaves out reads made by earlier starts.
        const int before = secrets.tokenReads;
        EXPECT_EQ(runTask(start.cache.getToken()), step.token) << step.what;
        EXPECT_EQ(secrets.tokenReads - before, step.reads) << step.what;
    }

    // A keyring that cannot answer, or refuses a removal, marks nothing: the next start asks.
    {
        Start start(path, secrets);
        ASSERT_TRUE(runTask(start.cache.setToken(QStringLiteral("kept"))));
        secrets.unreachable = true;
        // The removal is refused, so "kept" stays in the keyring and the token must not be marked
        // as gone.
        start.cache.cleanCurrentData();
        QTest::qWait(50);
        EXPECT_EQ(runTask(start.cache.getToken()), QString());
    }
    secrets.unreachable = false;
    Start after(path, secrets);
    // Getting "kept" back proves two things: the failed read and removal did not stop the next
    // start from asking, and the entry survived.
    EXPECT_EQ(runTask(after.cache.getToken()), QStringLiteral("kept"));
}
