#pragma once

// The root view offscreen with the app's container, against the local panel over real HTTP:
// a build environment naming the panel's bootstrap document, a real SQLite file and
// preferences in a temporary folder, the development core, and this client's user agent
// (the panel answers the subscription link by it).

#include "core/app_info/app_info_entity.h"
#include "core/env/app_config.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/json_preferences.h"
#include "core/router/app_router.h"
#include "engine/connection/connection_fixture.h"
#include "core/session/auth_state_provider.h"
#include "panel/cache/cache_manager.h"
#include "panel/http/network_status.h"
#include "panel/panel_fixture.h"
#include "panel/subscribe/polling_subscribe_notifier.h"
#include "panel/subscribe/subscribe_notifier.h"
#include "panel/subscribe/subscribe_sync.h"
#include "panel/user/user_repository.h"
#include "shell/window/window_notifier.h"
#include "core/platform/platform.h"
#include "support/dev_panel.h"
#include "support/fake_window_frame.h"
#include "support/recording_system_tray.h"
#include "support/quick_items.h"
#include "views/root_view.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

// Everything but the panel; `usePanel` names it once it runs.
struct RootViewFixture : FakeWindowFrameOwner, ConnectionFixture, RootView {
    RootViewFixture() : ConnectionFixture(AppInfoEntity::current(Environment::dev).userAgent()) {
        registerProviders(container);
        container.provide<NetworkStatus>([this](AppContainer &) { return std::make_unique<FakeNetworkStatus>(offline); });
        container.provide<SystemTray>([](AppContainer &) { return std::make_unique<RecordingSystemTray>(); });
        container.get<PreferencesStore>().set(QStringLiteral("locale"), QStringLiteral("en"));
        container.get<JsonPreferences>().open(container.get<PreferencesStore>());
        Platform::setWindowFrame(&frame);
        AppContainer::setRoot(&container);
        container.get<WindowNotifier>().build();
    }
    // The build's environment (`environment`: the text of an environment file, whose
    // API_BASE_URL is replaced by `bootstrap`) and the panel's address as a bootstrap would
    // have stored it.
    void usePanel(const QUrl &bootstrap, const QUrl &panelUrl,
                  QByteArray environment = "EMERGENCY_ENABLED=true\n") {
        static const QRegularExpression base(QStringLiteral("(^|\n)API_BASE_URL=[^\n]*"));
        QString text = QString::fromUtf8(environment).remove(base);
        text += QStringLiteral("\nAPI_BASE_URL=") + bootstrap.toString() + QLatin1Char('\n');
        loadEnvironment(envDir, text.toUtf8());
        container.get<CacheManager>().setBaseUrl(panelUrl.toString());
    }
    ~RootViewFixture() {
        close();
        AppContainer::setRoot(nullptr);
        Platform::setWindowFrame(nullptr);
        AppConfig::resetForTesting();
    }

    // Signed in as the demo account without the form, the intro done.
    void signIn() {
        const auto token = runTask(container.get<UserRepository>()
                                       .login(QString::fromLatin1(DevPanel::kDemoEmail),
                                              QString::fromLatin1(DevPanel::kDemoPassword)));
        ASSERT_TRUE(token) << token.error().toString().toStdString();
        container.get<AuthStateProvider>().login(token->authData);
        ASSERT_TRUE(container.get<Preferences>().introCompleted().update(true));
    }

    void load(QSize size = {860, 540}) { loadRoot(container.get<TranslationsProvider>(), size); }
    // Closes the view and waits for a subscription sync it started, so nothing runs on.
    void close() {
        view.reset();
        waitUntil([&] { return !container.get<SubscribeSync>().busy(); }, 20000);
    }

    AppRouter &router() { return container.get<AppRouter>(); }

    QTemporaryDir envDir;
    std::shared_ptr<bool> offline = std::make_shared<bool>(false);
};

// With the local panel in this process, recording its requests.
struct PanelViewFixture : RootViewFixture {
    explicit PanelViewFixture(DevPanel::Options options = {}) : panel(std::move(options)) {
        usePanel(panel.bootstrapUrl(), panel.url());
    }
    ~PanelViewFixture() { close(); }
    int requestsTo(const char *path) const {
        int n = 0;
        for (const auto &hit : panel.requests())
            n += hit.path == QLatin1String(path);
        return n;
    }

    DevPanel panel;
};
