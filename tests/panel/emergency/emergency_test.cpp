#include "panel/domain_notifier_fixture.h"

#include "core/widget/custom_toast.h"
#include "support/dev_panel.h"
#include "support/quick_items.h"
#include "support/refused_writes.h"
#include "support/shown_view.h"

#include <QQuickView>
#include <gtest/gtest.h>

namespace {
// The line as the sign-in screen holds it, under the root view's failure host.
const QByteArray kLineOnly = R"(
import QtQuick
import Varcel
Item { width: 860; height: 540; EmergencyWidget { anchors.bottom: parent.bottom; anchors.horizontalCenter: parent.horizontalCenter } FailureHost {} }
)";

bool lineShown(ShownView &view) { return !itemsNamed(view.view.contentItem(), "emergencyLineButton", true).isEmpty(); }

QQuickItem *shownItem(ShownView &view, const char *name) {
    return itemsNamed(view.view.contentItem(), QString::fromLatin1(name), true).value(0);
}

void tap(ShownView &view, QQuickItem *item) {
    ASSERT_TRUE(item);
    QTest::mouseClick(&view.view, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

bool dialogShown(ShownView &view) { return shownItem(view, "emergencySwitch") != nullptr; }

// Until the dialog has gone (its closing animation needs the window's frames to run).
bool dialogGone(ShownView &view) {
    return waitUntil([&] {
        QTest::qWait(20);
        return !dialogShown(view);
    });
}

// Opens the dialog from the line and answers its switch, once it shows.
QQuickItem *openDialog(ShownView &view) {
    EXPECT_TRUE(dialogGone(view));
    tap(view, shownItem(view, "emergencyLineButton"));
    QQuickItem *routeSwitch = nullptr;
    EXPECT_TRUE(waitUntil([&] { return (routeSwitch = shownItem(view, "emergencySwitch")) != nullptr; }));
    QTest::qWait(300);  // the dialog's entrance is over
    return routeSwitch;
}
}  // namespace

// The line shows only for a build whose "EMERGENCY_ENABLED" is "true" in any case, goes when
// this screen's bootstrap cannot build the route, and shows again with a new holder.
TEST(EmergencyWidget, LineFollowsTheBuildAndTheBootstrap) {
    const std::vector<std::pair<std::optional<QString>, bool>> builds{
        {std::nullopt, false}, {QStringLiteral("yes"), false}, {QStringLiteral("TRUE"), true}};
    for (const auto &[flag, shown] : builds) {
        SCOPED_TRACE(flag.value_or("unset").toStdString());
        DomainNotifierFixture f(flag);
        f.container.get<TranslationsProvider>();  // the texts are in place before the view
        AppContainer::setRoot(&f.container);
        {
            ShownView view(kLineOnly);
            EXPECT_TRUE(waitUntil([&] { return lineShown(view) == shown; }));
            if (!shown) {
                QTest::qWait(100);
                EXPECT_FALSE(lineShown(view));
                continue;
            }
            EXPECT_EQ(shownItem(view, "emergencyLineText")->property("text").toString(), "Trouble logging in? Try");

            // A document without "socks_configs".
            f.server.reply("/doc", {200, served(ojson{{"dynamic_domains", ojson::array({{{"id", "a"}, {"domain", "http://127.0.0.1:7/"}, {"status", 0}}})}})});
            f.startDomainNotifier();
            EXPECT_TRUE(waitUntil([&] { return !lineShown(view); }));
        }
        f.bootstrapLease.release();
        ASSERT_TRUE(waitUntil([&] { return f.emergency()->isAvailable(); }));
        ShownView again(kLineOnly);
        EXPECT_TRUE(waitUntil([&] { return lineShown(again); }));
        AppContainer::setRoot(nullptr);
    }
}

// Through the local panel's SOCKS server with a login: on while disconnected connects through
// the route; a new bootstrap keeps it; off disconnects; on while connected with another
// profile moves the connection to the route once.
TEST(EmergencyWidget, SwitchRoutesTrafficThroughTheSocksServer) {
    DevPanel::Options options;
    options.servers = 1;
    options.serverAuth = DevPanel::ServerAuth::all;
    DevPanel panel(options);
    DomainNotifierFixture f(QStringLiteral("TRUE"));
    f.setEnvironment(panel.bootstrapUrl().toString(), QStringLiteral("TRUE"));
    f.connection();
    ASSERT_TRUE(f.waitFor(ConnectionStatus::Kind::disconnected));
    DomainNotifier *bootstrap = f.startDomainNotifier();
    ASSERT_TRUE(bootstrap->state().hasData());
    EXPECT_EQ(QUrl(f.cache().getBaseUrl()).port(), panel.port());
    ASSERT_TRUE(f.waitForSocksProfile());
    EXPECT_TRUE(f.activeIds().isEmpty());

    auto throughRoute = [&] {
        auto reply = runTask(f.container.get<AppHttpClient>().get(QUrl("http://nowhere.invalid/generate_204")));
        return reply ? reply->statusCode : -1;
    };
    AppContainer::setRoot(&f.container);
    {
        ShownView view(kLineOnly);
        ASSERT_TRUE(waitUntil([&] { return lineShown(view); }));
        QQuickItem *routeSwitch = openDialog(view);
        EXPECT_EQ(routeSwitch->property("checked"), false);
        EXPECT_EQ(shownItem(view, "emergencyDialogText")->property("text").toString(),
                  "If you encounter issues during login or registration,\n it might be because the firewall is blocking "
                  "your access.\n Please enable the emergency route and try again.");
        tap(view, routeSwitch);
        ASSERT_TRUE(f.waitFor(ConnectionStatus::Kind::connected, 10000));
        EXPECT_EQ(f.emergencyPreference(), true);
        EXPECT_EQ(f.activeIds(), QStringList{kSocksProfileId});
        EXPECT_TRUE(dialogGone(view));
        EXPECT_EQ(throughRoute(), 204);

        // A new bootstrap run rewrites the profile and leaves it active and connected.
        const QDateTime stamped = f.row(kSocksProfileId)->lastUpdate;
        f.rerun(bootstrap);
        ASSERT_TRUE(waitUntil([&] { return f.row(kSocksProfileId)->lastUpdate != stamped; }));
        QTest::qWait(300);
        EXPECT_EQ(f.activeIds(), QStringList{kSocksProfileId});
        EXPECT_TRUE(f.connection().isConnected());
        EXPECT_EQ(f.calls("stop"), 0);
        EXPECT_EQ(throughRoute(), 204);

        // Off: the switch showed on; it disconnects and stores false.
        routeSwitch = openDialog(view);
        EXPECT_EQ(routeSwitch->property("checked"), true);
        tap(view, routeSwitch);
        ASSERT_TRUE(f.waitFor(ConnectionStatus::Kind::disconnected));
        EXPECT_EQ(f.emergencyPreference(), false);
        EXPECT_EQ(f.activeIds(), QStringList{kSocksProfileId});

        // On while connected with another profile: one restart, through the route.
        const QString direct = f.addDirectProfile();
        ASSERT_EQ(f.activeIds(), QStringList{direct});
        ASSERT_TRUE(f.connectNow());
        const int starts = f.calls("start");
        routeSwitch = openDialog(view);
        tap(view, routeSwitch);
        ASSERT_TRUE(waitUntil([&] { return f.calls("restart") == 1; }, 10000));
        ASSERT_TRUE(f.waitFor(ConnectionStatus::Kind::connected));
        QTest::qWait(300);
        EXPECT_EQ(f.calls("restart"), 1);
        EXPECT_EQ(f.calls("start"), starts);
        EXPECT_EQ(f.activeIds(), QStringList{kSocksProfileId});
        EXPECT_EQ(throughRoute(), 204);

        // A press outside closes the dialog without a change.
        openDialog(view);
        QTest::mouseClick(&view.view, Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_TRUE(dialogGone(view));
        EXPECT_EQ(f.emergencyPreference(), true);

        // Off while disconnected stores false and stays disconnected.
        f.connection().toggle();
        ASSERT_TRUE(f.waitFor(ConnectionStatus::Kind::disconnected));
        const int startsBefore = f.calls("start");
        tap(view, openDialog(view));
        ASSERT_TRUE(waitUntil([&] { return f.emergencyPreference() == false; }));
        QTest::qWait(300);
        EXPECT_EQ(f.calls("start"), startsBefore);
        EXPECT_FALSE(f.connection().isConnected());
    }
    AppContainer::setRoot(nullptr);
}

// Without the route's profile the switch cannot turn the route on: the preference stays
// false, the line stays, an error toast shows and nothing connects.
TEST(EmergencyWidget, SwitchWithoutTheRouteProfileShowsTheFailure) {
    DomainNotifierFixture f;
    f.connection();
    ASSERT_TRUE(f.waitFor(ConnectionStatus::Kind::disconnected));
    AppContainer::setRoot(&f.container);
    {
        ShownView view(kLineOnly);
        ASSERT_TRUE(waitUntil([&] { return lineShown(view); }));
        QQuickItem *routeSwitch = openDialog(view);
        tap(view, routeSwitch);
        ToastOverlay &toasts = f.container.get<ToastOverlay>();
        ASSERT_TRUE(waitUntil([&] { return toasts.count() == 1; }));
        EXPECT_EQ(toasts.toastAt(0).type, AlertType::error);
        EXPECT_EQ(f.emergencyPreference().value_or(false), false);
        EXPECT_TRUE(waitUntil([&] { return routeSwitch->property("checked") == false; }));
        EXPECT_TRUE(lineShown(view));
        QTest::qWait(300);
        EXPECT_EQ(f.calls("start"), 0);
        EXPECT_FALSE(f.connection().isConnected());
    }
    AppContainer::setRoot(nullptr);
}

// A switch the store refuses to keep: the value goes back to what it was, and the failure
// shows as an error toast through the root view's failure host, with no emergency view loaded.
TEST(EmergencyNotifier, RefusedWritesPutTheValueBack) {
    DomainNotifierFixture f;
    ToastOverlay &toasts = f.container.get<ToastOverlay>();
    f.container.get<TranslationsProvider>();
    AppContainer::setRoot(&f.container);
    ShownView host(R"(
import QtQuick
import Varcel
Item { width: 400; height: 300; FailureHost {} }
)");
    EXPECT_TRUE(itemsNamed(host.view.contentItem(), "emergencyWidget", false).isEmpty());
    EmergencyRoute &route = f.container.get<EmergencyRoute>();
    for (const bool stored : {false, true}) {
        SCOPED_TRACE(stored);
        ASSERT_TRUE(f.container.get<JsonPreferences>().putBool(EmergencyNotifier::kPreferenceKey, stored));
        ASSERT_EQ(route.enabled(), stored);
        QSignalSpy failed(&route, &EmergencyRoute::failed);
        const int shown = toasts.count();
        bool changed = true;
        {
            RefusedWrites refused;
            if (stored)
                changed = runTask(route.disable());
            else
                changed = runTask(route.enable());
        }
        EXPECT_FALSE(changed);
        EXPECT_TRUE(route.state().hasData());
        EXPECT_EQ(route.enabled(), stored);
        EXPECT_EQ(f.emergencyPreference(), stored);
        ASSERT_EQ(failed.count(), 1);
        const QString type = failed.at(0).at(0).toString();
        const QString message = failed.at(0).at(1).toString();
        ASSERT_TRUE(waitUntil([&] { return toasts.count() == shown + 1; }));
        EXPECT_EQ(toasts.toastAt(toasts.count() - 1),
                  CustomToast::error(message.isEmpty() ? type : type + QLatin1Char('\n') + message));
    }
    AppContainer::setRoot(nullptr);
}
