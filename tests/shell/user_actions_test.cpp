// Every user action against its real peer: the local panel over HTTP, a local subscription
// server, the development core. A second press while the first runs does nothing.

#include "core/env/app_config.h"
#include "core/preferences/json_preferences.h"
#include "engine/connection/connection_fixture.h"
#include "shell/home/connection_button_state.h"
#include "panel/account/update_password_notifier.h"
#include "panel/auth/auth_notifier.h"
#include "core/session/auth_state_provider.h"
#include "panel/cache/cache_manager.h"
#include "panel/panel_fixture.h"
#include "panel/user/user_repository.h"
#include "support/dev_panel.h"

#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

// Adds a local panel, a fake network status and a stored English locale to the connection fixture,
// so that panel, subscription and core actions can all run from one place.
struct ActionsFixture : ConnectionFixture {
    ActionsFixture() {
        registerProviders(container);
        // AppConfig is process-wide, so values left by an earlier test are dropped before loading,
        // and the destructor drops these in turn.
        AppConfig::resetForTesting();
        AppConfig::loadEnvironmentVariables();
        container.provide<NetworkStatus>([this](AppContainer &) { return std::make_unique<FakeNetworkStatus>(offline); });
        // Stored before the preferences are opened, so that they open on a store that already
        // names the language.
        container.get<PreferencesStore>().set(QStringLiteral("locale"), QStringLiteral("en"));
        container.get<JsonPreferences>().open(container.get<PreferencesStore>());
        container.get<CacheManager>().setBaseUrl(panel.url().toString());
    }
    ~ActionsFixture() { AppConfig::resetForTesting(); }

    // Counts over the panel's whole life and is not reset; callers compare it with a count taken
    // earlier.
    int panelHits(const QByteArray &path) const {
        int count = 0;
        for (const auto &hit : panel.requests())
            count += hit.path == path ? 1 : 0;
        return count;
    }
    // Signs in over HTTP and passes the panel's token to the session state. A failed assertion
    // here only leaves this method, so the caller has to check for it.
    void signIn() {
        const auto token = runTask(container.get<UserRepository>().login(QString::fromLatin1(DevPanel::kDemoEmail),
                                                                         QString::fromLatin1(DevPanel::kDemoPassword)));
        ASSERT_TRUE(token) << token.error().toString().toStdString();
        container.get<AuthStateProvider>().login(token->authData);
    }
    // A subscription on this machine, as a deep link (loopback addresses are no plain links).
    QString deepLink(const QByteArray &path) const {
        QUrlQuery query;
        query.addQueryItem("url", subscription(path));
        return "varcel://install-sub?" + query.toString(QUrl::FullyEncoded);
    }
    // Usable only after `lease` has been given a lease on the same T, which the arrange step of
    // the sign-in, password and profile cases does.
    template <class T>
    T *holder() {
        return lease.as<T>();
    }

    DevPanel panel;
    std::shared_ptr<bool> offline = std::make_shared<bool>(false);
    // Declared last and so released first, while the panel and the base fixture's container still
    // exist.
    HolderLease lease;
};

}  // namespace

// Two presses in a row on each action: one request reaches the panel or the subscription
// server, or one call the core, and the action settles as for one press.
TEST(UserActions, ASecondPressWhileTheFirstRunsDoesNothing) {
    // The loop calls arrange once, reads sent as the baseline, presses twice, then polls settled.
    // So settled must not hold already after arrange, and requests made by arrange do not count.
    struct Case {
        const char *name;
        std::function<void(ActionsFixture &)> arrange;
        std::function<void(ActionsFixture &)> press;
        std::function<int(ActionsFixture &)> sent;  // requests or core calls so far
        std::function<bool(ActionsFixture &)> settled;
    };
    const std::vector<Case> cases{
        {"sign-in", [](ActionsFixture &f) { f.lease = f.container.lease<AuthNotifier>(); },
         [](ActionsFixture &f) {
             // This case does its own sign-in, so arrange only leases the notifier and no login
             // request comes before the presses.
             f.holder<AuthNotifier>()->submit(QString::fromLatin1(DevPanel::kDemoEmail),
                                              QString::fromLatin1(DevPanel::kDemoPassword), false);
         },
         [](ActionsFixture &f) { return f.panelHits("/api/v1/passport/auth/login"); },
         [](ActionsFixture &f) {
             return !f.holder<AuthNotifier>()->submitting() && f.holder<AuthNotifier>()->state() == AuthState::loggedIn();
         }},
        {"password change",
         [](ActionsFixture &f) {
             // The change needs a signed-in session. That login goes to another path and leaves
             // the count of password changes alone.
             f.signIn();
             f.lease = f.container.lease<UpdatePasswordNotifier>();
         },
         [](ActionsFixture &f) {
             // The new password comes first here and the current one second, the reverse of
             // UserRepository::updatePassword.
             f.holder<UpdatePasswordNotifier>()->update(QStringLiteral("new-password-1"),
                                                        QString::fromLatin1(DevPanel::kDemoPassword));
         },
         [](ActionsFixture &f) { return f.panelHits("/api/v1/user/changePassword"); },
         [](ActionsFixture &f) { return f.holder<UpdatePasswordNotifier>()->done(); }},
        {"profile add",
         [](ActionsFixture &f) {
             auto slow = LocalHttpServer::Reply{200, shareLinks(), {{"profile-title", "Plan"}}};
             // Holds the reply back for 200 ms, so the first fetch is still under way when the
             // second press comes.
             slow.delayMs = 200;
             f.server.reply("/sub", slow);
             f.lease = f.container.lease<AddProfile>();
         },
         [](ActionsFixture &f) { f.holder<AddProfile>()->add(f.deepLink("/sub")); },
         [](ActionsFixture &f) { return f.server.hits("/sub"); },
         [](ActionsFixture &f) { return !f.holder<AddProfile>()->loading() && f.holder<AddProfile>()->state().hasData(); }},
        {"connect",
         [](ActionsFixture &f) {
             // Waits for a settled disconnected state, so that both presses act on a known status.
             f.addDirectProfile();
             ASSERT_TRUE(f.waitFor(ConnectionStatus::Kind::disconnected));
         },
         [](ActionsFixture &f) { f.container.get<ConnectionButtonState>().connectNow(); },
         [](ActionsFixture &f) { return f.calls("start"); },
         [](ActionsFixture &f) { return f.connection().isConnected(); }},
        {"reconnect",
         [](ActionsFixture &f) {
             // Already connected before the presses, so being connected proves nothing by itself;
             // settled also asks for at least one restart call.
             f.addDirectProfile();
             ASSERT_TRUE(f.connectNow());
         },
         [](ActionsFixture &f) { f.container.get<ConnectionButtonState>().reconnect(); },
         [](ActionsFixture &f) { return f.calls("restart"); },
         [](ActionsFixture &f) { return f.calls("restart") > 0 && f.connection().isConnected(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case, so no session, profile or request count carries over.
        ActionsFixture f;
        c.arrange(f);
        // Stops here if an assertion inside arrange failed, instead of pressing on a half-made
        // setup.
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const int before = c.sent(f);
        // Nothing is awaited between the two presses, so the second arrives before the first has
        // been seen to settle.
        c.press(f);
        c.press(f);
        ASSERT_TRUE(waitUntil([&] { return c.settled(f); }, 15000));
        // A second one would follow the first: give it the time to show.
        EXPECT_FALSE(waitUntil([&] { return c.sent(f) > before + 1; }, 500));
        // With a baseline of 0 the count must now be 1: a 2 means the second press got through, a
        // 0 that neither did.
        EXPECT_EQ(c.sent(f), before + 1);
    }
}
