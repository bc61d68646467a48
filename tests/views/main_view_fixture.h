#pragma once

#include "core/localization/translations_provider.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "features/panel/auth/auth_state_provider.h"
#include "features/profile/profile_fixture.h"
#include "features/window/window_notifier.h"
#include "platform/platform.h"
#include "platform/secure_store.h"
#include "support/fake_window_frame.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

extern void qml_register_types_Varcel();

// The root view offscreen over the app's container: a database, preferences and the
// development core in a temporary folder, as the home screen needs them.
struct MainViewFixture : ProfileFixture {
    MainViewFixture() {
        static bool registered = false;
        if (!registered) {
            qml_register_types_Varcel();
            registered = true;
        }
        registerProviders(container);
        container.provide<SecureStore>([](AppContainer &) { return std::make_unique<InMemorySecureStore>(); });
        Platform::setWindowFrame(&frame);
        AppContainer::setRoot(&container);
        container.get<WindowNotifier>().build();
        container.get<WindowNotifier>().open(false);
    }
    ~MainViewFixture() {
        view.reset();
        AppContainer::setRoot(nullptr);
        Platform::setWindowFrame(nullptr);
    }

    void signIn(bool introCompleted = true) {
        container.get<AuthStateProvider>().login(QStringLiteral("token"));
        ASSERT_TRUE(container.get<Preferences>().introCompleted().update(introCompleted));
    }
    AppRouter &router() { return container.get<AppRouter>(); }

    void load() {
        view = std::make_unique<QQuickView>();
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        container.get<TranslationsProvider>().attachEngine(view->engine());
        view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Varcel/qml/Main.qml")));
        ASSERT_EQ(view->status(), QQuickView::Ready) << view->errors().value(0).toString().toStdString();
        view->resize(860, 540);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }
    QQuickItem *find(const char *name) { return view->rootObject()->findChild<QQuickItem *>(name); }
    // The page on top of a navigator ("rootNavigator", "shellNavigator").
    QQuickItem *topPage(const char *navigator) {
        auto *stack = find(navigator);
        auto *routed = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        return routed ? routed->property("page").value<QQuickItem *>() : nullptr;
    }
    QString topPageName(const char *navigator) {
        auto *page = topPage(navigator);
        return page ? page->objectName() : QString();
    }
    void click(QQuickItem *item) {
        ASSERT_TRUE(item);
        QTest::mouseClick(view.get(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    FakeWindowFrame frame;
    std::unique_ptr<QQuickView> view;
};
