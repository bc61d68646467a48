// The client driven by its services alone, as the tray does with no window content: no view
// is loaded and no holder is leased. Against the local panel, its subscription server and the
// development core.

#include "engine/connection/connection_fixture.h"
#include "panel/auth/auth_service.h"
#include "core/session/auth_state_provider.h"
#include "panel/cache/cache_manager.h"
#include "panel/subscribe/subscribe_sync.h"
#include "panel/subscribe/subscribe_repository.h"

#include "core/app_info/app_info_entity.h"
#include "core/env/app_config.h"
#include "core/preferences/json_preferences.h"
#include "support/dev_panel.h"

#include <gtest/gtest.h>

TEST(SessionWithoutView, SignsInSyncsConnectsAndLogsOutThroughServicesAlone) {
    DevPanel panel;
    ConnectionFixture f(AppInfoEntity::current(Environment::dev).userAgent());
    AppConfig::resetForTesting();
    AppConfig::loadEnvironmentVariables();
    f.container.get<PreferencesStore>().set(QStringLiteral("locale"), QStringLiteral("en"));
    f.container.get<JsonPreferences>().open(f.container.get<PreferencesStore>());
    f.container.get<CacheManager>().setBaseUrl(panel.url().toString());
    AuthService &session = f.container.get<AuthService>();

    // A wrong password is refused and leaves the session logged out.
    const AuthState refused = runTask(session.login(QString::fromLatin1(DevPanel::kDemoEmail), QStringLiteral("wrong")));
    EXPECT_EQ(refused.kind(), AuthState::Kind::error);
    EXPECT_FALSE(f.container.get<AuthStateProvider>().isLoggedIn());

    const AuthState signedIn =
        runTask(session.login(QString::fromLatin1(DevPanel::kDemoEmail), QString::fromLatin1(DevPanel::kDemoPassword)));
    ASSERT_EQ(signedIn, AuthState::loggedIn()) << signedIn.toString().toStdString();
    // The start-up check accepts the session's token.
    EXPECT_EQ(runTask(session.fetch()), AuthState::loggedIn());

    const auto subscription = runTask(f.container.get<SubscribeRepository>().getSubscriptions(true));
    ASSERT_TRUE(subscription) << subscription.error().toString().toStdString();
    runTask(f.container.get<SubscribeSync>().selectActiveProfile(*subscription));
    ASSERT_EQ(f.activeIds(), QStringList{kAutoProfileId});

    ASSERT_TRUE(f.connectNow());
    EXPECT_EQ(f.calls("start"), 1);

    runTask(session.logout());
    EXPECT_TRUE(f.waitFor(ConnectionStatus::Kind::disconnected));
    EXPECT_FALSE(f.container.get<AuthStateProvider>().isLoggedIn());
    EXPECT_TRUE(runTask(f.container.get<CacheManager>().getToken()).isEmpty());
    // Signed out, the start-up check finds no token.
    EXPECT_EQ(runTask(session.fetch()), AuthState::loggedOut());

    EXPECT_EQ(f.container.liveHolderCount(), 0);
    AppConfig::resetForTesting();
}
