#include "views/main_view_fixture.h"
#include "shell/shell_routes.h"
#include "panel/panel_routes.h"
#include "engine/engine_routes.h"
#include "shell/intro/region_selector.h"
#include "core/localization/locale_preferences.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <gtest/gtest.h>

namespace {

std::shared_ptr<TaskOutcome<void>> started(QCoro::Task<void> task) {
    auto out = std::make_shared<TaskOutcome<void>>();
    collectOutcome<void>([task = std::move(task)]() mutable { return std::move(task); }, out);
    return out;
}

}  // namespace

// Signed out, the window opens on the sign-in screen; Ctrl+W (Cmd+W on
// macOS) hides the window like its close button.
TEST(MainView, OpensOnLoginAndHidesOnCloseShortcut) {
    MainViewFixture f;
    f.load();
    EXPECT_EQ(f.router().location(), "/login");
    EXPECT_EQ(f.topPageName("rootNavigator"), "loginPage");
    f.view->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.view.get()));
    EXPECT_TRUE(f.frame.visible);
    QTest::keyClick(f.view.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return !f.frame.visible; }, 2000));
    EXPECT_TRUE(f.frame.skip);
}

// Showing the location already shown builds nothing; a pushed page closes by its back arrow
// and reveals the page below as it was; an unknown location shows the not-found page with
// the way home.
TEST(MainView, PagesFollowTheRouter) {
    MainViewFixture f;
    f.signIn();
    f.load();
    ASSERT_EQ(f.topPageName("shellNavigator"), "indexPage");
    QQuickItem *home = f.topPage("shellNavigator");
    const int holders = f.container.liveHolderCount();
    f.router().go(IndexRoute{});
    f.router().go(LoginRoute{});
    EXPECT_EQ(f.topPage("shellNavigator"), home);
    EXPECT_EQ(f.container.liveHolderCount(), holders);

    auto closed = started(f.router().push(ProxiesPageRoute{}));
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "proxiesPage"; }));
    QQuickItem *pushed = f.topPage("shellNavigator");
    EXPECT_EQ(pushed->findChild<QQuickItem *>("appBarTitle")->property("text").toString(), "Choose Network");
    QQuickItem *back = pushed->findChild<QQuickItem *>("backButton");
    ASSERT_TRUE(back && back->isVisible());
    ASSERT_TRUE(f.pagesInPlace());
    f.click(back);
    EXPECT_TRUE(waitUntil([&] { return closed->done; }));
    EXPECT_EQ(f.router().location(), "/index");
    EXPECT_TRUE(waitUntil([&] { return f.topPage("shellNavigator") == home; }));

    f.router().go("/index/nowhere");
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "notFoundPage"; }));
    EXPECT_EQ(f.find("notFoundLocation")->property("text").toString(), "/index/nowhere");
    ASSERT_TRUE(f.pagesInPlace());
    f.click(f.find("notFoundHomeButton"));
    EXPECT_EQ(f.router().location(), "/index");
    EXPECT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "indexPage"; }));

    // A pushed page whose view goes without a pop still answers its push.
    auto orphan = started(f.router().push(NoticeDetailPageRoute{}));
    f.view.reset();
    EXPECT_TRUE(waitUntil([&] { return orphan->done; }));
}

// The intro's start button, with the terms agreed, completes the intro and goes home; switching the language on a
// shown page keeps the page and its location and relabels it.
TEST(MainView, IntroStartAndLanguageSwitch) {
    MainViewFixture f;
    // A device outside China, with no lookup to make.
    f.container.provide<RegionSelector>([](AppContainer &c) {
        return std::make_unique<RegionSelector>(c.get<Preferences>(), c.get<LocalePreferences>(), RegionSelector::Lookup{},
                                                [] { return std::optional<QString>(QStringLiteral("US")); });
    });
    f.signIn(false);
    f.load();
    ASSERT_EQ(f.router().location(), "/intro");
    AppRouter *router = &f.router();
    QQuickItem *page = f.topPage("rootNavigator");
    QQuickItem *start = f.find("introStartButton");
    ASSERT_TRUE(start);
    EXPECT_EQ(start->property("text").toString(), "Start");
    f.container.get<TranslationsProvider>().changeLocale("zhCn");
    EXPECT_TRUE(waitUntil([&] { return start->property("text").toString() != "Start"; }));
    EXPECT_EQ(f.router().location(), "/intro");
    EXPECT_EQ(f.topPage("rootNavigator"), page);
    EXPECT_EQ(&f.router(), router);

    f.click(f.find("agreementCheckbox"));
    f.click(start);
    EXPECT_TRUE(waitUntil([&] { return f.container.get<Preferences>().introCompleted().value(); }));
    EXPECT_EQ(f.router().location(), "/index");
    EXPECT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "indexPage"; }));
}

// A click on empty space takes the focus from a text field; a click on the field keeps it.
TEST(MainView, ClickOnEmptySpaceEndsTextEntry) {
    MainViewFixture f;
    f.load();
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "loginPage"; }));
    QQuickItem *field = f.find("emailField");
    ASSERT_TRUE(field);
    f.view->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.view.get()));
    f.click(field);
    ASSERT_TRUE(waitUntil([&] { return field->hasActiveFocus(); }));
    f.click(field);
    QTest::qWait(50);
    EXPECT_TRUE(field->hasActiveFocus());
    f.click(f.find("welcomeTitle"));
    EXPECT_TRUE(waitUntil([&] { return !field->hasActiveFocus(); }));
}

// A press and drag on the sign-in screen's animation, away from the form, moves the window,
// once; one on the form's text field does not.
TEST(MainView, DragOnTheSignInAnimationMovesTheWindow) {
    MainViewFixture f;
    f.load();
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "loginPage"; }));
    ASSERT_TRUE(f.pagesInPlace());
    QQuickItem *panel = f.find("loginPanel");
    QQuickItem *field = f.find("emailField");
    ASSERT_TRUE(panel && field);
    const auto drag = [&](QPoint from) {
        QTest::mousePress(f.view.get(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(f.view.get(), from + QPoint(6, -4) * step, 10);
        QTest::mouseRelease(f.view.get(), Qt::LeftButton, {}, from + QPoint(60, -40));
    };
    drag(panel->mapToScene({-100, panel->height() / 2}).toPoint());
    EXPECT_EQ(f.frame.calls.count("drag"), 1);
    drag(field->mapToScene({field->width() / 2, field->height() / 2}).toPoint());
    EXPECT_EQ(f.frame.calls.count("drag"), 1);
}

// The sign-in screen hidden to the tray and shown again draws its animation at once. While
// the window was hidden, frames were still asked for but never painted; once the loop went
// round, the player's render thread waited for good for its cache to be read, and the
// animation's half of the window came back blank.
TEST(MainView, TheSignInAnimationIsDrawnAtOnceWhenTheWindowComesBack) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "what a window shows again needs a display: run under xvfb-run";
    MainViewFixture f;
    f.load();
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "loginPage"; }));
    ASSERT_TRUE(f.pagesInPlace());
    QQuickItem *animation = f.one("loginAnimation");
    ASSERT_TRUE(animation);
    const int ready = 2;  // LottieAnimation.Ready
    ASSERT_TRUE(waitUntil([&] { return animation->property("status").toInt() == ready; }));
    // The share of the animation's side (left of the form's panel) that is not blank.
    const auto drawn = [&] {
        // What the display shows, not a frame drawn for the grab.
        const QImage left = f.view->screen()->grabWindow(f.view->winId(), 0, 0, 460, 540).toImage();
        int marked = 0, all = 0;
        for (int y = 0; y < left.height(); y += 4)
            for (int x = 0; x < left.width(); x += 4, ++all) {
                const QColor c = left.pixelColor(x, y);
                marked += c.red() < 250 || c.green() < 250 || c.blue() < 250;
            }
        return double(marked) / all;
    };
    ASSERT_GT(drawn(), 0.5);
    // Hidden just before the loop goes round.
    animation->setProperty("frame", animation->property("endFrame").toInt() - 3);
    f.view->hide();
    QTest::qWait(1500);
    f.view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.view.get()));
    QTest::qWait(200);
    EXPECT_GT(drawn(), 0.5);
    QTest::qWait(800);  // the loop has gone round meanwhile
    EXPECT_GT(drawn(), 0.5);
}

// The theme's colours; a stored dark mode looks exactly like the light one.
TEST(MainView, ThemeColoursAndEveryModeLooksTheSame) {
    auto grab = [](const char *mode) {
        MainViewFixture f;
        EXPECT_TRUE(f.container.get<PreferencesStore>().set("theme_mode", QString::fromLatin1(mode)));
        f.signIn();
        f.router().go(QStringLiteral("/changePassword"));
        f.load();
        auto *theme = f.view->engine()->singletonInstance<AppTheme *>(qmlTypeId("Varcel.Core", 1, 0, "Theme"));
        EXPECT_TRUE(theme);
        if (theme) {
            EXPECT_EQ(theme->primary, QColor("#195BB9"));
            EXPECT_EQ(theme->scaffoldBackground, QColor("#FDFDFD"));
            EXPECT_EQ(theme->railSelected, QColor("#0079FB"));
            EXPECT_EQ(theme->railIndicator.rgb(), QColor("#2196F3").rgb());
            EXPECT_NEAR(theme->railIndicator.alphaF(), 0.3, 0.005);
            EXPECT_EQ(theme->connectionButton.idleColor, QColor("#4A4D8B"));
            EXPECT_EQ(theme->connectionButton.connectedColor, QColor("#44A334"));
        }
        EXPECT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "changePasswordPage"; }));
        EXPECT_TRUE(f.pagesInPlace());
        QTest::qWait(100);
        return f.view->grabWindow();
    };
    const QImage light = grab("light");
    const QImage dark = grab("dark");
    ASSERT_FALSE(light.isNull());
    EXPECT_EQ(light, dark);
}

// What the window shows while start-up checks the sign-in: a running busy indicator.
TEST(MainView, StartupIndicatorLoads) {
    MainViewFixture f;
    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Varcel/qml/StartupIndicator.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    auto *indicator = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("startupIndicator"));
    ASSERT_TRUE(indicator);
    EXPECT_TRUE(indicator->property("running").toBool());
}

// "Sign up" and "Forgot password?" open their screens, whose back arrow returns to the
// sign-in page.
TEST(MainView, AccountPagesOfTheSignInLeadBack) {
    MainViewFixture f;
    f.load();
    for (const char *link : {"registerLink", "forgotLink"}) {
        SCOPED_TRACE(link);
        ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "loginPage"; }));
        ASSERT_TRUE(f.pagesInPlace());
        f.click(f.one(link));
        const QString shown = QByteArray(link) == "registerLink" ? "registerPage" : "forgotPage";
        ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == shown; }));
        ASSERT_TRUE(f.pagesInPlace());
        QQuickItem *back = f.topPage("rootNavigator")->findChild<QQuickItem *>("backButton");
        ASSERT_TRUE(back && back->isVisible());
        f.click(back);
        EXPECT_EQ(f.router().location(), "/login");
    }
    EXPECT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "loginPage"; }));
}

// A page opened over another closes through the router, by its back arrow or by Escape, so
// that it opens again the next time; Escape leaves the last page alone.
TEST(MainView, PushedPagesCloseThroughTheRouterAndOnEscape) {
    MainViewFixture f;
    f.signIn();
    f.load();
    ASSERT_EQ(f.topPageName("shellNavigator"), "indexPage");
    f.view->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.view.get()));
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        auto closed = started(f.router().push(NoticeDetailPageRoute{}));
        ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "noticeDetailsPage"; }));
        ASSERT_TRUE(f.pagesInPlace());
        QQuickItem *back = f.topPage("shellNavigator")->findChild<QQuickItem *>("backButton");
        ASSERT_TRUE(back && back->isVisible());
        f.click(back);
        EXPECT_TRUE(waitUntil([&] { return closed->done; }));
        EXPECT_EQ(f.router().location(), "/index");
        EXPECT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "indexPage"; }));
    }

    for (const auto &location : {QStringLiteral("/index/proxies-list"), NoticeDetailPageRoute{}.location()}) {
        SCOPED_TRACE(location.toStdString());
        auto closed = started(f.router().push(location));
        ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") != "indexPage"; }));
        ASSERT_TRUE(f.pagesInPlace());
        QTest::keyClick(f.view.get(), Qt::Key_Escape);
        EXPECT_TRUE(waitUntil([&] { return closed->done; }));
        EXPECT_EQ(f.router().location(), "/index");
    }
    ASSERT_TRUE(f.pagesInPlace());
    QTest::keyClick(f.view.get(), Qt::Key_Escape);
    EXPECT_EQ(f.router().location(), "/index");
    EXPECT_EQ(f.topPageName("shellNavigator"), "indexPage");
}
