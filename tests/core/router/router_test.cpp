/*
 * Checks navigation over the application's real providers: where a session is led, how locations
 * are built and parsed, and how the stacks of pages grow and shrink. The sign-in state and the
 * stored intro flag decide where a location given to the router ends, and a change of the flag
 * alone makes the router decide again. Pages lie on two navigators, "root" for top-level pages and
 * "shell" for those inside the frame, and a push is a task that completes when its page closes.
 * The first request for the router creates it and fixes its first location, so session and flag
 * are set before it wherever that location matters.
 */
#include "core/container/app_container.h"
#include "shell/shell_routes.h"
#include "panel/panel_routes.h"
#include "engine/engine_routes.h"
#include "core/preferences/preferences.h"
#include "core/preferences/preferences_store.h"
#include "core/router/app_router.h"
#include "core/router/route_locations.h"
#include "core/router/router_listenable.h"
#include "core/theme/theme_preferences.h"
#include "core/session/auth_state_provider.h"
#include "providers.h"
#include "support/recording_crash_reporter.h"
#include "support/async.h"
#include "support/log_capture.h"

#include <QDirIterator>
#include <QQmlComponent>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include "qml_modules.h"

namespace {

// The real container over a preferences file in a temporary folder.
struct RouterFixture {
    RouterFixture() {
        registerProviders(container);
        container.provideInstance(std::make_unique<EnvironmentValue>(EnvironmentValue{Environment::dev}));
        // The factory captures this and reads dir when the store is first asked for, so the
        // fixture must stay at its address until then.
        container.provide<PreferencesStore>([this](AppContainer &) { return PreferencesStore::open(dir.filePath("preferences.json")); });
    }
    AuthStateProvider &auth() { return container.get<AuthStateProvider>(); }
    AppRouter &router() { return container.get<AppRouter>(); }
    // Goes through the container's own Preferences, so what listens to the flag there learns of
    // the change. A failed assertion leaves this helper only, not the test.
    void setIntroCompleted(bool completed) { ASSERT_TRUE(container.get<Preferences>().introCompleted().update(completed)); }
    // Signed in with the intro completed: every page can be shown.
    void signIn(bool introCompleted = true) {
        auth().login(QStringLiteral("token"));
        setIntroCompleted(introCompleted);
    }
    // Names from the bottom of the stack to the top, so the last one is the page in front. A page
    // without a name, such as the shell on "root", appears as an empty string.
    QStringList pageNames(const QString &navigator) {
        QStringList names;
        for (const auto &page : router().pages(navigator))
            names << page.toMap().value("name").toString();
        return names;
    }

    ScopedLogCapture logs;
    QTemporaryDir dir;
    // Declared last and so destroyed first, while the preferences folder and the log capture still
    // exist.
    AppContainer container;
};

}  // namespace

TEST(Router, RedirectKeepsEachSessionOnItsPages) {
    struct Case {
        bool loggedIn;
        bool introCompleted;
        QString location;
        QString expected;
    };
    // Signed out, a location leads to the login page, even one that matches no route, except for
    // registering, the forgotten password and the terms. Signed in without the intro, the terms
    // alone stay and the rest leads to the intro. With both done only the login page is replaced,
    // by the index.
    const QList<Case> cases{
        {false, false, "/index", "/login"},
        {false, true, "/subscription/subscription-details?id=7", "/login"},
        {false, true, "/intro", "/login"},
        {false, true, "/nowhere", "/login"},
        {false, false, "/register", "/register"},
        {false, true, "/forgot", "/forgot"},
        {true, false, "/login", "/intro"},
        {true, false, "/index", "/intro"},
        {true, false, "/register", "/intro"},
        {true, false, "/notice/notice-details?tags=a", "/intro"},
        {true, true, "/login", "/index"},
        {true, true, "/intro", "/intro"},
        {true, true, "/register", "/register"},
        {true, true, "/forgot", "/forgot"},
        {true, true, "/notice/notice-details?tags=a", "/notice/notice-details?tags=a"},
        // The terms, read before an account exists and before the intro is done.
        {false, false, "/user-terms", "/user-terms"},
        {true, false, "/service-terms", "/service-terms"},
    };
    for (const auto &c : cases) {
        // A new container for each case, so neither the token nor the location of the case before
        // plays a part.
        RouterFixture f;
        if (c.loggedIn)
            f.auth().login("token");
        f.setIntroCompleted(c.introCompleted);
        f.router().go(c.location);
        EXPECT_EQ(f.router().location(), c.expected) << c.location.toStdString() << " logged in " << c.loggedIn
                                                     << " intro " << c.introCompleted;
    }
}

TEST(Router, FirstLocationFollowsTheTokenAtItsCreation) {
    {
        // No token was set before the router is asked for, so it starts on the login page without
        // any navigation.
        RouterFixture f;
        EXPECT_EQ(f.router().location(), "/login");
        EXPECT_EQ(f.pageNames("root"), QStringList{"Login"});
    }
    {
        RouterFixture f;
        f.signIn();
        EXPECT_EQ(f.router().location(), "/index");
        EXPECT_EQ(f.pageNames("root"), QStringList{QString()});  // the shell
        // A page inside the frame shows on both navigators: the frame itself on "root" and the
        // page on "shell".
        EXPECT_EQ(f.pageNames("shell"), QStringList{"Index"});
    }
    {
        RouterFixture f;
        f.signIn(false);
        EXPECT_EQ(f.router().location(), "/intro");
    }
}

TEST(Router, IntroFlagChangeTriggersTheRedirectWithoutNavigation) {
    RouterFixture f;
    f.signIn(false);
    auto &listenable = f.container.get<RouterListenable>();
    AppRouter &router = f.router();
    EXPECT_EQ(router.location(), "/intro");
    // Asking for the redirect only computes the answer; the router does not move.
    EXPECT_EQ(listenable.redirect("/login"), "/intro");

    // Cleared so that the message looked for can only come from the change of the flag below.
    f.logs->records.clear();
    f.setIntroCompleted(true);
    EXPECT_TRUE(f.logs->messages("RouterListenable").contains("triggering listener"));
    EXPECT_EQ(listenable.redirect("/login"), "/index");
    EXPECT_EQ(router.location(), "/intro");  // a signed-in user may stay on the intro

    // The user has to leave the intro first, or the last check would hold without any redirect.
    router.go("/notice");
    f.setIntroCompleted(false);  // the trigger alone sends the user back to the intro
    EXPECT_EQ(router.location(), "/intro");
}

TEST(Router, SessionChangesKeepTheRouterAndNotifyEachTime) {
    RouterFixture f;
    AppRouter *router = &f.router();
    AuthStateProvider &auth = f.auth();
    EXPECT_FALSE(auth.isLoggedIn());
    EXPECT_TRUE(auth.authData().isEmpty());
    QSignalSpy changed(&auth, &AuthStateProvider::changed);
    auth.login("first");
    auth.login("second");
    // The second login signals too, although the user was already signed in: the token has
    // changed.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(auth.isLoggedIn());
    EXPECT_EQ(auth.authData(), "second");
    // The same object as before the session changed, so its stacks and its listeners are kept.
    EXPECT_EQ(&f.router(), router);
    EXPECT_EQ(router->location(), "/login");  // signing in moves nobody by itself
    auth.logout();
    EXPECT_EQ(changed.count(), 3);
    EXPECT_FALSE(auth.isLoggedIn());
    EXPECT_TRUE(auth.authData().isEmpty());
    EXPECT_EQ(&f.router(), router);
    // The token is no property views can read.
    EXPECT_EQ(auth.metaObject()->indexOfProperty("authData"), -1);
}

TEST(Routes, LocationsAreBuiltInTableOrderAndParseBack) {
    EXPECT_EQ(SubscriptionDetailsRoute{7}.location(), "/subscription/subscription-details?id=7");
    // A field left unset adds no parameter, so the location ends with the path.
    EXPECT_EQ(NoticeDetailPageRoute{}.location(), "/notice/notice-details");
    NoticeDetailPageRoute twoTags;
    twoTags.tags = QStringList{"a", "b"};
    const QString tagged = twoTags.location();
    const QUrlQuery query(tagged.mid(tagged.indexOf('?') + 1));
    const QList<QPair<QString, QString>> items{{"tags", "a"}, {"tags", "b"}};
    // A list becomes one query item for each element, all with the same name and in the list's
    // order.
    EXPECT_EQ(query.queryItems(), items);

    NoticeDetailPageRoute all{"t", "c", "i", 5, {"x"}};
    EXPECT_EQ(all.location(), "/notice/notice-details?notice-title=t&notice-content=c&notice-image=i&publish-date=5&tags=x");

    // Texts that break when a character is left unescaped or decoded twice: "&" would start a new
    // parameter, "#" would cut the query short, a "+" read as a blank would change the sum, and
    // "%41" would turn into "A".
    const QStringList awkward{"a&b=c", "1+1 = 2", "#top", "100%", "%41", "  blanks  ", "中文 标题", "", "?x=y/z"};
    for (const QString &text : awkward) {
        // The list holds the same text twice, and for the empty text two empty elements, so
        // neither duplicates nor empty entries may be dropped on the way back.
        NoticeDetailPageRoute notice{text, text + "!", text, -3, {text, "plain", text}};
        EXPECT_EQ(NoticeDetailPageRoute::fromLocation(notice.location()), notice) << notice.location().toStdString();
        UserOrderDetailsRoute order{text};
        EXPECT_EQ(UserOrderDetailsRoute::fromLocation(order.location()), order) << order.location().toStdString();
    }
    EXPECT_EQ(SubscriptionDetailsRoute::fromLocation("/subscription/subscription-details?id=42"), SubscriptionDetailsRoute{42});
    EXPECT_EQ(NoticeDetailPageRoute::fromLocation("/notice/notice-details"), NoticeDetailPageRoute{});
}

TEST(Routes, MalformedAndUnknownLocationsMatchNothing) {
    // A required number may not be missing, empty, followed by letters or a fraction, or larger
    // than 64 bits, and an optional one still has to parse when given. Paths are compared exactly:
    // a trailing slash, a missing leading slash or another letter case does not match.
    for (const QString location : {"/subscription/subscription-details", "/subscription/subscription-details?id=",
                                   "/subscription/subscription-details?id=x7", "/subscription/subscription-details?id=1.5",
                                   "/subscription/subscription-details?id=99999999999999999999",
                                   "/subscription/user-order-details", "/notice/notice-details?publish-date=soon",
                                   "/nowhere", "/index/", "", "index", "/Index"})
        EXPECT_FALSE(Routes::match(location)) << location.toStdString();
    // For a text parameter being present is enough, so an empty value matches here while an empty
    // id above does not.
    EXPECT_TRUE(Routes::match("/subscription/user-order-details?trade-no="));
}

// Views navigate by the routes' names: each route of the table is opened through QML by its
// Routes name alone, and no view can move a location.
TEST(Routes, EveryRouteIsReachableFromViewsByItsName) {
    RouterFixture f;
    f.signIn();
    // The root container is shared by the whole process, so the former one is remembered and put
    // back at the end.
    AppContainer *previousRoot = AppContainer::root();
    AppContainer::setRoot(&f.container);
    registerQmlModules();
    {
        // The engine and the view live in this inner block and are gone before the root container
        // is changed back.
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQml
            import Varcel
            QtObject {
                function open(name, query) { Router.go(Routes[name] + query); return Router.location }
                function overwrite() { Routes.index = "/nowhere"; return Routes.index }
            })",
                          QUrl());
        std::unique_ptr<QObject> view(component.create());
        ASSERT_TRUE(view) << component.errorString().toStdString();
        auto *locations = engine.singletonInstance<RouteLocations *>(qmlTypeId("Varcel.Core", 1, 0, "Routes"));
        ASSERT_NE(locations, nullptr);

        QStringList keys;
        for (const auto &route : Routes::table()) {
            // The shell is only a frame around other pages and is not opened by a location of its
            // own.
            if (route.kind == PageKind::shell)
                continue;
            keys << route.key;
            // The sign-in page is shown to the signed-out only.
            if (route.key == QLatin1String(LoginRoute::key))
                f.auth().logout();
            else if (!f.auth().isLoggedIn())
                f.auth().login(QStringLiteral("token"));
            // Fills in just the parameters the route requires: one named id gives "?id=1", and a
            // second would follow after "&". The value 1 serves as a number and as text.
            QString query;
            for (const auto &param : route.params)
                if (param.required)
                    query += (query.isEmpty() ? u'?' : u'&') + param.query + QStringLiteral("=1");
            QVariant shown;
            ASSERT_TRUE(QMetaObject::invokeMethod(view.get(), "open", Q_RETURN_ARG(QVariant, shown),
                                                  Q_ARG(QVariant, route.key), Q_ARG(QVariant, query)));
            EXPECT_EQ(shown.toString(), route.path + query) << route.key.toStdString();
            // The page in front of the navigator the route belongs to must be the route's own,
            // which shows that it was opened and not redirected.
            const QStringList pages = f.pageNames(route.inShell ? "shell" : "root");
            EXPECT_EQ(pages.isEmpty() ? QString() : pages.last(), route.name) << route.key.toStdString();
        }
        QStringList named = locations->keys();
        // Both lists are sorted because only the set of names counts. A route added to the table
        // without a name for views, or the reverse, makes them differ.
        named.sort();
        keys.sort();
        EXPECT_EQ(named, keys);

        QVariant afterWrite;
        ASSERT_TRUE(QMetaObject::invokeMethod(view.get(), "overwrite", Q_RETURN_ARG(QVariant, afterWrite)));
        // The assignment in the view has no effect, so reading the name back still gives the index
        // page's location.
        EXPECT_EQ(afterWrite.toString(), IndexRoute::location());
    }
    AppContainer::setRoot(previousRoot);
}

// A view lies in the QML module of its folder's layer; a folder of no layer has no view. Every
// page of the table is in the resources where its URL points.
TEST(Routes, ViewsLieInTheirLayersModules) {
    // The first folder alone picks the module, and it must match as a whole: "corex" is not taken
    // for "core", and a file outside any folder gets no URL.
    const struct {
        QString path;
        QString url;
    } cases[] = {
        {"core/router/NotFoundPage.qml", "qrc:/qt/qml/Varcel/Core/src/core/router/NotFoundPage.qml"},
        {"engine/proxy/ProxiesPage.qml", "qrc:/qt/qml/Varcel/Engine/src/engine/proxy/ProxiesPage.qml"},
        {"panel/auth/LoginPage.qml", "qrc:/qt/qml/Varcel/Panel/src/panel/auth/LoginPage.qml"},
        {"shell/navigation/ShellPage.qml", "qrc:/qt/qml/Varcel/Shell/src/shell/navigation/ShellPage.qml"},
        {"newthing/Page.qml", ""},
        {"corex/Page.qml", ""},
        {"Main.qml", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Routes::viewUrl(c.path), c.url) << c.path.toStdString();

    QList<RouteDefinition> routes = Routes::table();
    // The page for unknown locations is not part of the table and is added so that its view is
    // checked as well.
    routes << Routes::notFound();
    for (const auto &route : routes) {
        ASSERT_TRUE(route.page.startsWith("qrc:/qt/qml/Varcel/")) << route.page.toStdString();
        // Dropping the first three characters turns "qrc:/qt/..." into ":/qt/...", the form in
        // which QFile finds resources.
        EXPECT_TRUE(QFile::exists(route.page.mid(3))) << route.page.toStdString();
    }
}

// Locations in views come from Routes alone: no QML file spells a route's path, whole or as the
// start of a location.
TEST(Routes, NoViewSpellsARoutePath) {
    // The first group remembers the opening quote, and \1 asks for the same one at the end. The
    // second group is the text between them, which must start with a slash and stay on one line.
    static const QRegularExpression quoted(QStringLiteral(R"re((["'`])(/[^"'`\n]*)\1)re"));
    QStringList found;
    int files = 0;
    // Searches the source folder on disk and not the resources, so a view that was never added to
    // a module is read too.
    QDirIterator it(QStringLiteral(VARCEL_SOURCE_DIR "/app"), {QStringLiteral("*.qml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        ++files;
        const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            for (const auto &literal : quoted.globalMatch(lines[i])) {
                QString path = Routes::pathOf(literal.captured(2));
                // A literal such as "/notice/" may be the start of a longer location put together
                // in the view. Without its last slash it is compared as "/notice", while a lone
                // "/" is left as it is.
                if (path.size() > 1 && path.endsWith(u'/'))
                    path.chop(1);
                if (Routes::byPath(path))
                    found << QStringLiteral("%1:%2: %3").arg(file.fileName()).arg(i + 1).arg(literal.captured(0));
            }
        }
    }
    // Guards against a search that finds no files, in which case the check below would pass
    // without having looked at anything.
    EXPECT_GT(files, 20);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

TEST(Router, MalformedLocationsShowTheNotFoundPage) {
    RouterFixture f;
    f.signIn();
    AppRouter &router = f.router();
    for (const QString location : {"/nowhere", "/subscription/subscription-details?id=abc",
                                   "/subscription/user-order-details", "/notice/notice-details?publish-date=x"}) {
        // Going back to the index first puts the frame on the root stack again, so each case shows
        // that the error page replaces it.
        router.go("/index");
        router.go(location);
        // The location keeps what was asked for, while the page shown is the one for unknown
        // locations.
        EXPECT_EQ(router.location(), location);
        EXPECT_EQ(f.pageNames("root"), QStringList{"Not Found"}) << location.toStdString();
        EXPECT_TRUE(f.pageNames("shell").isEmpty());
    }
    router.go("/index");
    EXPECT_EQ(f.pageNames("shell"), QStringList{"Index"});
}

TEST(Router, CurrentIndexFollowsTheRailEntryOfTheLocation) {
    RouterFixture f;
    f.signIn();
    AppRouter &router = f.router();
    // A location below another counts for its parent's entry: the subscription details give 1,
    // with or without the id they require, since the path alone decides. Locations such as
    // "/proxies" and "/online-customer-support" give 0, like the index.
    const QList<std::pair<QString, int>> cases{
        {"/changePassword", 5}, {"/recommend", 6}, {"/subscription/subscription-details", 1},
        {"/subscription/subscription-details?id=3", 1}, {"/notice/notice-details", 2}, {"/proxies", 0},
        {"/online-customer-support", 0}, {"/index/proxies-list", 0}, {"/order", 3}, {"/setting", 4}};
    for (const auto &[location, index] : cases) {
        router.go(location);
        EXPECT_EQ(router.getCurrentIndex(), index) << location.toStdString();
    }
    router.switchTab(2);
    EXPECT_EQ(router.location(), "/notice");
    // A position with no entry is ignored and the location stays.
    router.switchTab(9);
    EXPECT_EQ(router.location(), "/notice");
}

TEST(Router, ChildLocationsLieOnTheirParentAndShowingTheSameLocationBuildsNothing) {
    RouterFixture f;
    f.signIn();
    AppRouter &router = f.router();
    // The spies are attached once the router exists, so its first page is not among what they
    // count.
    QSignalSpy shown(&router, &AppRouter::pageShown);
    QSignalSpy changed(&router, &AppRouter::pagesChanged);
    router.go(SubscriptionDetailsRoute{7});
    EXPECT_EQ(f.pageNames("shell"), (QStringList{"Subscription page", "Subscription Detail page"}));
    EXPECT_EQ(router.pages("shell").last().toMap().value("params").toMap().value("id").toLongLong(), 7);
    // The entry id marks one page instance. Finding the same id later proves that the parent was
    // kept and not built again.
    const int parentId = router.pages("shell").first().toMap().value("entryId").toInt();

    shown.clear();
    changed.clear();
    router.go(SubscriptionDetailsRoute{7});
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(changed.count(), 0);

    router.go("/subscription");  // the parent's page stays as it is
    EXPECT_EQ(router.pages("shell").first().toMap().value("entryId").toInt(), parentId);
    EXPECT_EQ(f.pageNames("shell"), QStringList{"Subscription page"});

    router.go(IndexRoute{});
    shown.clear();
    changed.clear();
    router.go(LoginRoute{});  // redirected to the location shown
    EXPECT_EQ(shown.count(), 0);
    EXPECT_EQ(changed.count(), 0);
}

TEST(Router, PushCompletesWhenItsPageCloses) {
    RouterFixture f;
    f.signIn();
    AppRouter &router = f.router();
    QSignalSpy shown(&router, &AppRouter::pageShown);
    // Starts watching a task and returns its outcome. The callable gives the task away by moving
    // it, so it can run only once, and the outcome is shared so that the test can look at it after
    // the task has ended.
    auto started = [](QCoro::Task<void> task) {
        auto out = std::make_shared<TaskOutcome<void>>();
        collectOutcome<void>([task = std::move(task)]() mutable { return std::move(task); }, out);
        return out;
    };

    auto popped = started(router.push(ProxiesPageRoute{}));
    // The page is open as soon as push() returns; only the task is still waiting for it to close.
    EXPECT_EQ(router.location(), "/index/proxies-list");
    EXPECT_EQ(f.pageNames("shell"), (QStringList{"Index", "Proxies page"}));
    EXPECT_TRUE(router.pages("shell").last().toMap().value("canPop").toBool());
    // Waiting 50 ms without success shows that the task does not complete while its page is open.
    EXPECT_FALSE(waitUntil([&] { return popped->done; }, 50));
    router.pop();
    EXPECT_TRUE(waitUntil([&] { return popped->done; }));
    EXPECT_EQ(router.location(), "/index");

    auto replaced = started(router.push(LoginRoute{}));  // signed in: redirected home, nothing opened
    EXPECT_TRUE(waitUntil([&] { return replaced->done; }));
    auto registerPage = started(router.push(RegisterRoute{}));
    EXPECT_EQ(f.pageNames("root"), (QStringList{QString(), "Register"}));
    // Going elsewhere replaces the stack, which closes the pushed page and so completes its task
    // just as pop() does.
    router.go("/notice");
    EXPECT_TRUE(waitUntil([&] { return registerPage->done; }));

    auto viewGone = started(router.push(NoticeDetailPageRoute{}));
    // Tells the router that a view has closed by itself; the page is found by its entry id, here
    // that of the page in front.
    router.pageClosed(router.pages("shell").last().toMap().value("entryId").toInt());
    EXPECT_TRUE(waitUntil([&] { return viewGone->done; }));

    QStringList names;
    for (const auto &args : shown)
        names << args.first().toString();
    // The list ends with the detail page: uncovering the notice page through pageClosed() adds no
    // name.
    EXPECT_EQ(names, (QStringList{"Proxies page", "Index", "Register", "Notice page", "Notice detail page"}));

    router.pop();
    router.pop();  // the last page stays
    EXPECT_EQ(router.location(), "/notice");
    EXPECT_TRUE(f.logs->messages("AppRouter").contains("nothing to pop"));
}

// A page pushed over a top-level page lies on the root stack above it, also a page of the
// shell (the terms over the sign-up form or the intro); closing it shows the page below.
TEST(Router, PushOverATopLevelPageKeepsItBelow) {
    // The signed-out round starts from the sign-up form, the other from the intro, the two places
    // where the terms are read before the shell may be shown.
    for (const bool signedIn : {false, true}) {
        SCOPED_TRACE(signedIn);
        RouterFixture f;
        if (signedIn)
            f.signIn(false);
        const QString below = signedIn ? IntroRoute::location() : RegisterRoute::location();
        f.router().go(below);
        ASSERT_EQ(f.router().location(), below);
        const QString bottom = f.pageNames("root").value(0);
        f.router().pushPage(UserTermsPageRoute::location());
        EXPECT_EQ(f.router().location(), "/user-terms");
        // The trailing blank is part of the page's name and must be kept in the comparison.
        EXPECT_EQ(f.pageNames("root"), (QStringList{bottom, "UserTerms Page "}));
        // Nothing lies on the shell's own stack, although the terms are one of its pages: the
        // frame is not open below.
        EXPECT_TRUE(f.pageNames("shell").isEmpty());
        f.router().pop();
        EXPECT_EQ(f.router().location(), below);
        EXPECT_EQ(f.pageNames("root"), QStringList{bottom});
    }
}

TEST(Router, PushWaitingWhenTheRouterGoesCompletes) {
    // Held by pointer so that the test can destroy the container, and the router with it, while
    // the push is still waiting.
    auto f = std::make_unique<RouterFixture>();
    f->signIn();
    auto out = std::make_shared<TaskOutcome<void>>();
    // The outcome is shared with the waiting task and outlives the fixture, so it can still be
    // read after the reset.
    collectOutcome<void>([&router = f->router()] { return router.push(ProxiesPageRoute{}); }, out);
    EXPECT_FALSE(out->done);
    f.reset();
    EXPECT_TRUE(waitUntil([&] { return out->done; }));
}

TEST(ThemePreferences, StoredModeReadsByMemberNameAndBadValuesAsSystem) {
    // Only the bare name of a member is accepted. A name with its type in front and a number both
    // fall back to the system mode, as a missing value does.
    const QList<std::pair<std::optional<PrefValue>, AppThemeMode>> cases{
        {std::nullopt, AppThemeMode::system},
        {PrefValue(QString("light")), AppThemeMode::light},
        {PrefValue(QString("dark")), AppThemeMode::dark},
        {PrefValue(QString("black")), AppThemeMode::black},
        {PrefValue(QString("ThemeMode.dark")), AppThemeMode::system},
        {PrefValue(qint64(2)), AppThemeMode::system},
    };
    for (const auto &[stored, mode] : cases) {
        RouterFixture f;
        // Stored before the theme preferences are first asked for, so the value is there when they
        // read it.
        if (stored)
            ASSERT_TRUE(f.container.get<PreferencesStore>().set("theme_mode", *stored));
        EXPECT_EQ(f.container.get<ThemePreferences>().mode(), mode);
        // A warning belongs to a stored value that was turned down; a key that was never set gives
        // the system mode silently.
        EXPECT_EQ(f.logs->count(LogLevel::Warning), mode == AppThemeMode::system && stored ? 1 : 0);
    }
}

TEST(Router, IntroFlagOfTheWrongTypeReadsAsNotCompleted) {
    RouterFixture f;
    // Text where a flag is expected reads as the default, so the user is sent to the intro and a
    // warning is logged.
    ASSERT_TRUE(f.container.get<PreferencesStore>().set("intro_completed", QString("yes")));
    f.auth().login("token");
    EXPECT_EQ(f.router().location(), "/intro");
    EXPECT_GE(f.logs->count(LogLevel::Warning), 1);
}

// The router's one observer: each page shown becomes a navigation breadcrumb of crash reports.
TEST(Router, PagesShownBecomeNavigationBreadcrumbs) {
    RouterFixture f;
    // Registered before anything asks for a reporter, so that the router's observer writes to this
    // one.
    f.container.provide<CrashReporter>([](AppContainer &) { return std::make_unique<RecordingCrashReporter>(); });
    f.container.get<CrashReporter>().start(CrashReporterOptions{});
    // This one line creates the router, which shows the login page, and then moves it to the
    // registration page.
    f.router().go(QStringLiteral("/register"));
    QStringList crumbs;
    // Other parts of the application may leave breadcrumbs as well, so only those about navigation
    // are compared.
    for (const auto &crumb : f.container.get<CrashReporter>().breadcrumbs())
        if (crumb.category == "navigation")
            crumbs << crumb.message;
    // The first page ("Login") is shown while the router is made, before the observer joins.
    EXPECT_EQ(crumbs, (QStringList{"Register"}));
}
