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
#include "features/connection/connection_fixture.h"
#include "features/panel/auth/auth_state_provider.h"
#include "features/panel/cache/cache_manager.h"
#include "features/panel/http/network_status.h"
#include "features/panel/panel_fixture.h"
#include "features/panel/subscribe/subscribe_notifier.h"
#include "features/panel/user/user_repository.h"
#include "features/window/window_notifier.h"
#include "platform/platform.h"
#include "support/dev_panel.h"
#include "support/fake_window_frame.h"
#include "support/quick_items.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

extern void qml_register_types_Varcel();

// Everything but the panel; `usePanel` names it once it runs.
struct RootViewFixture : ConnectionFixture {
    RootViewFixture() : ConnectionFixture(AppInfoEntity::current(Environment::dev).userAgent()) {
        static bool registered = false;
        if (!registered) {
            qml_register_types_Varcel();
            registered = true;
        }
        registerProviders(container);
        container.provide<NetworkStatus>([this](AppContainer &) { return std::make_unique<FakeNetworkStatus>(offline); });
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
        QFile env(envDir.filePath(QStringLiteral(".env")));
        EXPECT_TRUE(env.open(QIODevice::WriteOnly));
        env.write(text.toUtf8());
        env.close();
        AppConfig::resetForTesting();
        AppConfig::loadEnvironmentVariables(env.fileName());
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
                                              QString::fromLatin1(DevPanel::kDemoPassword))
                                       .run());
        ASSERT_TRUE(token) << token.error().toString().toStdString();
        container.get<AuthStateProvider>().login(token->authData);
        ASSERT_TRUE(container.get<Preferences>().introCompleted().update(true));
    }

    void load(QSize size = {860, 540}) {
        view.emplace();
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        container.get<TranslationsProvider>().attachEngine(view->engine());
        view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Varcel/qml/Main.qml")));
        ASSERT_EQ(view->status(), QQuickView::Ready) << view->errors().value(0).toString().toStdString();
        view->resize(size);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&*view));
    }
    // Closes the view and waits for a subscription sync it started, so nothing runs on.
    void close() {
        view.reset();
        waitUntil([&] { return !container.get<SubscribeSync>().busy(); }, 20000);
    }

    AppRouter &router() { return container.get<AppRouter>(); }
    // The first visible item of that name, popups included.
    QQuickItem *one(const char *name) { return itemsNamed(view->contentItem(), QString::fromLatin1(name), true).value(0); }
    // Its "text", empty when there is no such item.
    QString textOf(const char *name) {
        QQuickItem *item = one(name);
        return item ? item->property("text").toString() : QString();
    }
    int countOf(const char *name) { return itemsNamed(view->contentItem(), QString::fromLatin1(name), true).size(); }
    // The page on top of a navigator ("rootNavigator", "shellNavigator").
    QString topPageName(const char *navigator) {
        auto *stack = view->rootObject()->findChild<QQuickItem *>(navigator);
        auto *routed = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        auto *page = routed ? routed->property("page").value<QQuickItem *>() : nullptr;
        return page ? page->objectName() : QString();
    }
    // Waits until no navigator is moving a page (a press meanwhile goes nowhere).
    bool pagesInPlace(int ms = 5000) {
        return waitUntil(
            [&] {
                for (QQuickItem *item : view->contentItem()->findChildren<QQuickItem *>())
                    if (item->inherits("QQuickStackView") && item->property("busy").toBool())
                        return false;
                return true;
            },
            ms);
    }
    void click(QQuickItem *item) {
        ASSERT_TRUE(item);
        QTest::mouseClick(&*view, Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    QTemporaryDir envDir;
    std::shared_ptr<bool> offline = std::make_shared<bool>(false);
    FakeWindowFrame frame;
    std::optional<QQuickView> view;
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
