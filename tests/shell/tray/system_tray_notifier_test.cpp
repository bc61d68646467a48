/*
 * Drives the tray's menu, tooltip and icon through a recording tray layer and a fake window frame,
 * with the development core behind the connection item. Each test makes its own fixture and calls
 * ready() before it looks at the tray, then changes a setting, the locale or the connection, or
 * clicks a menu key. Menu rebuilds are asynchronous, so their results are awaited with waitUntil,
 * while window effects are read straight after the click. The fake frame is installed process-wide
 * through Platform, so two fixtures must not be alive at the same time.
 */
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences.h"
#include "core/router/app_router.h"
#include "engine/connection/connection_fixture.h"
#include "core/session/auth_state_provider.h"
#include "shell/tray/system_tray_notifier.h"
#include "shell/window/window_notifier.h"
#include "core/platform/platform.h"
#include "support/fake_window_frame.h"
#include "support/recording_system_tray.h"

#include <QGuiApplication>
#include <QIcon>
#include <QPalette>
#include <gtest/gtest.h>

namespace {

// The tray holder over the recording tray layer, the development core and a fake window.
struct TrayFixture : FakeWindowFrameOwner, ConnectionFixture {
    // Installs the fakes before anything is built on them: the frame goes in ahead of
    // WindowNotifier's build, and the tray provider ahead of the first request for SystemTray.
    TrayFixture() {
        Platform::setWindowFrame(&frame);
        container.provide<SystemTray>([this](AppContainer &) {
            auto made = std::make_unique<RecordingSystemTray>();
            // The container takes the tray over; this plain pointer is only for looking at it and
            // stays null until the provider has run.
            tray = made.get();
            return made;
        });
        container.get<WindowNotifier>().build();
        EXPECT_TRUE(container.get<Preferences>().introCompleted().update(true));
    }
    // Clears the global pointer while the frame still exists: this body runs before the base
    // classes are destroyed.
    ~TrayFixture() { Platform::setWindowFrame(nullptr); }

    SystemTrayNotifier &holder() { return container.get<SystemTrayNotifier>(); }
    // Creates the holder on first use and blocks until its first build is done, so the tray
    // pointer and a menu are there afterwards.
    void ready() { runTask(holder().first()); }
    // Hands a made-up token straight to the session state; no request is sent.
    void signIn() { container.get<AuthStateProvider>().login(QStringLiteral("token")); }
    // Looked up by key, as the label changes with status and language. Ask again after each change
    // instead of keeping the pointer, since a rebuild installs a new menu.
    const TrayMenuItem *connectionItem() { return tray->item(SystemTrayNotifier::connectionKey); }

    RecordingSystemTray *tray = nullptr;
};

}  // namespace

TEST(SystemTray, MenuToolTipAndIcon) {
    TrayFixture f;
    f.ready();
    EXPECT_EQ(f.tray->labels(), QStringList({"Connect", "Open", "Home", "Plan", "Notice", "Orders", "", "Quit"}));
    EXPECT_EQ(f.tray->toolTip, "Varcel");
    ASSERT_TRUE(f.connectionItem());
    EXPECT_EQ(f.connectionItem()->kind, TrayMenuItem::Kind::check);
    EXPECT_FALSE(f.connectionItem()->checked);
    EXPECT_TRUE(f.connectionItem()->enabled);
    // The labels list puts the entries under Open in line, so the separator's empty label is
    // seventh there but third, index 2, in the top-level menu.
    EXPECT_EQ(f.tray->menu[2].kind, TrayMenuItem::Kind::separator);
    EXPECT_TRUE(f.tray->iconIsTemplate);
    EXPECT_TRUE(f.holder().shown());

    // The picture follows the desktop's appearance, read at the next build.
    const QPalette before = QGuiApplication::palette();
    QPalette dark = before;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    QGuiApplication::setPalette(dark);
    // The palette alone is not relied on to cause a build; the mode change does that, and the
    // build then reads the dark palette.
    f.container.get<ConfigOptions>().serviceMode.update(ServiceMode::tun);
    EXPECT_TRUE(waitUntil([&] { return f.tray->icon == ":/assets/images/tray_icon.png"; }));
    QGuiApplication::setPalette(before);
    // The mode has to change again to get another build. The dark picture is expected here because
    // the desktop's own palette is taken to be a light one.
    f.container.get<ConfigOptions>().serviceMode.update(ServiceMode::systemProxy);
    EXPECT_TRUE(waitUntil([&] { return f.tray->icon == ":/assets/images/tray_icon_dark.png"; }));
    for (const QString path : {SystemTrayNotifier::trayIconPath(true), SystemTrayNotifier::trayIconPath(false)})
        EXPECT_FALSE(QIcon(path).pixmap(22, 22).isNull()) << path.toStdString();
}

// Connecting, connected and disconnected through the development core: each status has its
// label, tick and enabled state, and the tray's item toggles the connection.
TEST(SystemTray, ConnectionItemFollowsTheStatus) {
    TrayFixture f;
    f.addDirectProfile();
    f.ready();
    f.signIn();
    // The number of menus installed so far doubles as an index into the history: mid(before)
    // leaves out those from before the click.
    const int before = f.tray->menusInstalled;
    f.tray->click(SystemTrayNotifier::connectionKey);
    ASSERT_TRUE(waitUntil([&] { return f.connectionItem()->label == "Disconnect"; }, 15000));
    EXPECT_TRUE(f.connectionItem()->checked);
    EXPECT_TRUE(f.connectionItem()->enabled);
    QStringList labels;
    for (const auto &menu : f.tray->history.mid(before)) {
        const TrayMenuItem &item = menu.first();
        // Rebuilds that keep the same label count once, so the list holds transitions and not
        // builds.
        if (labels.isEmpty() || labels.last() != item.label)
            labels << item.label;
        if (item.label == "Connecting") {
            EXPECT_FALSE(item.checked);
            EXPECT_FALSE(item.enabled);
        }
    }
    // A last "Connect" build may or may not fall after the count was taken. If the list starts
    // with "Connecting", mid(1) drops "Connect" from the expected three.
    EXPECT_EQ(labels, QStringList({"Connect", "Connecting", "Disconnect"}).mid(labels.value(0) == "Connect" ? 0 : 1));

    f.tray->click(SystemTrayNotifier::connectionKey);
    EXPECT_TRUE(waitUntil([&] { return f.connectionItem()->label == "Connect"; }, 10000));
    EXPECT_FALSE(f.connectionItem()->checked);
}

TEST(SystemTray, SignedOutConnectDoesNothing) {
    TrayFixture f;
    f.addDirectProfile();
    f.ready();
    // A profile is there, so the missing sign-in is all that holds the connection back.
    f.tray->click(SystemTrayNotifier::connectionKey);
    QTest::qWait(300);
    EXPECT_EQ(f.calls("start"), 0);
    EXPECT_EQ(f.connectionItem()->label, "Connect");
}

TEST(SystemTray, ChineseRelabelsTheMenuAndKeepsTheToolTip) {
    TrayFixture f;
    f.ready();
    f.container.get<TranslationsProvider>().changeLocale("zhCn");
    ASSERT_TRUE(waitUntil([&] { return f.tray->labels().value(0) == "连接"; }));
    const QStringList labels = f.tray->labels();
    EXPECT_EQ(labels.value(1), "打开");
    EXPECT_EQ(labels.last(), "退出");
    EXPECT_EQ(f.tray->toolTip, "Varcel");
    f.container.get<TranslationsProvider>().changeLocale("en");
}

// Many changes in a row while the layer is slow: builds run one at a time, the changes that
// come meanwhile lead to one more, and the installed menu ends on the last values.
TEST(SystemTray, QuickChangesEndOnTheLast) {
    TrayFixture f;
    f.ready();
    // Slows the layer so that the changes below pile up behind a build that is still running.
    f.tray->delay = std::chrono::milliseconds(20);
    const int before = f.tray->menusInstalled;
    auto &mode = f.container.get<ConfigOptions>().serviceMode;
    for (int i = 0; i < 100; ++i) {
        // Even steps set tun and odd ones systemProxy, so step 99 ends on systemProxy. The locale
        // changes at step 98, with one more mode change after it.
        mode.update(i % 2 ? ServiceMode::systemProxy : ServiceMode::tun);
        if (i == 98)
            f.container.get<TranslationsProvider>().changeLocale("zhCn");
    }
    ASSERT_TRUE(waitUntil([&] { return f.tray->labels().value(0) == "连接"; }));
    QTest::qWait(200);
    EXPECT_EQ(f.tray->labels().value(0), "连接");
    // 100 mode updates and one locale change may install three menus at most.
    EXPECT_LE(f.tray->menusInstalled - before, 3);
    f.container.get<TranslationsProvider>().changeLocale("en");
    QTest::qWait(200);
}

// Signed in, an entry opens its own page; signed out, the same entry ends on "/login". The window
// is shown either way.
TEST(SystemTray, OpenEntriesShowTheWindowOnTheirPage) {
    struct Case {
        bool signedIn;
        QString key;
        QString location;
    };
    for (const Case &c : {Case{true, "open:/subscription", "/subscription"}, Case{true, "open:/order", "/order"},
                          Case{false, "open:/subscription", "/login"}}) {
        TrayFixture f;
        f.ready();
        if (c.signedIn)
            f.signIn();
        // Closed first, so that the click itself has to bring the window back.
        f.container.get<WindowNotifier>().close();
        f.tray->click(c.key);
        EXPECT_TRUE(f.frame.visible && f.frame.focused && !f.frame.skip) << c.key.toStdString();
        EXPECT_EQ(f.container.get<AppRouter>().location(), c.location) << c.key.toStdString();
    }
}

TEST(SystemTray, QuitEndsInOrderAndLaterClicksDoNothing) {
    TrayFixture f;
    f.ready();
    f.signIn();
    QStringList order;
    f.container.get<WindowNotifier>().setBeforeQuit([&] {
        // Runs in the middle of the quit, so the calls below re-enter it. A single "abort" in the
        // list shows that the inner quit did not start the sequence again.
        order << "abort";
        f.tray->click(SystemTrayNotifier::quitKey);  // a second quit while the first runs
        f.tray->click("open:/index");
        f.holder().destroy();
    });
    f.tray->click(SystemTrayNotifier::quitKey);
    EXPECT_EQ(order, QStringList{"abort"});
    EXPECT_TRUE(f.tray->destroyed);
    EXPECT_TRUE(f.frame.destroyed);
    EXPECT_EQ(f.frame.calls.count("destroy"), 1);
    EXPECT_FALSE(f.frame.visible);
    f.tray->click("open:/index");
    EXPECT_FALSE(f.frame.visible);
}
