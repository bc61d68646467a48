// The subscription sync against the local panel over real HTTP, with a real SQLite file, the
// development core and the app's own user agent: the record, the snapshot, the stored hash,
// the profile it becomes, and the cases where nothing may be downloaded or lost.

#include "engine/connection/connection_fixture.h"
#include "panel/panel_fixture.h"
#include "panel/subscribe/base64_hash_comparator.h"
#include "panel/subscribe/polling_subscribe_notifier.h"
#include "panel/subscribe/subscribe_notifier.h"
#include "panel/subscribe/subscribe_sync.h"
#include "engine/profile/profile_importer.h"
#include "panel/user/user_repository.h"

#include "core/app_info/app_info_entity.h"
#include "core/env/app_config.h"
#include "support/dev_panel.h"
#include "support/disk_syncs.h"

#include "peers.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

const QString kHashKey = QStringLiteral("StoreKey.subscribeDataHash");

QString sha256(const QByteArray &bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The client as it runs against the local panel: signed in as the demo account, the panel's
// address stored, the shared HTTP client with the app's user agent.
struct SyncFixture : ConnectionFixture {
    explicit SyncFixture(DevPanel::Options options = {})
        : ConnectionFixture(AppInfoEntity::current(Environment::dev).userAgent()), panel(std::move(options)) {
        registerProviders(container);
        AppConfig::resetForTesting();
        AppConfig::loadEnvironmentVariables();  // the build's own settings
        container.provide<NetworkStatus>([this](AppContainer &) { return std::make_unique<FakeNetworkStatus>(offline); });
        container.get<PreferencesStore>().set(QStringLiteral("locale"), QStringLiteral("en"));
        container.get<JsonPreferences>().open(container.get<PreferencesStore>());
        cache().setBaseUrl(panel.url().toString());
        const auto token = runTask(container.get<UserRepository>()
                                       .login(QString::fromLatin1(DevPanel::kDemoEmail), QString::fromLatin1(DevPanel::kDemoPassword)));
        EXPECT_TRUE(token);
        if (token)
            authData = token->authData;
        signIn();
    }
    ~SyncFixture() {
        // The link's query is the subscription's credential: no log line may hold it.
        const QString secret = QUrlQuery(panel.subscribeUrl()).queryItemValue(QStringLiteral("token"));
        for (const auto &r : logs->records)
            EXPECT_FALSE((r.message + r.error.value_or(QString()) + r.stackTrace).contains(secret)) << r.message.toStdString();
        AppConfig::resetForTesting();
    }

    // A 403 signs the user out; this signs the same token in again.
    void signIn() { container.get<AuthStateProvider>().login(authData); }
    CacheManager &cache() { return container.get<CacheManager>(); }
    SubscribeSync &sync() { return container.get<SubscribeSync>(); }
    InMemorySecureStore &secrets() { return dynamic_cast<InMemorySecureStore &>(container.get<SecureStore>()); }
    QString storedHash() { return cache().getCodeData(kHashKey); }
    QByteArray snapshot() const {
        QFile file(paths().tempFile(QStringLiteral("base64_data")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    int hits(const char *path) const {
        int n = 0;
        for (const auto &hit : panel.requests())
            n += hit.path == path;
        return n;
    }
    int linkHits() const { return hits(DevPanel::kSubscribePath); }
    int forceUpdates(const char *value) {
        return int(logs->messages(QStringLiteral("SubscribeSync")).count(QStringLiteral("force update  : ") + value));
    }

    // Leases the holder and waits until it settled and its sync ended.
    SubscribeNotifier &lease() {
        if (!holderLease)
            holderLease = container.lease<SubscribeNotifier>();
        auto *holder = holderLease.as<SubscribeNotifier>();
        EXPECT_TRUE(settle(*holder));
        return *holder;
    }
    bool settle(SubscribeNotifier &holder) {
        return waitUntil([&] { return !holder.state().isLoading() && !sync().busy(); }, 20000);
    }
    // A fresh fetch and sync, as the home screen mounting the holder again makes.
    void remount() {
        holderLease.release();
        lease();
    }
    // The importer the sync hands its download to, once it was made.
    ProfileImporter *adder() { return container.has<ProfileImporter>() ? &container.get<ProfileImporter>() : nullptr; }

    DevPanel panel;
    QString authData;
    std::shared_ptr<bool> offline = std::make_shared<bool>(false);
    HolderLease holderLease;
};

struct SubscribeSyncTest : ::testing::Test, SyncFixture {};

}  // namespace

// The first sync: the panel's Clash-Meta answer becomes the active profile, the snapshot and
// the hash follow the served bytes, the cache holds the record as fetched, and once connected
// traffic goes through the panel's SOCKS server.
TEST_F(SubscribeSyncTest, FirstSyncMakesThePlanTheActiveProfile) {
    SubscribeNotifier &holder = lease();
    ASSERT_TRUE(holder.state().hasData()) << holder.state().toString().toStdString();

    ASSERT_GE(panel.requests().size(), 2u);
    const auto &fetch = panel.requests()[panel.requests().size() - 2];  // the record, then the link once
    EXPECT_EQ(fetch.path, "/api/v1/user/getSubscribe");
    EXPECT_EQ(fetch.header("Authorization"), container.get<AuthStateProvider>().authData().toUtf8());
    EXPECT_EQ(linkHits(), 1);  // the snapshot, which the profile adder takes
    EXPECT_TRUE(panel.requests().back().header("User-Agent").contains("ClashMeta"));

    EXPECT_EQ(activeIds(), QStringList{kAutoProfileId});
    EXPECT_EQ(remote().url, panel.subscribeUrl().toString(QUrl::FullyEncoded));
    // The snapshot's response headers made the profile, as a download of its own would.
    EXPECT_EQ(remote().name, QStringLiteral("Varcel Dev Panel"));
    ASSERT_TRUE(remote().subInfo);
    EXPECT_EQ(remote().subInfo->download, 3 * (qint64(1) << 30));
    ASSERT_TRUE(remote().options);
    EXPECT_EQ(remote().options->updateInterval, std::chrono::hours(24));
    EXPECT_EQ(snapshot(), panel.clashConfig());
    EXPECT_EQ(int(QFileInfo(paths().tempFile("base64_data")).permissions()),
              int(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser));
    EXPECT_EQ(storedHash(), sha256(panel.clashConfig()));
    EXPECT_EQ(forceUpdates("true"), 1);

    // Cached as fetched: all twenty keys, the nine of the display still null; the holder's
    // own record has them filled.
    const QJsonObject cached =
        QJsonDocument::fromJson(secrets().values().value(QStringLiteral("StoreKey.subscribe")).toUtf8()).object();
    EXPECT_EQ(cached.size(), 20);
    for (const char *key : {"packageName", "expiredDate", "trafficUseAage", "usedTraffic", "allTraffic",
                            "daysUntilExpiration", "daysUnit", "renewal", "isExpired"})
        EXPECT_TRUE(cached.value(key).isNull()) << key;
    EXPECT_EQ(cached.value("plan_id").toInt(), 1);
    EXPECT_EQ(holder.value().packageName, QStringLiteral("Starter"));
    EXPECT_FALSE(holder.subscriptionVariant().contains(QStringLiteral("subscribe_url")));

    ASSERT_TRUE(connectNow());
    const peers::HttpReply reply = peers::viaHttpProxy(mixedPort, "GET", "http://192.0.2.1/bytes/5");
    EXPECT_EQ(reply.status, 200) << reply.error;
    EXPECT_EQ(reply.body.size(), 5u);  // only the panel's SOCKS servers answer a test address
}

// While connected, the link is downloaded through the mixed port and the plan's server, which
// carries it to the panel on this machine: the same content, no failure, the profile kept.
TEST_F(SubscribeSyncTest, ASyncWhileConnectedReachesThePanelThroughThePlansServer) {
    lease();
    ASSERT_EQ(activeIds(), QStringList{kAutoProfileId});
    ASSERT_TRUE(connectNow());
    const int before = linkHits();
    remount();
    EXPECT_EQ(linkHits(), before + 1);
    EXPECT_EQ(snapshot(), panel.clashConfig());
    ASSERT_TRUE(adder());
    EXPECT_FALSE(adder()->state().hasError()) << adder()->state().toString().toStdString();
    EXPECT_EQ(forceUpdates("false"), 1);
    EXPECT_EQ(activeIds(), QStringList{kAutoProfileId});
}

// Later syncs: the same content forces nothing; new content refreshes the profile; content the
// core rejects, and the empty answer a real panel gives an expired user, keep the working
// profile and the old hash, and the next sync tries again. A change of language syncs again.
TEST_F(SubscribeSyncTest, LaterSyncsRefreshOnlyWhatChangedAndNeverLoseTheProfile) {
    lease();
    ASSERT_EQ(activeIds(), QStringList{kAutoProfileId});
    const QByteArray working = configOf(kAutoProfileId);

    remount();
    EXPECT_EQ(forceUpdates("false"), 1);
    EXPECT_EQ(storedHash(), sha256(panel.clashConfig()));
    EXPECT_EQ(configOf(kAutoProfileId), working);

    const QByteArray renamed = panel.clashConfig().replace("Local SOCKS 1", "Local SOCKS One");
    panel.options().linkBody = renamed;
    remount();
    EXPECT_EQ(forceUpdates("true"), 2);
    EXPECT_EQ(storedHash(), sha256(renamed));
    EXPECT_TRUE(configOf(kAutoProfileId).contains("Local SOCKS One"));
    const QByteArray refreshed = configOf(kAutoProfileId);

    for (const QByteArray &bad : {QByteArray("proxies: [this is no profile"), QByteArray()}) {
        SCOPED_TRACE(bad.isEmpty() ? "empty body" : "rejected body");
        panel.options().linkBody = bad;
        const int before = linkHits();
        remount();
        EXPECT_EQ(linkHits(), before + 1);
        EXPECT_EQ(snapshot(), bad);
        ASSERT_TRUE(adder());
        EXPECT_TRUE(adder()->state().hasError());
        EXPECT_EQ(storedHash(), sha256(renamed));
        EXPECT_EQ(activeIds(), QStringList{kAutoProfileId});
        EXPECT_EQ(configOf(kAutoProfileId), refreshed);
    }
    EXPECT_EQ(forceUpdates("true"), 4);  // each failed refresh was tried

    panel.options().linkBody.reset();
    const int fetches = hits("/api/v1/user/getSubscribe");
    container.get<TranslationsProvider>().changeLocale(QStringLiteral("zhCn"));
    SubscribeNotifier &holder = *holderLease.as<SubscribeNotifier>();
    ASSERT_TRUE(waitUntil([&] { return hits("/api/v1/user/getSubscribe") == fetches + 1; }));
    ASSERT_TRUE(settle(holder));
    EXPECT_EQ(storedHash(), sha256(panel.clashConfig()));
    EXPECT_FALSE(configOf(kAutoProfileId).contains("Local SOCKS One"));
    EXPECT_EQ(holder.value().packageName, QStringLiteral("Starter"));
}

// The content hash is a cache: stored without a disk sync of its own, in the file with the
// store's next save. Lost or torn (a write that never reached the disk whole), it reads as
// changed: one download and refresh, and the profile ends as the panel serves it, never as
// the older content it still held.
TEST_F(SubscribeSyncTest, TheHashIsACacheALostOrTornOneCostsOnlyARefresh) {
    lease();
    PreferencesStore &store = container.get<PreferencesStore>();
    const QString served = sha256(panel.clashConfig());
    const auto fileText = [&] {
        QFile file(store.path());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    {
        DiskSyncs syncs;
        cache().setCode(kHashKey, QStringLiteral("0123"));
        EXPECT_EQ(syncs.count(), 0);
        EXPECT_EQ(storedHash(), QStringLiteral("0123"));
        EXPECT_FALSE(fileText().contains(QStringLiteral("0123")));
        ASSERT_TRUE(store.flush());
        EXPECT_TRUE(fileText().contains(QStringLiteral("0123")));
    }

    const QByteArray older = QByteArray(panel.clashConfig()).replace("Local SOCKS 1", "Local SOCKS One");
    const struct {
        const char *name;
        QString stored;
    } cases[] = {{"lost", QString()}, {"torn", served.left(served.size() / 2)}, {"garbled", served.left(63) + u'x'}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panel.options().linkBody = older;  // the profile holds the older content...
        remount();
        ASSERT_TRUE(configOf(kAutoProfileId).contains("Local SOCKS One"));
        panel.options().linkBody.reset();  // ...the panel serves the new one, whose hash was not kept whole
        cache().setCode(kHashKey, c.stored);
        const int before = linkHits(), forced = forceUpdates("true");
        remount();
        EXPECT_EQ(linkHits(), before + 1);
        EXPECT_EQ(forceUpdates("true"), forced + 1);
        EXPECT_FALSE(configOf(kAutoProfileId).contains("Local SOCKS One"));
        EXPECT_EQ(activeIds(), QStringList{kAutoProfileId});
        EXPECT_EQ(storedHash(), served);
    }
}

// An expired plan or none: nothing downloaded, the active profile loses its mark (and with
// none active nothing happens). With the emergency route on, "StoreKey.socks" is made active
// whatever the plan, and nothing is downloaded.
TEST_F(SubscribeSyncTest, NoCurrentPlanClearsTheMarkAndTheEmergencyRouteTakesOver) {
    lease();
    ASSERT_EQ(activeIds(), QStringList{kAutoProfileId});
    const int downloads = linkHits();

    panel.options().expired = true;
    remount();
    EXPECT_TRUE(activeIds().isEmpty());
    EXPECT_EQ(linkHits(), downloads);
    EXPECT_TRUE(logs->messages(QStringLiteral("SubscribeSync"))
                    .filter(QStringLiteral("Non-emergency route handling subscription: http://127.0.0.1/api/v1/client/subscribe "
                                           "subscription has expired : "))
                    .size() == 1);
    EXPECT_TRUE(row(kAutoProfileId));  // the profile stays, unmarked

    panel.options().expired = false;
    panel.options().noPlan = true;
    remount();  // nothing active: nothing to clear
    EXPECT_TRUE(activeIds().isEmpty());
    EXPECT_EQ(linkHits(), downloads);

    panel.options().noPlan = false;
    ASSERT_TRUE(runTask(ProfileFixture::repository().addByContent(
        QStringLiteral("socks5://127.0.0.1:%1#Emergency\n").arg(panel.servers().front().port), false,
        QStringLiteral("StoreKey.socks"), kSocksProfileId)));
    ASSERT_TRUE(container.get<PreferencesStore>().set(QStringLiteral("enable_emergency"), true));
    remount();
    EXPECT_EQ(activeIds(), QStringList{kSocksProfileId});
    EXPECT_EQ(linkHits(), downloads);
    EXPECT_EQ(logs->messages(QStringLiteral("SubscribeSync")).count(QStringLiteral("emergency: true")), 1);
}

// A failed fetch or a record of the wrong shape is the holder's error: the cache keeps the
// previous record and no sync runs.
TEST_F(SubscribeSyncTest, FailedFetchesLeaveTheCacheAndSyncNothing) {
    lease();
    const QString cachedBefore = secrets().values().value(QStringLiteral("StoreKey.subscribe"));
    ASSERT_FALSE(cachedBefore.isEmpty());
    int downloads = linkHits();
    struct Case {
        const char *name;
        std::function<void(DevPanel::Options &)> set;
    };
    const std::vector<Case> cases{
        {"panel error", [](DevPanel::Options &o) { o.failAll = true; }},
        {"token refused", [](DevPanel::Options &o) { o.refuseTokens = true; }},
        {"plan_id a text", [](DevPanel::Options &o) { o.subscribeMembers = {{QStringLiteral("plan_id"), R"("one")"}}; }},
        {"plan a list", [](DevPanel::Options &o) { o.subscribeMembers = {{QStringLiteral("plan"), "[1]"}}; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DevPanel::Options &options = panel.options();
        const DevPanel::Options saved = options;
        c.set(options);
        remount();
        SubscribeNotifier &holder = *holderLease.as<SubscribeNotifier>();
        EXPECT_TRUE(holder.state().hasError());
        EXPECT_EQ(secrets().values().value(QStringLiteral("StoreKey.subscribe")), cachedBefore);
        EXPECT_EQ(linkHits(), downloads);
        options = saved;
        signIn();
        // Signed in again after the refused token: the holder fetches and syncs for the new
        // session.
        ASSERT_TRUE(waitUntil([&] { return !holderLease.as<SubscribeNotifier>()->state().isLoading() && !sync().busy(); }));
        downloads = linkHits();
    }
    EXPECT_EQ(logs->messages(QStringLiteral("SubscribeNotifier")).count(QStringLiteral("error getting Subscribe info")),
              int(cases.size()));
}

// A record without a usable link downloads nothing, and a failed download hands nothing on and
// stores no hash; the adder takes a loopback link as a link, but nothing but http and https.
TEST_F(SubscribeSyncTest, LinksOfOtherSchemesOrNoneDownloadNothing) {
    for (const QByteArray &link : {QByteArray("null"), QByteArray(R"("file:///etc/passwd")"),
                                   QByteArray(R"("ftp://127.0.0.1/sub")"), QByteArray(R"("")")}) {
        SCOPED_TRACE(link.toStdString());
        panel.options().subscribeMembers = {{QStringLiteral("subscribe_url"), link}};
        const auto record = runTask(container.get<SubscribeRepository>().getSubscriptions());
        ASSERT_TRUE(record);
        EXPECT_THROW(runTask(sync().selectActiveProfile(*record)), std::exception);
    }
    EXPECT_EQ(linkHits(), 0);

    // A download the link's server refuses: the holder still shows the record.
    QUrl refused = panel.subscribeUrl();
    refused.setQuery(QStringLiteral("token=refused"));
    panel.options().subscribeMembers = {{QStringLiteral("subscribe_url"), '"' + refused.toEncoded() + '"'}};
    EXPECT_TRUE(lease().state().hasData());
    EXPECT_EQ(linkHits(), 1);

    EXPECT_FALSE(QFile::exists(paths().tempFile("base64_data")));
    EXPECT_TRUE(storedHash().isEmpty());
    EXPECT_FALSE(adder());
    EXPECT_TRUE(all().isEmpty());

    HolderLease lease = container.lease<AddProfile>();
    EXPECT_FALSE(runTask(lease.as<AddProfile>()->addLink(QStringLiteral("file:///etc/passwd"), true, true)));
    ASSERT_TRUE(lease.as<AddProfile>()->error());
    EXPECT_TRUE(dynamic_cast<const ProfileFailure *>(lease.as<AddProfile>()->error()->failure())->as<ProfileInvalidUrlFailure>());
}

// A sync started while another runs waits for it: each one's download, check and add happen
// before the next one downloads.
TEST_F(SubscribeSyncTest, TwoSyncsAtOnceRunOneAfterTheOther) {
    const auto record = runTask(container.get<SubscribeRepository>().getSubscriptions());
    ASSERT_TRUE(record);
    bool firstDone = false, secondDone = false;
    auto first = [](SubscribeSync &s, SubscribeEntity r, bool &done) -> QCoro::Task<void> {
        co_await s.selectActiveProfile(std::move(r));
        done = true;
    };
    auto firstTask = first(sync(), *record, firstDone);
    auto secondTask = first(sync(), *record, secondDone);
    ASSERT_TRUE(waitUntil([&] { return firstDone && secondDone; }, 20000));

    QStringList order;
    for (const auto &r : logs->records)
        if (r.message.startsWith(QStringLiteral("force update")) || r.message.startsWith(QStringLiteral("successfully added")) ||
            r.message == QStringLiteral("no changes, skipping update"))
            order << r.message.section(QLatin1Char(':'), 0, 0).section(QLatin1Char(','), 0, 0).trimmed();
    EXPECT_EQ(order, (QStringList{"force update", "successfully added profile", "force update", "no changes",
                                  "successfully added profile"}));
    EXPECT_EQ(linkHits(), 2);  // one request per sync; the second add finds the profile current
    EXPECT_EQ(activeIds(), QStringList{kAutoProfileId});
}

// The display holder: no cache write and no sync; a refresh after a failure shows the record
// again without passing through loading.
TEST(PollingSubscribeNotifier, RefreshRecoversWithoutLoading) {
    SyncFixture f;
    HolderLease lease = f.container.lease<PollingSubscribeNotifier>();
    auto *holder = lease.as<PollingSubscribeNotifier>();
    EXPECT_TRUE(holder->state().isLoading());
    ASSERT_TRUE(waitUntil([&] { return holder->state().hasData(); }));
    EXPECT_EQ(holder->value().planId.value_or(0), 1);
    EXPECT_FALSE(holder->value().packageName);  // the screens fill the display fields
    EXPECT_FALSE(f.secrets().values().contains(QStringLiteral("StoreKey.subscribe")));

    QList<AsyncState::Status> seen;
    QObject::connect(holder, &PollingSubscribeNotifier::changed, [&] { seen << holder->state().status(); });
    f.panel.options().failAll = true;
    runTask(holder->refreshNow());
    EXPECT_TRUE(holder->state().hasError());
    f.panel.options().failAll = false;
    runTask(holder->refreshNow());
    EXPECT_TRUE(holder->state().hasData());
    EXPECT_FALSE(seen.contains(AsyncState::Status::Loading));
    EXPECT_EQ(f.linkHits(), 0);
    EXPECT_FALSE(f.sync().busy());

    // A poll while a fetch is under way sends nothing more.
    const int before = f.hits("/api/v1/user/getSubscribe");
    holder->refresh();
    holder->refresh();
    ASSERT_TRUE(waitUntil([&] { return f.hits("/api/v1/user/getSubscribe") == before + 1; }));
    QTest::qWait(300);
    EXPECT_EQ(f.hits("/api/v1/user/getSubscribe"), before + 1);
}

TEST(Base64HashComparator, HashesTheFileBytesAndReportsChanges) {
    QTemporaryDir dir;
    const Base64HashComparator comparator;
    const QByteArray bytes = QByteArray("proxies:\n") + QByteArray(3 << 20, 'x');  // more than one slice
    const QString path = dir.filePath("snapshot");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const QString hash = runTask(comparator.computeBase64HashByPath(path));
    EXPECT_EQ(hash, sha256(bytes));
    EXPECT_EQ(comparator.computeBase64Hash(comparator.readFileAsBase64(path)), hash);
    try {
        runTask(comparator.computeBase64HashByPath(dir.filePath("missing")));
        ADD_FAILURE() << "a missing file hashed";
    } catch (const std::exception &e) {
        EXPECT_STREQ(e.what(), "File not found at the given path.");
    }
    EXPECT_THROW(comparator.readFileAsBase64(dir.path()), std::runtime_error);  // a folder is no file

    struct Case {
        const char *newHash, *cached;
        bool changed;
    };
    for (const Case &c : {Case{"a", "a", false}, Case{"a", "b", true}, Case{"a", "", true}, Case{"", "", true}, Case{"", "a", true}})
        EXPECT_EQ(Base64HashComparator::compareWithCachedHash(c.newHash, c.cached), c.changed) << c.newHash << "/" << c.cached;
}
