// Logging out while connected, over the development core and a real preferences file.

#include "engine/connection/connection_fixture.h"
#include "panel/account/account_repository.h"
#include "panel/auth/auth_notifier.h"
#include "core/session/auth_state_provider.h"
#include "panel/cache/cache_manager.h"
#include "core/preferences/json_preferences.h"

#include <gtest/gtest.h>

// The core stops before the holder reads logged out; the token and the three records go,
// the base address, the content hash and the remembered credentials stay; the next call that
// needs a login sends nothing.
TEST(AuthNotifierLogout, StopsTheConnectionFirstAndClearsTheSignedInData) {
    ConnectionFixture f;
    registerAuthHolder(f.container);
    LocalHttpServer panel;
    f.container.get<JsonPreferences>().open(f.container.get<PreferencesStore>());
    CacheManager &cache = f.container.get<CacheManager>();
    const QString hashKey = storeKeyText(StoreKey::subscribeDataHash);
    ASSERT_TRUE(runTask(cache.setToken(QStringLiteral("token-1"))));
    AccountEntity account;
    account.email = QStringLiteral("demo@varcel.test");
    runTask(cache.setUserData(account));
    UserConfigEntity config;
    config.currency = QStringLiteral("CNY");
    cache.setConfigDat(config);
    runTask(cache.setSubscriptionData(SubscribeEntity()));
    cache.setBaseUrl(panel.url(QStringLiteral("/")).toString());
    cache.setCode(hashKey, QStringLiteral("0a1b"));
    cache.saveCacheCredentials(QStringLiteral("demo@varcel.test"), QStringLiteral("demo-password"), true);
    auto &session = f.container.get<AuthStateProvider>();
    session.login(QStringLiteral("token-1"));

    f.addDirectProfile();
    ASSERT_TRUE(f.connectNow());
    const HolderLease lease = f.container.lease<AuthNotifier>();
    auto *holder = lease.as<AuthNotifier>();
    int stopsAtLoggedOut = -1;
    QObject::connect(holder, &AuthNotifier::published, holder, [&] {
        if (holder->state() != AuthState::loggedOut())
            return;
        stopsAtLoggedOut = f.calls("stop");
    });
    runTask(holder->logout());
    EXPECT_EQ(holder->state(), AuthState::loggedOut());
    EXPECT_EQ(stopsAtLoggedOut, 1);
    // The core has stopped; its status event follows.
    EXPECT_TRUE(f.waitFor(ConnectionStatus::Kind::disconnected));
    EXPECT_FALSE(session.isLoggedIn());

    EXPECT_TRUE(runTask(cache.getToken()).isEmpty());
    EXPECT_FALSE(runTask(cache.getUserData()));
    EXPECT_FALSE(cache.getUserConfig());
    EXPECT_FALSE(runTask(cache.getSubscriptionData()));
    EXPECT_EQ(cache.getBaseUrl(), panel.url(QStringLiteral("/")).toString());
    EXPECT_EQ(cache.getCodeData(hashKey), QStringLiteral("0a1b"));
    EXPECT_EQ(runTask(cache.loadCacheCredentials()).size(), 2);

    EXPECT_FALSE(runTask(f.container.get<AccountRepository>().validateToken()));
    EXPECT_TRUE(panel.requests().empty());

    // Logged out with nothing connected: the core is left alone.
    runTask(holder->logout());
    EXPECT_EQ(f.calls("stop"), 1);
}
