// The settings and password pages in the root view, signed in to the local panel (real HTTP),
// with the development core.

#include "core/widget/custom_toast.h"
#include "panel/account/update_password_notifier.h"
#include "panel/cache/cache_manager.h"
#include "core/utils/uri_utils.h"
#include "shell/auto_start/auto_start_notifier.h"
#include "shell/settings/user_setting_actions.h"
#include "core/platform/launch_at_login.h"
#include "views/panel_view_fixture.h"

#include <QFont>
#include <gtest/gtest.h>

namespace {

struct SettingPageTest : ::testing::Test, PanelViewFixture {
    explicit SettingPageTest(DevPanel::Options options = {}) : PanelViewFixture(std::move(options)) {}
    // The panel's update feed (or another) as the build's APP_CAST_URL.
    void useFeed(const QUrl &feed) {
        usePanel(panel.bootstrapUrl(), panel.url(), "EMERGENCY_ENABLED=true\nAPP_CAST_URL=" + feed.toEncoded() + "\n");
    }
    void open(const char *location, const char *page) {
        signIn();
        load();
        ASSERT_TRUE(waitUntil([&] { return router().location() == "/index"; }, 10000));
        router().go(QString::fromLatin1(location));
        ASSERT_TRUE(waitUntil([&] { return one(page) != nullptr; }, 10000));
        ASSERT_TRUE(pagesInPlace());
    }
    // A dialog (a popup, not an item) of that name that is shown.
    QObject *shownPopup(const char *name) {
        for (QObject *o : view->contentItem()->findChildren<QObject *>(QString::fromLatin1(name)))
            if (o->property("visible").toBool())
                return o;
        return nullptr;
    }
    int shownPopups(const char *name) {
        int n = 0;
        for (QObject *o : view->contentItem()->findChildren<QObject *>(QString::fromLatin1(name)))
            n += o->property("visible").toBool();
        return n;
    }
    // Types into a port tile's dialog and presses one of its buttons.
    void enter(const char *tile, const QString &typed, const char *button) {
        click(one(tile));
        ASSERT_TRUE(waitUntil([&] {
            QObject *dialog = shownPopup("preferenceDialog");
            return dialog && dialog->property("opened").toBool();
        }));
        one("valueField")->setProperty("text", typed);
        click(one(button));
        ASSERT_TRUE(waitUntil([&] { return shownPopup("preferenceDialog") == nullptr; }));
        QTest::qWait(250);  // the dialog's closing transition
    }
    QString shownValue(const char *tile) {
        QQuickItem *item = one(tile);
        auto values = item ? itemsNamed(item, QStringLiteral("preferenceValue")) : QList<QQuickItem *>{};
        return values.isEmpty() ? QString() : values.first()->property("text").toString();
    }
    QStringList toasts() {
        QStringList out;
        auto &overlay = container.get<ToastOverlay>();
        for (int i = 0; i < overlay.count(); ++i)
            out << overlay.toastAt(i).message;
        return out;
    }
    // The password form's entries, then its button.
    void submitPasswords(const QString &current, const QString &next, const QString &confirm) {
        one("currentPasswordField")->setProperty("text", current);
        one("newPasswordField")->setProperty("text", next);
        one("confirmPasswordField")->setProperty("text", confirm);
        click(one("changePasswordButton"));
    }
    PreferencesStore &store() { return container.get<PreferencesStore>(); }
};

// A launch-at-login service that refuses every change.
struct RefusingLaunchAtLogin : LaunchAtLogin {
    void setup(const QString &, const QString &) override {}
    Result<bool, QString> isEnabled() const override { return false; }
    Result<void, QString> enable() override { return failure(QStringLiteral("the autostart folder cannot be made")); }
    Result<void, QString> disable() override { return failure(QStringLiteral("the autostart entry cannot be removed")); }
};

struct OfferingPanelTest : SettingPageTest {
    static DevPanel::Options offering() {
        DevPanel::Options options;
        options.offerUpdate = true;
        return options;
    }
    OfferingPanelTest() : SettingPageTest(offering()) {}
};

}  // namespace

// Ports: 0, 65536, a leading zero, blanks, signs and non-ASCII digits are refused and nothing
// is written; 1 and 65535 are taken; reset restores 2020 and 2021.
TEST_F(SettingPageTest, PortEntriesAreCheckedAndResetRestoresTheDefaults) {
    open("/setting", "userSettingPage");
    // The connection fixture has stored a free mixed port.
    const QString stored = shownValue("mixedPortTile");
    EXPECT_EQ(shownValue("tproxyPortTile"), "2021");
    for (const QString &refused : {QStringLiteral("0"), QStringLiteral("65536"), QStringLiteral("08080"),
                                   QStringLiteral(" 8080"), QStringLiteral("+8080"), QStringLiteral("-1"),
                                   QStringLiteral("８０８０"), QStringLiteral("٨٠")}) {
        enter("mixedPortTile", refused, "okButton");
        EXPECT_EQ(shownValue("mixedPortTile"), stored) << refused.toStdString();
        EXPECT_EQ(options().mixedPort.value(), mixedPort) << refused.toStdString();
    }
    enter("mixedPortTile", QStringLiteral("1"), "okButton");
    EXPECT_EQ(shownValue("mixedPortTile"), "1");
    enter("tproxyPortTile", QStringLiteral("65535"), "okButton");
    EXPECT_EQ(shownValue("tproxyPortTile"), "65535");
    enter("mixedPortTile", QString(), "resetButton");
    enter("tproxyPortTile", QString(), "resetButton");
    EXPECT_EQ(shownValue("mixedPortTile"), "2020");
    EXPECT_EQ(shownValue("tproxyPortTile"), "2021");
    EXPECT_FALSE(store().contains(QStringLiteral("mixed-port")));
    EXPECT_FALSE(store().contains(QStringLiteral("tproxy-port")));
}

// The update tile spins while the (slow) feed is read, then the equal version gives the success
// toast; a new language relabels every item at once. The start-up alert's read of the feed
// fails, so that the tap has to read it (a feed already read answers at once, below).
TEST_F(SettingPageTest, UpdateTileSpinsThenTellsTheLatestVersionAndTheLanguageRelabels) {
    LocalHttpServer slowFeed;
    slowFeed.replies("/appcast.xml", {{503, "busy"}, {200, panel.appcast(), {}, 600}});
    useFeed(slowFeed.url(QStringLiteral("/appcast.xml")));
    open("/setting", "userSettingPage");
    ASSERT_TRUE(waitUntil([&] { return slowFeed.hits("/appcast.xml") == 1; }));
    ASSERT_TRUE(one("checkForUpdateTile"));
    // The language's name reads in the same size as the other rows' titles.
    const auto pixelSize = [&](const char *name) { return one(name)->property("font").value<QFont>().pixelSize(); };
    ASSERT_TRUE(one("localeListName"));
    EXPECT_EQ(textOf("localeListName"), QStringLiteral("English"));
    EXPECT_EQ(pixelSize("localeListName"), pixelSize("checkForUpdateTitle"));
    EXPECT_EQ(pixelSize("localeListName"), pixelSize("autoStartSwitch"));
    EXPECT_EQ(one("updateSpinner"), nullptr);
    click(one("checkForUpdateTile"));
    EXPECT_TRUE(waitUntil([&] { return one("updateSpinner") != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return toasts().contains("Already Using The Latest Version"); }, 5000)) << toasts().join(", ").toStdString();
    EXPECT_EQ(one("updateSpinner"), nullptr);
    EXPECT_EQ(shownPopups("newVersionDialog"), 0);

    EXPECT_EQ(textOf("checkForUpdateTitle"), "Check For Update");
    container.get<TranslationsProvider>().changeLocale(QStringLiteral("zhCn"));
    EXPECT_TRUE(waitUntil([&] { return textOf("checkForUpdateTitle") == QStringLiteral("检查更新"); }));
    EXPECT_EQ(textOf("autoStartSwitch"), QStringLiteral("开机启动"));
    EXPECT_EQ(one("userSettingPage")->findChild<QQuickItem *>("appBarTitle")->property("text").toString(), QStringLiteral("设置"));
}

// Once the start-up alert has read the feed, the tap answers from it at once, with the same
// toast, and reads nothing more.
TEST_F(SettingPageTest, CheckAfterTheAlertReadTheFeedAnswersAtOnce) {
    LocalHttpServer feed;
    feed.reply("/appcast.xml", {200, panel.appcast()});
    useFeed(feed.url(QStringLiteral("/appcast.xml")));
    open("/setting", "userSettingPage");
    ASSERT_EQ(feed.hits("/appcast.xml"), 1);
    click(one("checkForUpdateTile"));
    EXPECT_TRUE(toasts().contains("Already Using The Latest Version")) << toasts().join(", ").toStdString();
    QTest::qWait(300);
    EXPECT_EQ(feed.hits("/appcast.xml"), 1);
}

// A feed that fails gives the network error toast, never the success one.
TEST_F(SettingPageTest, FailedFeedGivesTheErrorToast) {
    LocalHttpServer failing;
    failing.reply("/appcast.xml", {500, "no"});
    useFeed(failing.url(QStringLiteral("/appcast.xml")));
    open("/setting", "userSettingPage");
    click(one("checkForUpdateTile"));
    EXPECT_TRUE(waitUntil([&] { return toasts().contains("Network request error, please check your connection."); }, 5000))
        << toasts().join(", ").toStdString();
    EXPECT_FALSE(toasts().contains("Already Using The Latest Version"));
    EXPECT_EQ(container.get<ToastOverlay>().remainingAt(0).count() > 3000, true);
}

// After start-up the panel's newer version is offered once, with its release notes and Later.
TEST_F(OfferingPanelTest, AlertShowsOnceAfterStartUp) {
    useFeed(panel.url(QString::fromLatin1(DevPanel::kAppcastPath)));
    signIn();
    load();
    ASSERT_TRUE(waitUntil([&] { return shownPopup("newVersionDialog") != nullptr; }, 10000));
    EXPECT_EQ(shownPopups("newVersionDialog"), 1);
    EXPECT_EQ(textOf("newVersionValue"), panel.offeredVersion());
    EXPECT_TRUE(one("releaseNotes"));
    EXPECT_TRUE(one("laterButton"));
    click(one("laterButton"));
    EXPECT_TRUE(waitUntil([&] { return shownPopup("newVersionDialog") == nullptr; }));
    QTest::qWait(300);
    EXPECT_EQ(shownPopups("newVersionDialog"), 0);
}

// The settings road: the check finds a newer version and offers it in the dialog (without
// the alert's release notes); an address the desktop cannot open gives the dialog's error
// toast and closes it.
TEST_F(OfferingPanelTest, CheckOffersTheNewVersionInTheDialogAndAFailedOpeningToasts) {
    useFeed(panel.url(QString::fromLatin1(DevPanel::kAppcastPath)));
    open("/setting", "userSettingPage");
    // The start-up alert comes first; Later.
    ASSERT_TRUE(waitUntil([&] { return shownPopup("newVersionDialog") != nullptr; }, 10000));
    click(one("laterButton"));
    ASSERT_TRUE(waitUntil([&] { return shownPopup("newVersionDialog") == nullptr; }));

    click(one("checkForUpdateTile"));
    ASSERT_TRUE(waitUntil([&] { return shownPopup("newVersionDialog") != nullptr; }, 10000));
    ASSERT_TRUE(waitUntil([&] { return one("newVersionValue") != nullptr; }));
    EXPECT_EQ(textOf("newVersionValue"), panel.offeredVersion());
    EXPECT_EQ(textOf("currentVersionValue"), container.get<AppInfoEntity>().presentVersion());
    EXPECT_EQ(one("releaseNotes"), nullptr);
    // Each line: the label in the small body style, the version in the medium label style.
    const QFont label = one("versionLabel")->property("font").value<QFont>();
    const QFont value = one("newVersionValue")->property("font").value<QFont>();
    EXPECT_EQ(label.pixelSize(), 12);
    EXPECT_EQ(label.weight(), QFont::Normal);
    EXPECT_EQ(value.pixelSize(), 12);
    EXPECT_EQ(value.weight(), QFont::Medium);

    const UriUtils::Launcher before = UriUtils::setLauncher([](const QUrl &) { return false; });
    click(one("updateNowButton"));
    EXPECT_TRUE(waitUntil([&] { return toasts().contains(QStringLiteral("Invalid request, please retry.")); }))
        << toasts().join(", ").toStdString();
    EXPECT_TRUE(waitUntil([&] { return shownPopup("newVersionDialog") == nullptr; }));
    UriUtils::setLauncher(before);
}

// A build that names no update feed leaves the check out rather than blame the network.
TEST_F(SettingPageTest, NoFeedLeavesTheCheckOut) {
    open("/setting", "userSettingPage");
    EXPECT_EQ(one("checkForUpdateTile"), nullptr);
    EXPECT_TRUE(one("autoStartSwitch"));
}

// A refused start-at-login change shows the service's reason in the error toast and leaves
// the switch as it was.
TEST_F(SettingPageTest, ARefusedStartAtLoginChangeToastsAndKeepsTheSwitch) {
    container.provide<AutoStartNotifier>([](AppContainer &c) {
        auto notifier = std::make_unique<AutoStartNotifier>(std::make_unique<RefusingLaunchAtLogin>(), QStringLiteral("Varcel"),
                                                            QStringLiteral("/usr/bin/varcel"),
                                                            &c.get<TranslationsProvider>().translations());
        (void)notifier->build();
        return notifier;
    });
    open("/setting", "userSettingPage");
    ASSERT_TRUE(one("autoStartSwitch"));
    EXPECT_FALSE(one("autoStartSwitch")->property("checked").toBool());
    click(one("autoStartSwitch"));
    EXPECT_TRUE(waitUntil([&] { return toasts().contains(QStringLiteral("the autostart folder cannot be made")); }))
        << toasts().join(", ").toStdString();
    EXPECT_FALSE(one("autoStartSwitch")->property("checked").toBool());
}

// Logging out while connected: the core has stopped when "/login" shows, the signed-in records
// and the token are gone, and the panel hears no later request with a token.
TEST_F(SettingPageTest, LogoutWhileConnectedStopsTheCoreAndForgetsTheSession) {
    signIn();
    load();
    ASSERT_TRUE(waitUntil([&] { return one("connectionButton") != nullptr; }, 15000));
    click(one("connectionButton"));
    ASSERT_TRUE(waitFor(ConnectionStatus::Kind::connected, 15000));
    router().go(QStringLiteral("/setting"));
    ASSERT_TRUE(waitUntil([&] { return one("userSettingPage") != nullptr; }, 10000));
    ASSERT_TRUE(pagesInPlace());
    int stopsAtLogin = -1;
    QObject::connect(&router(), &AppRouter::locationChanged, [&] {
        if (router().location() == "/login" && stopsAtLogin < 0)
            stopsAtLogin = calls("stop");
    });
    click(one("logoutTile"));
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/login" && one("loginPage") != nullptr; }, 10000));
    EXPECT_GE(stopsAtLogin, 1);
    EXPECT_FALSE(container.get<AuthStateProvider>().isLoggedIn());
    CacheManager &cache = container.get<CacheManager>();
    EXPECT_TRUE(runTask(cache.getToken()).isEmpty());
    for (const char *key : {"StoreKey.user", "StoreKey.userConfig", "StoreKey.subscribe"})
        EXPECT_FALSE(store().contains(QString::fromLatin1(key))) << key;
    const size_t before = panel.requests().size();
    QTest::qWait(1500);
    for (size_t i = before; i < panel.requests().size(); ++i)
        EXPECT_TRUE(panel.requests()[i].header("Authorization").isEmpty()) << panel.requests()[i].path.toStdString();
}

// The password form against the local panel: local checks send nothing; a wrong current
// password shows the panel's text; a change sends exactly the two passwords with the token,
// shows the prompt, and the new password signs in. "Login Now?" only navigates.
TEST_F(SettingPageTest, PasswordChangeChecksSendsAndConfirms) {
    open("/changePassword", "changePasswordPage");
    // Each field is labelled by its own label.
    EXPECT_EQ(one("currentPasswordField")->property("placeholderText").toString(), "Current Password");
    EXPECT_EQ(one("newPasswordField")->property("placeholderText").toString(), "New Password");
    EXPECT_EQ(one("confirmPasswordField")->property("placeholderText").toString(), "Confirm Password");
    const auto changes = [&] { return requestsTo("/api/v1/user/changePassword"); };
    submitPasswords("oldpass12", "newpas7", "newpas7");
    submitPasswords("oldpass12", "newpass34", "NEWPASS34");
    QTest::qWait(200);
    EXPECT_EQ(changes(), 0);
    EXPECT_EQ(textOf("fieldError"), "Passwords Do Not Match");

    submitPasswords("oldpass12", "newpass34", "newpass34");
    ASSERT_TRUE(waitUntil([&] { return toasts().contains(QStringLiteral("The old password is wrong")); }, 5000)) << toasts().join(", ").toStdString();
    EXPECT_EQ(shownPopups("passwordChangedDialog"), 0);

    // The demo account's password is the panel's; make it the form's current one.
    ASSERT_TRUE(runTask(container.get<UserRepository>().updatePassword(QString::fromLatin1(DevPanel::kDemoPassword),
                                                                       QStringLiteral("oldpass12"))));
    const int before = changes();
    submitPasswords("oldpass12", "newpass34", "newpass34");
    const bool shown = waitUntil([&] { return shownPopup("passwordChangedDialog") != nullptr; }, 5000);
    ASSERT_TRUE(shown);
    ASSERT_EQ(changes(), before + 1);
    const LocalHttpServer::Hit &sent = panel.requests().back();
    EXPECT_EQ(sent.path, "/api/v1/user/changePassword");
    EXPECT_EQ(sent.method, "POST");
    EXPECT_TRUE(sent.query.isEmpty());
    EXPECT_EQ(sent.body, R"({"old_password":"oldpass12","new_password":"newpass34"})");
    EXPECT_EQ(QString::fromUtf8(sent.header("Authorization")), container.get<AuthStateProvider>().authData());
    EXPECT_EQ(textOf("dialogTitle"), "Prompt");
    EXPECT_EQ(textOf("dialogMessage"), "Modification Successful");

    click(one("loginNowButton"));
    EXPECT_TRUE(waitUntil([&] { return router().location() == "/index"; }));
    EXPECT_TRUE(shownPopup("passwordChangedDialog"));
    EXPECT_TRUE(runTask(container.get<UserRepository>().login(QString::fromLatin1(DevPanel::kDemoEmail),
                                                              QStringLiteral("newpass34"))));
}

namespace {

// A panel that answers the password change only after a while, with `status` and `body`.
DevPanel::Options slowPasswordChange(int status, QByteArray body) {
    DevPanel::Options options;
    options.scripts.insert(QStringLiteral("/api/v1/user/changePassword"), [=](const LocalHttpServer::Hit &) {
        return std::optional(DevPanel::Options::Scripted{status, body, 800});
    });
    return options;
}

struct SlowChangeTest : SettingPageTest, ::testing::WithParamInterface<int> {
    SlowChangeTest() : SettingPageTest(slowPasswordChange(GetParam(), GetParam() == 200 ? R"({"data":true})" : R"({"message":"wrong old password"})")) {}
};

}  // namespace

// The prompt outlives the page: "Login Now?" replaces the page under it, then a tap outside
// closes it and Escape meets nothing; the client lives on and the prompt is gone for good.
TEST_F(SettingPageTest, PasswordChangedPromptOutlivesItsPage) {
    open("/changePassword", "changePasswordPage");
    ASSERT_TRUE(runTask(container.get<UserRepository>().updatePassword(QString::fromLatin1(DevPanel::kDemoPassword),
                                                                       QStringLiteral("oldpass12"))));
    submitPasswords("oldpass12", "newpass34", "newpass34");
    ASSERT_TRUE(waitUntil([&] {
        QObject *dialog = shownPopup("passwordChangedDialog");
        return dialog && dialog->property("opened").toBool();
    }, 5000));
    // Its button in the theme's blue, not the style's accent.
    EXPECT_EQ(one("loginNowButton")->property("contentItem").value<QQuickItem *>()->property("color").value<QColor>(),
              QColor(0x19, 0x5B, 0xB9));
    click(one("loginNowButton"));
    ASSERT_TRUE(waitUntil([&] { return router().location() == "/index" && one("changePasswordPage") == nullptr; }, 5000));
    ASSERT_TRUE(pagesInPlace());
    ASSERT_TRUE(shownPopup("passwordChangedDialog"));

    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(5, view->height() - 5));
    ASSERT_TRUE(waitUntil([&] { return shownPopup("passwordChangedDialog") == nullptr; }));
    QTest::qWait(400);  // the exit transition, then the prompt goes
    QTest::keyClick(view.get(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(100);
    EXPECT_TRUE(view->contentItem()->findChildren<QObject *>(QStringLiteral("passwordChangedDialog")).isEmpty());
    EXPECT_EQ(router().location(), "/index");
}

// An answer that arrives after the user left the page still tells the user: the prompt for a
// change the panel made, the panel's message for a refusal.
TEST_P(SlowChangeTest, AnswerAfterLeavingThePageIsStillShown) {
    open("/changePassword", "changePasswordPage");
    submitPasswords("oldpass12", "newpass34", "newpass34");
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/api/v1/user/changePassword") == 1; }));
    router().go(QStringLiteral("/index"));
    ASSERT_TRUE(waitUntil([&] { return one("changePasswordPage") == nullptr; }, 5000));
    if (GetParam() == 200) {
        ASSERT_TRUE(waitUntil([&] {
            QObject *dialog = shownPopup("passwordChangedDialog");
            return dialog && dialog->property("opened").toBool();
        }, 5000));
        EXPECT_EQ(textOf("dialogMessage"), "Modification Successful");
        QTest::keyClick(view.get(), Qt::Key_Escape);
    } else {
        EXPECT_TRUE(waitUntil([&] { return toasts().contains("wrong old password"); }, 5000)) << toasts().join(", ").toStdString();
        EXPECT_EQ(shownPopups("passwordChangedDialog"), 0);
    }
    // Once told, the change's holder goes.
    EXPECT_TRUE(waitUntil([&] { return container.peek<UpdatePasswordNotifier>() == nullptr; }));
}
INSTANTIATE_TEST_SUITE_P(SuccessAndRefusal, SlowChangeTest, ::testing::Values(200, 400));

// A dialog declared in a page goes with it: the language picker, in the theme's blue, left
// open while the page is replaced leaves nothing that a tap or Escape could reach.
TEST_F(SettingPageTest, LanguagePickerTakesTheThemeAndGoesWithItsPage) {
    open("/setting", "userSettingPage");
    click(one("localeListTile"));
    ASSERT_TRUE(waitUntil([&] {
        QObject *dialog = shownPopup("localeDialog");
        return dialog && dialog->property("opened").toBool();
    }));
    QQuickItem *english = one("locale_en");
    ASSERT_TRUE(english);
    auto *indicator = english->property("indicator").value<QQuickItem *>();
    ASSERT_TRUE(indicator);
    EXPECT_EQ(indicator->property("border").value<QObject *>()->property("color").value<QColor>(), QColor(0x19, 0x5B, 0xB9));

    router().go(QStringLiteral("/index"));
    ASSERT_TRUE(waitUntil([&] { return one("userSettingPage") == nullptr; }, 5000));
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(5, view->height() - 5));
    QTest::keyClick(view.get(), Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QTest::qWait(300);
    EXPECT_TRUE(view->contentItem()->findChildren<QObject *>(QStringLiteral("localeDialog")).isEmpty());
    EXPECT_EQ(router().location(), "/index");
}
