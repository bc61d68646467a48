#include "core/env/app_config.h"
#include "core/localization/translations_provider.h"
#include "core/utils/byte_formatter.h"
#include "engine/connection/connection_fixture.h"
#include "engine/connection/options_reconnector.h"
#include "core/preferences/preferences_entry.h"
#include "shell/home/connection_button_state.h"
#include "panel/emergency/emergency_notifier.h"
#include "panel/emergency/emergency_route.h"
#include "engine/stats/stats_notifier.h"
#include "providers.h"
#include "support/quick_items.h"
#include "support/log_capture.h"
#include "support/recording_haptics.h"
#include "support/shown_view.h"

#include <QQmlContext>
#include <QQmlProperty>
#include <QTest>
#include <iostream>
#include <gtest/gtest.h>

namespace {
using nlohmann::json;

json status(const char *text, int delayMs = 0) {
    json post = {{"to", "status"}, {"text", std::string("{\"status\":\"") + text + "\"}"}};
    if (delayMs > 0)
        post["delay-ms"] = delayMs;
    return post;
}

// The active group as the core's active-groups client sends it, its member measured `delay`.
json activeGroup(qint64 delay, int delayMs) {
    const json groups = json::array({{{"tag", "select"}, {"type", "selector"}, {"selected", "direct-out"},
                                      {"items", json::array({{{"tag", "direct-out"}, {"type", "direct"},
                                                              {"url-test-delay", delay}}})}}});
    return {{"to", "arg"}, {"text", groups.dump()}, {"delay-ms", delayMs}};
}

// What the connect button shows.
struct ShownRow {
    bool enabled;
    QString name;
    QString animation;
    double animationWidth;
    bool operator==(const ShownRow &) const = default;
};
std::ostream &operator<<(std::ostream &out, const ShownRow &row) {
    return out << "{" << row.enabled << ", \"" << row.name.toStdString() << "\", " << row.animation.toStdString() << ", "
               << row.animationWidth << "}";
}

QString accessibleName(QQuickItem *item) {
    return QQmlProperty(item, QStringLiteral("Accessible.name"), qmlContext(item)).read().toString();
}

const QString kStop = QStringLiteral("qrc:/assets/images/conn/pb_stop.json");
const QString kStarting = QStringLiteral("qrc:/assets/images/conn/pd_starting.json");
const QString kRunning = QStringLiteral("qrc:/assets/images/conn/pd_running.json");

// The home screen's own parts over the development core, with the app's holders.
struct HomeComponentsTest : ::testing::Test, ConnectionFixture {
    ScopedLogCapture logs;
    HomeComponentsTest() {
        AppConfig::resetForTesting();
        AppConfig::loadEnvironmentVariables();
        registerProviders(container);
        container.get<TranslationsProvider>();
        AppContainer::setRoot(&container);
    }
    ~HomeComponentsTest() override {
        // A failure carries the app's log of the run, which tells a dropped tap from a failed start.
        if (::testing::Test::HasFailure())
            for (const LogRecord &r : logs.capture->records)
                std::cerr << "log " << r.loggerName.toStdString() << ": " << r.message.toStdString()
                          << (r.error ? " " + r.error->toStdString() : std::string()) << '\n';
        shown.reset();
        AppContainer::setRoot(nullptr);
        AppConfig::resetForTesting();
    }

    void show(const QByteArray &body, QSize size = {860, 540}) {
        shown = std::make_unique<ShownView>("import QtQuick\nimport QtQuick.Controls\nimport Varcel\n" + body);
        container.get<TranslationsProvider>().attachEngine(shown->view.engine());
        shown->view.setResizeMode(QQuickView::SizeRootObjectToView);
        shown->view.resize(size);
    }
    QQuickItem *item(const char *name) { return qobject_cast<QQuickItem *>(shown->find(name)); }
    QQuickItem *visible(const char *name) { return itemsNamed(shown->view.contentItem(), name, true).value(0); }
    void tap(QQuickItem *target) {
        ASSERT_TRUE(target);
        QTest::mouseClick(&shown->view, Qt::LeftButton, {},
                          target->mapToScene(QPointF(target->width() / 2, target->height() / 2)).toPoint());
    }
    ShownRow buttonRow() {
        QQuickItem *button = item("connectionButton");
        QQuickItem *animation = item("connectionAnimation");
        return {button->isEnabled(), accessibleName(button), animation->property("source").toUrl().toString(),
                item("connectionAnimationBox")->width()};
    }
    bool shows(const ShownRow &row, int ms = 5000) {
        const bool seen = waitUntil([&] { return buttonRow() == row; }, ms);
        if (!seen)
            ADD_FAILURE() << "shown " << buttonRow() << ", expected " << row;
        return seen;
    }
    // The three figures as "value|caption".
    QStringList figures() {
        QStringList texts;
        QQuickItem *flowStats = item("flowStats");
        if (!flowStats)
            return {"no traffic card"};
        for (QQuickItem *card : itemsNamed(flowStats, "figureCard"))
            texts << card->findChild<QQuickItem *>("figureValue")->property("text").toString() + "|" +
                         card->findChild<QQuickItem *>("figureCaption")->property("text").toString();
        return texts;
    }
    int restarts() const { return calls("restart"); }

    std::unique_ptr<ShownView> shown;
};

const QByteArray kButton = R"(
    Item {
        ConnectionButton { anchors.centerIn: parent }
    })";
}  // namespace

// Every row of the button as the core drives the status: enabled, accessible name and
// animation, the disabled state's shrinking, both kinds of failure in the alert, and a tap
// out of the error state connecting.
TEST_F(HomeComponentsTest, ButtonFollowsEveryStatusOfTheCore) {
    addDirectProfile();
    core.script({
        {{"call", "start"}, {"times", 1}, {"answer", ""}, {"post", {status("Starting"), status("Started", 900)}}},
        {{"call", "stop"}, {"times", 1}, {"answer", ""}, {"post", {status("Stopping"), status("Stopped", 900)}}},
        {{"call", "start"}, {"times", 1}, {"answer", "address already in use"}},
        {{"call", "start"},
         {"times", 1},
         {"answer", ""},
         {"post",
          {status("Starting"),
           {{"to", "status"},
            {"text", R"({"status":"Stopped","alert":"StartService","message":"mixed port 2020 is taken"})"},
            {"delay-ms", 100}}}}},
    });
    show(kButton);
    QQuickItem *button = item("connectionButton");
    ASSERT_TRUE(button);
    ASSERT_TRUE(shows({true, "Tap To Connect", kStop, 250}));
    EXPECT_EQ(button->scale(), 1.0);

    tap(button);
    ASSERT_TRUE(shows({false, "Connecting", kStarting, 250}));
    EXPECT_TRUE(waitUntil([&] { return button->scale() == 0.68; }, 800)) << button->scale();
    // No blur layer under the software scene graph: on screen it would leave the face blank.
    EXPECT_FALSE(QQmlProperty(item("connectionFace"), QStringLiteral("layer.enabled")).read().toBool());
    ASSERT_TRUE(shows({true, "Connected", kRunning, 250}));
    EXPECT_TRUE(waitUntil([&] { return button->scale() == 1.0; }, 800));

    tap(button);
    ASSERT_TRUE(shows({false, "Disconnecting", kStop, 250}));
    tap(button);  // disabled: nothing
    ASSERT_TRUE(shows({true, "Tap To Connect", kStop, 250}));
    EXPECT_EQ(calls("stop"), 1);

    // A refused start: the error row and the alert with the core's text.
    tap(button);
    ASSERT_TRUE(shows({true, "", kStop, 200}));
    QQuickItem *message = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (message = visible("dialogMessage")) != nullptr; }));
    EXPECT_EQ(message->property("text").toString(), "address already in use");
    QMetaObject::invokeMethod(shown->find("connectionAlert"), "close");
    ASSERT_TRUE(waitUntil([&] { return visible("dialogMessage") == nullptr; }));

    // Out of the error state a tap connects; a stop the core reports with a reason comes back
    // as "Tap To Connect" and the alert.
    tap(button);
    ASSERT_TRUE(waitUntil([&] { return (message = visible("dialogMessage")) != nullptr; }));
    EXPECT_TRUE(message->property("text").toString().contains("mixed port 2020 is taken"))
        << message->property("text").toString().toStdString();
    EXPECT_EQ(buttonRow(), (ShownRow{true, "Tap To Connect", kStop, 250}));
    QMetaObject::invokeMethod(shown->find("connectionAlert"), "close");
    ASSERT_TRUE(waitUntil([&] { return visible("dialogMessage") == nullptr; }));

    tap(button);
    ASSERT_TRUE(shows({true, "Connected", kRunning, 250}));
    EXPECT_EQ(calls("start"), 4);

    // The core never leaves the status loading; the row for it still holds.
    const ConnectionButtonRow loading = ConnectionButtonRow::of(AsyncState::loading(), std::nullopt, std::nullopt,
                                                                container.get<TranslationsProvider>().translations());
    EXPECT_EQ(loading, (ConnectionButtonRow{false, "", ":/assets/images/conn/pb_stop.json", 200,
                                            ConnectionButtonRow::Action::none}));
}

// The connection's haptic feedback: a light tap for connecting, a heavy one when connected, a
// medium one for disconnecting.
TEST_F(HomeComponentsTest, ConnectingAndDisconnectingGiveHapticFeedback) {
    QList<HapticFeedback::Impact> haptics;
    container.provide<HapticFeedback>([&](AppContainer &) { return std::make_unique<RecordingHaptics>(&haptics); });
    addDirectProfile();
    show(kButton);
    QQuickItem *button = item("connectionButton");
    ASSERT_TRUE(shows({true, "Tap To Connect", kStop, 250}));
    EXPECT_TRUE(haptics.isEmpty());
    using Impact = HapticFeedback::Impact;
    tap(button);
    ASSERT_TRUE(shows({true, "Connected", kRunning, 250}));
    EXPECT_TRUE(waitUntil([&] { return haptics == QList<Impact>{Impact::Light, Impact::Heavy}; })) << haptics.size();
    tap(button);
    ASSERT_TRUE(shows({true, "Tap To Connect", kStop, 250}));
    EXPECT_EQ(haptics, (QList<Impact>{Impact::Light, Impact::Heavy, Impact::Medium}));
}

// Connected, a changed option set turns the button into "Reconnect"; a tap restarts the core
// with the active profile. With an experimental option on the notice comes first: confirming
// reconnects, cancelling disconnects; with the notice switched off a tap reconnects at once.
TEST_F(HomeComponentsTest, ReconnectAfterAnOptionChangeWhileConnected) {
    addDirectProfile();
    show(R"(
        Column {
            ModeSelection { objectName: "modes" }
            ConnectionButton {}
        })");
    QQuickItem *button = item("connectionButton");
    ASSERT_TRUE(button);
    tap(button);
    ASSERT_TRUE(shows({true, "Connected", kRunning, 250}));

    tap(item("modeSmart"));
    ASSERT_TRUE(shows({true, "Reconnect", kStop, 250}));
    EXPECT_EQ(restarts(), 0);  // no guard here: only the button reconnects
    tap(button);
    ASSERT_TRUE(waitUntil([&] { return restarts() == 1; }));
    ASSERT_TRUE(shows({true, "Connected", kRunning, 250}));
    EXPECT_EQ(core.trace("restart").back()["args"][0], paths().file(all().first().id()).toStdString());
    EXPECT_TRUE(logs->messages().contains(QStringLiteral("options changed, reconnecting")));
    EXPECT_FALSE(logs->messages().contains(QStringLiteral("active profile changed, reconnecting")));

    // An experimental option: the notice before reconnecting.
    ASSERT_TRUE(options().bypassLan.update(true));
    ASSERT_TRUE(shows({true, "Reconnect", kStop, 250}));
    tap(button);
    QQuickItem *confirm = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (confirm = visible("noticeConnectButton")) != nullptr; }));
    EXPECT_EQ(restarts(), 1);
    tap(confirm);
    ASSERT_TRUE(waitUntil([&] { return restarts() == 2; }));
    ASSERT_TRUE(shows({true, "Connected", kRunning, 250}));

    tap(item("modeGlobal"));
    ASSERT_TRUE(shows({true, "Reconnect", kStop, 250}));
    tap(button);
    QQuickItem *cancel = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (cancel = visible("noticeCancelButton")) != nullptr; }));
    tap(cancel);
    ASSERT_TRUE(shows({true, "Tap To Connect", kStop, 250}));
    EXPECT_EQ(restarts(), 2);
    EXPECT_EQ(calls("stop"), 1);

    // Connecting asks too; with the notice switched off nothing asks.
    tap(button);
    ASSERT_TRUE(waitUntil([&] { return (confirm = visible("noticeConnectButton")) != nullptr; }));
    tap(confirm);
    ASSERT_TRUE(shows({true, "Connected", kRunning, 250}));
    HolderLease noticeOff = container.lease("disable_experimental_feature_notice");
    ASSERT_TRUE(noticeOff.as<PreferenceHolder>()->updateFromVariant(true));
    tap(item("modeSmart"));
    ASSERT_TRUE(shows({true, "Reconnect", kStop, 250}));
    tap(button);
    ASSERT_TRUE(waitUntil([&] { return restarts() == 3; }));
    EXPECT_EQ(visible("noticeConnectButton"), nullptr);
    ASSERT_TRUE(shows({true, "Connected", kRunning, 250}));
}

// Connected with the emergency route on, a tap switches the route off and disconnects.
TEST_F(HomeComponentsTest, DisconnectSwitchesTheEmergencyRouteOff) {
    addDirectProfile();
    PreferencesEntry<bool> route(&container.get<PreferencesStore>(), EmergencyNotifier::kPreferenceKey, false);
    show(kButton);
    QQuickItem *button = item("connectionButton");
    ASSERT_TRUE(button);
    tap(button);
    ASSERT_TRUE(shows({true, "Connected", kRunning, 250}));
    ASSERT_TRUE(route.write(true));

    tap(button);
    ASSERT_TRUE(shows({true, "Tap To Connect", kStop, 250}));
    EXPECT_TRUE(waitUntil([&] { return !route.read(); }));
    EXPECT_EQ(calls("stop"), 1);
    // The switch-off goes on after the stored mark changed; let it settle.
    auto &emergency = container.get<EmergencyRoute>();
    auto &connection = container.get<ConnectionNotifier>();
    EXPECT_TRUE(waitUntil([&] { return !emergency.state().isLoading() && !connection.state().isLoading() && !connection.isSwitching(); }));

    // With the route off a tap only connects and disconnects.
    tap(button);
    ASSERT_TRUE(shows({true, "Connected", kRunning, 250}));
    tap(button);
    ASSERT_TRUE(shows({true, "Tap To Connect", kStop, 250}));
    EXPECT_FALSE(route.read());
    EXPECT_EQ(calls("stop"), 2);

    // A route that cannot be read keeps nobody connected.
    AppConfig::resetForTesting();
    tap(button);
    ASSERT_TRUE(shows({true, "Connected", kRunning, 250}));
    tap(button);
    ASSERT_TRUE(shows({true, "Tap To Connect", kStop, 250}));
    EXPECT_EQ(calls("stop"), 3);
}

// "Smart" and "Global" store the region, also the current one again; while connected the
// connection's option guard restarts the core once for a change and not for the same choice.
TEST_F(HomeComponentsTest, ModeSelectionStoresTheRegionAndTheGuardReconnectsOnce) {
    addDirectProfile();
    container.get<OptionsReconnector>().start();
    show(R"(
        Column {
            ModeSelection {}
            ConnectionButton {}
        })");
    PreferencesNotifier<Region, QString> &region = container.get<Preferences>().region();
    QQuickItem *smart = item("modeSmart");
    QQuickItem *global = item("modeGlobal");
    ASSERT_TRUE(smart && global);
    EXPECT_EQ(region.value(), Region::other);
    EXPECT_FALSE(smart->property("selected").toBool());
    EXPECT_TRUE(global->property("selected").toBool());

    tap(smart);  // disconnected: stored, nothing restarts
    ASSERT_TRUE(waitUntil([&] { return region.value() == Region::cn; }));
    EXPECT_TRUE(smart->property("selected").toBool());
    EXPECT_FALSE(global->property("selected").toBool());
    EXPECT_EQ(PreferencesEntry<QString>(&container.get<PreferencesStore>(), "region", "").read(), "cn");

    tap(item("connectionButton"));
    ASSERT_TRUE(shows({true, "Connected", kRunning, 250}));
    tap(global);
    ASSERT_TRUE(waitUntil([&] { return restarts() == 1; }));
    EXPECT_EQ(region.value(), Region::other);
    ASSERT_TRUE(shows({true, "Connected", kRunning, 250}));
    QTest::qWait(600);
    EXPECT_EQ(restarts(), 1);

    // The current choice again: the same option set, no restart.
    tap(global);
    QTest::qWait(600);
    EXPECT_EQ(restarts(), 1);
    EXPECT_TRUE(global->property("selected").toBool());
    EXPECT_EQ(buttonRow(), (ShownRow{true, "Connected", kRunning, 250}));

    tap(smart);
    ASSERT_TRUE(waitUntil([&] { return restarts() == 2; }));
    EXPECT_EQ(region.value(), Region::cn);
}

// A tap connects; bytes through the mixed port show as real totals and a rate on the traffic
// card. The animations are drawn under the software scene graph; the grab of all parts
// together goes to build/Testing.
TEST_F(HomeComponentsTest, TapConnectsAndTheTrafficCardShowsRealFigures) {
    addDirectProfile();
    server.reply("/download", {200, QByteArray(300 * 1024, 'x')});
    show(R"(
        Rectangle {
            color: "#F4F6FA"
            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                y: 16
                spacing: 12
                ModeSelection { anchors.horizontalCenter: parent.horizontalCenter }
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    spacing: 24
                    ConnectionButton {}
                    CustomConnectionButton { label: qsTrId("connection.tapToConnect"); size: 250 }
                }
                FlowStats { anchors.horizontalCenter: parent.horizontalCenter }
                CustomProgressIndicator { allTraffic: 100; usedTraffic: 35 }
            }
        })",
         {860, 620});
    ASSERT_TRUE(waitUntil([&] { return figures().size() == 3; }));
    EXPECT_EQ(figures(), (QStringList{"0B|Download", "0B/s|Download", "0 ms|Not Connected"}));

    QQuickItem *button = item("connectionButton");
    tap(button);
    ASSERT_TRUE(shows({true, "Connected", kRunning, 250}));
    auto reply = runTask(container.get<AppHttpClient>().get(server.url("/download")));
    ASSERT_TRUE(reply) << reply.error().toString().toStdString();
    HolderLease statsLease = container.lease<StatsNotifier>();
    auto *stats = statsLease.as<StatsNotifier>();
    ASSERT_TRUE(waitUntil([&] { return stats->downlinkTotal() >= 300 * 1024; }, 5000));
    ASSERT_TRUE(waitUntil([&] { return figures().value(0) == ByteFormatter::size(stats->downlinkTotal()) + "|Download"; }));
    EXPECT_TRUE(figures().value(0).startsWith("300.")) << figures().value(0).toStdString();
    // The rate of a second that carried the download.
    ASSERT_TRUE(waitUntil([&] {
        return stats->downlink() > 0 && figures().value(1) == ByteFormatter::speed(stats->downlink()) + "|Download";
    }, 3000)) << figures().value(1).toStdString();

    // The button's animation is read and drawn under the software scene graph; the static
    // button shows its still first frame.
    QQuickItem *animation = item("connectionAnimation");
    QQuickItem *still = item("customConnectionAnimation");
    ASSERT_TRUE(animation && still);
    EXPECT_EQ(animation->property("source").toUrl().toString(), kRunning);
    ASSERT_TRUE(waitUntil([&] { return animation->property("status").toInt() == 2; }));  // Ready
    EXPECT_GT(animation->property("endFrame").toInt(), animation->property("startFrame").toInt());
    const auto picture = [&](QQuickItem *of) {
        return shown->view.grabWindow().copy(QRectF(of->mapToScene(QPointF(0, 0)), of->size()).toRect());
    };
    EXPECT_TRUE(waitUntil([&] {
        const QImage drawn = picture(animation);
        return drawn.pixelColor(125, 125) != drawn.pixelColor(2, 2);  // the green disc on the background
    }));
    QImage stillFirst;
    EXPECT_TRUE(waitUntil([&] {
        stillFirst = picture(still);
        return stillFirst.pixelColor(125, 95) != stillFirst.pixelColor(2, 2);  // the power sign's bar
    }));
    QTest::qWait(300);
    EXPECT_EQ(picture(still), stillFirst);

    const QString shot = QStringLiteral(VARCEL_BINARY_DIR "/Testing/home-components.png");
    QDir().mkpath(QFileInfo(shot).path());
    EXPECT_TRUE(shown->view.grabWindow().save(shot));
}

// The latency figure for delays the core reports: 1, 0 (untested), 65000 (still a number)
// and 65001 (a time-out); "0 ms" and "Not Connected" while the core sends no groups.
TEST_F(HomeComponentsTest, LatencyFigureForTheDelaysTheCoreReports) {
    addDirectProfile();
    core.script({{{"call", "startCommandClient"},
                  {"command", 13},
                  {"answer", ""},
                  {"post",
                   {activeGroup(1, 300), activeGroup(0, 500), activeGroup(65000, 500), activeGroup(65001, 500)}}}});
    show(R"(
        Item {
            FlowStats {}
        })");
    ASSERT_TRUE(waitUntil([&] { return figures().size() == 3; }));
    EXPECT_EQ(figures().value(2), "0 ms|Not Connected");

    ASSERT_TRUE(connectNow());
    for (const QString &expected : {QStringLiteral("1 ms|Delay: Testing..."), QStringLiteral("0 ms|Not Connected"),
                                    QStringLiteral("65000 ms|Delay: Testing..."), QStringLiteral("Timeout|Delay: Testing...")}) {
        EXPECT_TRUE(waitUntil([&] { return figures().value(2) == expected; }, 3000))
            << expected.toStdString() << " shown " << figures().value(2).toStdString();
    }

    // Disconnected, the active proxy has no data again.
    connection().toggle();
    ASSERT_TRUE(waitFor(ConnectionStatus::Kind::disconnected));
    EXPECT_TRUE(waitUntil([&] { return figures().value(2) == "0 ms|Not Connected"; }));
}

// The static button: the still first frame of the idle animation in a circle of the given
// size, its label as accessible name, enabled, the tap its user's. The traffic bar's fill
// follows the used share, clamped.
TEST_F(HomeComponentsTest, StaticButtonAndTrafficBar) {
    show(R"(
        Column {
            property int taps: 0
            CustomConnectionButton {
                label: qsTrId("connection.tapToConnect")
                size: 250
                onClicked: parent.taps++
            }
            CustomProgressIndicator { objectName: "bar" }
        })");
    QQuickItem *button = item("customConnectionButton");
    ASSERT_TRUE(button);
    EXPECT_EQ(button->size(), QSizeF(250, 250));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(accessibleName(button), "Tap To Connect");
    EXPECT_FALSE(item("customConnectionAnimation")->property("autoPlay").toBool());
    tap(button);
    EXPECT_EQ(shown->root->property("taps").toInt(), 1);

    QQuickItem *bar = item("bar");
    QQuickItem *fill = item("progressFill");
    ASSERT_TRUE(bar && fill);
    EXPECT_EQ(bar->size(), QSizeF(420, 16));
    struct Case {
        double used, all, width;
        bool visible;
    };
    for (const Case &c : {Case{40, 100, 168 - 2, true}, Case{250, 100, 418, true}, Case{10, 0, 0, false},
                          Case{-5, 100, 0, false}, Case{0, 100, 0, false}}) {
        bar->setProperty("usedTraffic", c.used);
        bar->setProperty("allTraffic", c.all);
        EXPECT_DOUBLE_EQ(fill->width(), c.width) << c.used << "/" << c.all;
        EXPECT_EQ(fill->isVisible(), c.visible) << c.used << "/" << c.all;
    }
}
