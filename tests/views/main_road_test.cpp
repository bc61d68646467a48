#include "core/localization/translations_provider.h"
#include "features/panel/auth/auth_state_provider.h"
#include "features/connection/connection_fixture.h"
#include "features/window/window_notifier.h"
#include "peers.h"
#include "platform/platform.h"
#include "support/fake_window_frame.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QUrlQuery>
#include "support/quick_items.h"

#include <gtest/gtest.h>

extern void qml_register_types_Varcel();

// The main road in the root view with the app's container: a subscription added through the
// start page's field as a deep link, share links from the clipboard, the profile switched,
// connected, a download through the mixed port raising the traffic, a member picked and
// tested on the proxies screen. Both profiles lead through a local SOCKS5 server.
TEST(MainRoad, AddSwitchConnectWatchTrafficAndPickAServer) {
    qml_register_types_Varcel();
    // Outlives the fixture, which stops the core and with it the tunnels through the server.
    peers::Socks5Server socks;
    ConnectionFixture f;
    registerProviders(f.container);
    FakeWindowFrame frame;
    Platform::setWindowFrame(&frame);
    AppContainer::setRoot(&f.container);
    f.container.get<WindowNotifier>().build();
    // Signed in: the window opens on the home screen.
    f.container.get<AuthStateProvider>().login(QStringLiteral("token"));
    ASSERT_TRUE(f.container.get<Preferences>().introCompleted().update(true));

    const QString viaSocks = QStringLiteral("socks5://127.0.0.1:%1#").arg(socks.port());
    f.server.reply("/sub", {200, (viaSocks + "Tokyo\n" + viaSocks + "Osaka\n").toUtf8(), {{"profile-title", "Plan"}}});
    f.server.reply("/hello", {200, QByteArray(64 * 1024, 'x')});
    QUrlQuery query;
    query.addQueryItem("url", f.subscription("/sub"));
    const QString deepLink = "varcel://install-sub?" + query.toString(QUrl::FullyEncoded);
    {
        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        f.container.get<TranslationsProvider>().attachEngine(view.engine());
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Varcel/qml/Main.qml")));
        ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
        view.resize(860, 1000);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QQuickItem *root = view.contentItem();
        auto one = [&](const char *name) { return itemsNamed(root, name, true).value(0); };
        auto click = [&](QQuickItem *item) {
            ASSERT_TRUE(item);
            QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        };
        ASSERT_TRUE(waitUntil([&] { return one("profileInput") != nullptr; }));

        one("profileInput")->setProperty("text", deepLink);
        click(one("addProfileButton"));
        ASSERT_TRUE(waitUntil([&] { return itemsNamed(root, "profileTile", true).size() == 1; }));
        QGuiApplication::clipboard()->setText(viaSocks + "Shared\n");
        click(one("addFromClipboardButton"));
        ASSERT_TRUE(waitUntil([&] { return itemsNamed(root, "profileTile", true).size() == 2; }));
        for (QQuickItem *tile : itemsNamed(root, "profileTile", true))
            if (tile->property("profileId").toString() == kAutoProfileId)
                click(tile);
        ASSERT_TRUE(waitUntil([&] { return f.activeIds() == QStringList{kAutoProfileId}; }));

        click(one("connectButton"));
        ASSERT_TRUE(f.waitFor(ConnectionStatus::Kind::connected, 10000));
        const QString before = one("totalDownlink")->property("text").toString();
        auto reply = runTask(f.container.get<AppHttpClient>().get(f.server.url("/hello")));
        ASSERT_TRUE(reply) << reply.error().toString().toStdString();
        EXPECT_GE(socks.connects.load(), 1);
        ASSERT_TRUE(waitUntil([&] { return one("totalDownlink")->property("text").toString() != before; }, 5000))
            << before.toStdString();

        click(one("proxiesButton"));
        ASSERT_TRUE(waitUntil([&] { return itemsNamed(root, "proxyTile", true).size() >= 2; }, 5000));
        QQuickItem *osaka = nullptr;
        for (QQuickItem *tile : itemsNamed(root, "proxyTile", true))
            if (tile->findChild<QQuickItem *>("proxyName")->property("text").toString() == "Osaka")
                osaka = tile;
        ASSERT_TRUE(osaka);
        QTest::qWait(400);  // the page is in place
        click(osaka);
        ASSERT_TRUE(waitUntil([&] { return !f.core.trace("selectOutbound").empty(); }));
        EXPECT_EQ(f.core.trace("selectOutbound").back()["args"][1], "Osaka");
        click(one("testDelayButton"));
        ASSERT_TRUE(waitUntil([&] { return !f.core.trace("urlTest").empty(); }));

        const QString shot = QStringLiteral(VARCEL_BINARY_DIR "/Testing/main-road-proxies.png");
        view.grabWindow().save(shot);
    }
    AppContainer::setRoot(nullptr);
    Platform::setWindowFrame(nullptr);
}
