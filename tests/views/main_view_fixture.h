/*
 * Runs the root view over a container whose secure store is in memory and whose tray and window
 * frame are test doubles, so tests can drive pages through the router and the items on screen. The
 * constructor prepares the container and opens the window state; a test then signs in, stores
 * preferences or picks a route as needed, and calls load last to build the view.
 */
#pragma once

#include "core/localization/translations_provider.h"
#include "core/router/app_router.h"
#include "core/theme/app_theme.h"
#include "core/session/auth_state_provider.h"
#include "engine/profile/profile_fixture.h"
#include "shell/window/window_notifier.h"
#include "core/platform/platform.h"
#include "core/platform/secure_store.h"
#include "support/fake_window_frame.h"
#include "support/recording_system_tray.h"
#include "views/root_view.h"

#include <QImage>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

// The root view offscreen over the app's container: a database, preferences and the
// development core in a temporary folder, as the home screen needs them.
struct MainViewFixture : FakeWindowFrameOwner, ProfileFixture, RootView {
    MainViewFixture() {
        registerProviders(container);
        container.provide<SecureStore>([](AppContainer &) { return std::make_unique<InMemorySecureStore>(); });
        container.provide<SystemTray>([](AppContainer &) { return std::make_unique<RecordingSystemTray>(); });
        // Set before the window notifier is first fetched, so that building and opening it act on
        // the fake frame.
        Platform::setWindowFrame(&frame);
        AppContainer::setRoot(&container);
        container.get<WindowNotifier>().build();
        container.get<WindowNotifier>().open(false);
    }
    ~MainViewFixture() {
        // The view goes first, while the root container and the frame it may use are still in
        // place; the base classes are destroyed only after this body.
        view.reset();
        AppContainer::setRoot(nullptr);
        Platform::setWindowFrame(nullptr);
    }

    // Call before load to start past the login page; false leaves the intro as the first page. A
    // failed ASSERT leaves only this helper, not the calling test.
    void signIn(bool introCompleted = true) {
        container.get<AuthStateProvider>().login(QStringLiteral("token"));
        ASSERT_TRUE(container.get<Preferences>().introCompleted().update(introCompleted));
    }
    AppRouter &router() { return container.get<AppRouter>(); }

    void load() { loadRoot(container.get<TranslationsProvider>(), {860, 540}); }
};
