// "Choose Network" and the home screen's selected-outbound button, offscreen over the
// development core: the button's label, the page it opens through the router, the grid's
// columns, the sort menu, the latency test through a local SOCKS5 server, and a selection
// that closes the page (and whose late failure touches nothing).

#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/widget/custom_toast.h"
#include "engine/connection/connection_fixture.h"
#include "core/session/auth_state_provider.h"
#include "engine/proxy/proxies_overview_notifier.h"
#include "engine/proxy/proxies_sort_notifier.h"
#include "engine/proxy/proxy_repository.h"
#include "shell/window/window_notifier.h"
#include "peers.h"
#include "core/platform/platform.h"
#include "providers.h"
#include "support/fake_window_frame.h"
#include "support/recording_system_tray.h"
#include "support/quick_items.h"

#include <QCoroTimer>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

#include "qml_modules.h"

using namespace std::chrono_literals;

namespace {

// The app's container over the development core, signed in with the intro done, as the
// root view and the router need it.
struct ProxiesViewFixture : FakeWindowFrameOwner, ConnectionFixture {
    ProxiesViewFixture() {
        static bool registered = false;
        if (!registered) {
            registerQmlModules();
            registered = true;
        }
        registerProviders(container);
        container.provide<SystemTray>([](AppContainer &) { return std::make_unique<RecordingSystemTray>(); });
        Platform::setWindowFrame(&frame);
        AppContainer::setRoot(&container);
        container.get<WindowNotifier>().build();
        container.get<AuthStateProvider>().login(QStringLiteral("token"));
        EXPECT_TRUE(container.get<Preferences>().introCompleted().update(true));
    }
    ~ProxiesViewFixture() {
        views.clear();
        AppContainer::setRoot(nullptr);
        Platform::setWindowFrame(nullptr);
    }

    QQuickView *show(const QString &source, QSize size) {
        auto view = std::make_unique<QQuickView>();
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view->setSource(QUrl(source));
        EXPECT_EQ(view->status(), QQuickView::Ready) << view->errors().value(0).toString().toStdString();
        view->resize(size);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        views.push_back(std::move(view));
        return views.back().get();
    }
    QQuickView *showRoot() { return show(QStringLiteral("qrc:/qt/qml/Varcel/qml/Main.qml"), {860, 600}); }

    static QQuickItem *one(QQuickView *view, const char *name) { return itemsNamed(view->contentItem(), name, true).value(0); }
    // On the shell's top page only (the page below may still show while one slides in).
    static QQuickItem *onPage(QQuickView *root, const char *name) {
        QQuickItem *page = shellTop(root);
        return page ? itemsNamed(page, name, true).value(0) : nullptr;
    }
    static void click(QQuickView *view, QQuickItem *item, QPointF at = {-1, -1}) {
        ASSERT_TRUE(item);
        if (at.x() < 0)
            at = QPointF(item->width() / 2, item->height() / 2);
        QTest::mouseClick(view, Qt::LeftButton, {}, item->mapToScene(at).toPoint());
    }
    // The page on top of the shell's navigator.
    static QQuickItem *shellTop(QQuickView *root) {
        QQuickItem *stack = itemsNamed(root->contentItem(), "shellNavigator").value(0);
        auto *routed = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        return routed ? routed->property("page").value<QQuickItem *>() : nullptr;
    }
    static QString shellTopName(QQuickView *root) {
        QQuickItem *page = shellTop(root);
        return page ? page->objectName() : QString();
    }
    static QQuickItem *tileNamed(QQuickView *view, const QString &name) {
        QQuickItem *page = shellTop(view);
        for (QQuickItem *tile : itemsNamed(page ? page : view->contentItem(), "proxyTile", true))
            if (tile->findChild<QQuickItem *>("proxyName")->property("text").toString() == name)
                return tile;
        return nullptr;
    }
    AppRouter &router() { return container.get<AppRouter>(); }

    std::vector<std::unique_ptr<QQuickView>> views;
};

// Group messages sent by the test; the selection answered as told, after a while.
class ScriptedProxyRepository : public ProxyRepository {
public:
    using Groups = QList<ProxyGroupEntity>;
    EventStream<Result<Groups, ProxyFailure>> watchProxies() override { return groups; }
    EventStream<Result<Groups, ProxyFailure>> watchActiveProxies() override { return active; }
    QCoro::Task<Result<void, ProxyFailure>> urlTest(QString) override { co_return Result<void, ProxyFailure>(); }
    QCoro::Task<Result<void, ProxyFailure>> selectProxy(QString, QString outboundTag) override {
        selections << outboundTag;
        co_await QCoro::sleepFor(selectDelay);
        co_return answer;
    }
    EventStream<Result<Groups, ProxyFailure>> groups, active;
    QStringList selections;
    std::chrono::milliseconds selectDelay{0};
    Result<void, ProxyFailure> answer;
};

}  // namespace

// Disconnected: "Not Connected", and the page it opens shows the short error without the
// test button. Connected over two local SOCKS5 servers: the selected member's name; the
// columns at 267, 268, 600 and 804; "By Delay" stored and checked next time; the test
// button measures the group; a tap selects once in the core (a second quick one is
// ignored), closes the page and the button names the new member.
TEST(ProxiesPage, ShowsSortsTestsAndSelectsThroughTheCore) {
    // The SOCKS5 servers answer every destination from a local HTTP server: nothing leaves
    // the machine. They outlive the fixture, which stops the core.
    peers::HttpServer answerer;
    peers::Socks5Server tokyo({}, {}, 0, answerer.port()), osaka({}, {}, 0, answerer.port());
    ProxiesViewFixture f;
    // A name no resolver knows: the servers answer it from the local HTTP server.
    ASSERT_TRUE(f.options().connectionTestUrl.update(QStringLiteral("http://probe.varcel.test/generate_204")));
    f.addActive(QStringLiteral("socks5://127.0.0.1:%1#Tokyo\nsocks5://127.0.0.1:%2#Osaka\n").arg(tokyo.port()).arg(osaka.port()),
                QStringLiteral("Plan"));

    QQuickView *root = f.showRoot();
    QQuickView *button = f.show(Routes::viewUrl(u"engine/proxy/ProxiesSelected.qml"), {410, 38});
    QQuickItem *selected = button->rootObject();
    EXPECT_EQ(selected->implicitWidth(), 410);
    EXPECT_EQ(selected->implicitHeight(), 38);
    auto label = [&] { return selected->property("label").toString(); };
    ASSERT_TRUE(waitUntil([&] { return label() == "Not Connected"; }));
    EXPECT_EQ(f.one(button, "selectedProxyName")->property("text").toString(), "Not Connected");

    f.click(button, selected);
    EXPECT_EQ(f.router().location(), "/index/proxies-list");
    ASSERT_TRUE(waitUntil([&] { return ProxiesViewFixture::shellTopName(root) == "proxiesPage"; }));
    ASSERT_TRUE(waitUntil([&] { return f.onPage(root, "errorText") != nullptr; }));
    EXPECT_EQ(f.onPage(root, "errorText")->property("text").toString(), "Service is Not Running");
    EXPECT_EQ(f.onPage(root, "testDelayButton"), nullptr);
    EXPECT_EQ(f.onPage(root, "appBarTitle")->property("text").toString(), "Choose Network");
    ASSERT_TRUE(pagesInPlace(root));
    f.click(root, f.onPage(root, "backButton"));
    EXPECT_EQ(f.router().location(), "/index");

    ASSERT_TRUE(f.connectNow());
    // The group the core makes of the links selects its "auto" member first.
    ASSERT_TRUE(waitUntil([&] { return label() == "auto"; }, 5000)) << label().toStdString();

    // The grid's columns, on a page of its own.
    {
        QQuickView *page = f.show(Routes::viewUrl(u"engine/proxy/ProxiesPage.qml"), {600, 400});
        ASSERT_TRUE(waitUntil([&] { return f.one(page, "proxyGrid") != nullptr; }));
        QQuickItem *grid = f.one(page, "proxyGrid");
        for (auto [width, columns] : {std::pair{267, 1}, std::pair{268, 1}, std::pair{600, 2}, std::pair{804, 3}}) {
            page->resize(width, 400);
            EXPECT_TRUE(waitUntil([&] { return grid->property("columns").toInt() == columns; })) << width;
        }
        f.views.pop_back();
    }

    ASSERT_TRUE(f.container.get<ProxiesSortNotifier>().update(ProxiesSort::name));
    f.click(button, selected);
    ASSERT_TRUE(waitUntil([&] { return ProxiesViewFixture::shellTopName(root) == "proxiesPage"; }));
    ASSERT_TRUE(waitUntil([&] { return itemsNamed(ProxiesViewFixture::shellTop(root), "proxyTile", true).size() == 3; }));
    ASSERT_TRUE(pagesInPlace(root));
    f.click(root, f.onPage(root, "sortButton"));
    ASSERT_TRUE(waitUntil([&] { return f.one(root, "sort_delay") != nullptr; }));
    EXPECT_TRUE(f.one(root, "sort_name")->property("checked").toBool());
    f.click(root, f.one(root, "sort_delay"));
    EXPECT_EQ(std::get<QString>(*f.container.get<PreferencesStore>().get("proxies_sort_mode")), "delay");

    const size_t tests = f.core.trace("urlTest").size();
    QTest::qWait(300);  // the menu has closed
    f.click(root, f.onPage(root, "testDelayButton"));
    ASSERT_TRUE(waitUntil([&] { return f.core.trace("urlTest").size() == tests + 1; }));
    EXPECT_EQ(f.core.trace("urlTest").back()["args"][0], f.container.peek<ProxiesOverviewNotifier>()
                                                             ->property("members")
                                                             .value<ProxyMemberModel *>()
                                                             ->groupTag()
                                                             .toStdString());
    auto measured = [&](const char *name) {
        QQuickItem *tile = ProxiesViewFixture::tileNamed(root, QString::fromLatin1(name));
        auto *delay = tile ? tile->findChild<QQuickItem *>("proxyDelay") : nullptr;
        return delay && delay->isVisible() && delay->property("text").toString().toInt() > 0;
    };
    EXPECT_TRUE(waitUntil([&] { return measured("Tokyo") && measured("Osaka"); }, 10000));
    EXPECT_GE(answerer.requests.load(), 2);

    f.click(root, f.onPage(root, "backButton"));
    ASSERT_TRUE(waitUntil([&] { return ProxiesViewFixture::shellTopName(root) != "proxiesPage"; }));
    f.click(button, selected);
    ASSERT_TRUE(waitUntil([&] { return ProxiesViewFixture::shellTopName(root) == "proxiesPage"; }));
    ASSERT_TRUE(pagesInPlace(root));
    f.click(root, f.onPage(root, "sortButton"));
    ASSERT_TRUE(waitUntil([&] { return f.one(root, "sort_delay") != nullptr; }));
    EXPECT_TRUE(f.one(root, "sort_delay")->property("checked").toBool());
    QTest::keyClick(root, Qt::Key_Escape);
    QTest::qWait(300);

    const size_t selections = f.core.trace("selectOutbound").size();
    QQuickItem *target = ProxiesViewFixture::tileNamed(root, QStringLiteral("Osaka"));
    ASSERT_TRUE(target);
    f.click(root, target, {20, 20});
    f.click(root, target, {20, 20});
    EXPECT_EQ(f.router().location(), "/index");
    ASSERT_TRUE(waitUntil([&] { return ProxiesViewFixture::shellTopName(root) != "proxiesPage"; }));
    ASSERT_TRUE(waitUntil([&] { return label() == "Osaka"; }, 5000)) << label().toStdString();
    QTest::qWait(300);
    ASSERT_EQ(f.core.trace("selectOutbound").size(), selections + 1);
    EXPECT_EQ(f.core.trace("selectOutbound").back()["args"][1], "Osaka");
    EXPECT_EQ(f.container.get<ToastOverlay>().count(), 0);
}

// A selection the core refuses: while the page is still closing the short error shows as a
// toast; once the page is gone, the failure shows nothing and touches nothing.
TEST(ProxiesPage, ARefusedSelectionToastsOnlyWhileThePageIsThere) {
    ProxiesViewFixture f;
    ScriptedProxyRepository *scripted = nullptr;
    f.container.provide<ProxyRepository>([&](AppContainer &) {
        auto made = std::make_unique<ScriptedProxyRepository>();
        scripted = made.get();
        return made;
    });
    f.addDirectProfile();
    QQuickView *root = f.showRoot();
    ASSERT_TRUE(f.connectNow());
    QPointer<QQuickItem> page;  // the page a pick is made on
    auto pick = [&](std::chrono::milliseconds delay) {
        f.router().pushPage(QStringLiteral("/index/proxies-list"));
        ASSERT_TRUE(waitUntil([&] { return ProxiesViewFixture::shellTopName(root) == "proxiesPage"; }));
        ASSERT_TRUE(waitUntil([&] { return scripted && scripted->groups.listenerCount() == 1; }));
        scripted->groups.add(ScriptedProxyRepository::Groups{
            {"select", ProxyType::selector, "A", {{"A", ProxyType::socks, 0, std::nullopt}, {"B", ProxyType::socks, 0, std::nullopt}}}});
        ASSERT_TRUE(waitUntil([&] { return ProxiesViewFixture::tileNamed(root, "B") != nullptr; }));
        QTest::qWait(500);
        scripted->selectDelay = delay;
        scripted->answer = failure(ProxyFailure::unexpected(QStringLiteral("refused by the core")));
        page = ProxiesViewFixture::shellTop(root);
        f.click(root, ProxiesViewFixture::tileNamed(root, "B"), {20, 20});
    };

    pick(0ms);
    ASSERT_TRUE(waitUntil([&] { return f.container.get<ToastOverlay>().count() == 1; }));
    EXPECT_EQ(f.container.get<ToastOverlay>().toastAt(0), CustomToast::error("Unexpected Error"));
    ASSERT_TRUE(waitUntil([&] { return ProxiesViewFixture::shellTopName(root) != "proxiesPage"; }));
    f.container.get<ToastOverlay>().close(1);

    pick(1500ms);
    ASSERT_TRUE(waitUntil([&] { return page.isNull(); }));
    const int failures = int(f.logs->messages("ProxiesOverviewNotifier").count("error selecting outbound"));
    ASSERT_TRUE(waitUntil([&] { return f.logs->messages("ProxiesOverviewNotifier").count("error selecting outbound") > failures; }, 3000));
    QTest::qWait(100);
    EXPECT_EQ(f.container.get<ToastOverlay>().count(), 0);
    EXPECT_EQ(scripted->selections, (QStringList{"B", "B"}));
}
