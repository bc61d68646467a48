// Adding a subscription profile by its link, end to end: ProfileRepository::addByUrl over the
// app's own services (HTTP client, development core, SQLite file in a temporary folder)
// against a bare QNetworkAccessManager download of the same body from the same local server.
// Two subscriptions: 10,000 Shadowsocks share links and a 5,000-proxy Clash YAML file.
//   bench_profile_add [rounds]
// A window is shown throughout (software scene graph, offscreen unless a display is named):
// the profile list over the profiles overview, as a view would show it, and a running
// animation, so that it draws frames all along. For each subscription: the median add and
// bare download times, the core's own check of the same body (its parse: what an add cannot
// do without), the add against the floor of download plus check (target at most 1.5 times:
// PASS/MISS), and during the add the longest stall of the event loop (the longest gap between
// ticks of a 2 ms timer) and the window's longest gap between frames. An add may not hold the
// loop or the window for 50 ms or more in any round (PASS/FAIL on the worst round; the exit
// code is 1 on a FAIL). Bare download, core check and add run interleaved, round after round.
#include "app_schema.h"
#include "bare_download.h"
#include "core/container/app_container.h"
#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/directories/app_directories.h"
#include "core/http_client/app_http_client.h"
#include "core/logger/logger_controller.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences_store.h"
#include "engine/profile/active_profile_selector.h"
#include "engine/profile/profile_entity.h"
#include "engine/profile/profile_path_resolver.h"
#include "engine/profile/profile_repository.h"
#include "engine/profile/profiles_overview_notifier.h"
#include "engine/profile/profiles_overview_sort_notifier.h"
#include "frame_gaps.h"
#include "stall_meter.h"
#include "support/dev_core.h"
#include "support/local_http_server.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickView>
#include <QStringListModel>
#include <QCoroNetworkReply>
#include <QCoroTask>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr double kStallLimitMs = 50;
constexpr double kFloorTarget = 1.5;

QByteArray shareLinkSubscription(int links) {
    static const char *const cities[] = {"Tokyo", "Frankfurt", "Amsterdam", "Singapore", "Toronto", "Sao%20Paulo"};
    const QByteArray user = QByteArray("aes-256-gcm:pw").toBase64();
    QByteArray text;
    for (int i = 0; i < links; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "ss://" + user + "@s" + n + ".example.com:8388#" + cities[i % 6] + "%20" + n + "\n";
    }
    return text;
}

QByteArray clashSubscription(int proxies) {
    QByteArray text = "proxies:\n";
    for (int i = 0; i < proxies; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "  - {name: \"Node " + n + "\", type: ss, server: s" + n +
                ".example.com, port: 8388, cipher: aes-256-gcm, password: pw}\n";
    }
    return text;
}

// The profile list as a screen shows it, beside an animation that keeps the window drawing.
const char *const kProfileListScene = R"(
import QtQuick
Rectangle {
    width: 860; height: 540; color: "white"
    ListView {
        anchors.fill: parent
        model: profiles
        delegate: Text { required property string display; text: display; height: 24 }
    }
    Rectangle {
        width: 40; height: 40; anchors.right: parent.right; anchors.bottom: parent.bottom; color: "teal"
        RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite }
    }
}
)";

// The app's services over a temporary folder, the core being the development one.
struct Services {
    Services() {
        container.provideInstance(std::make_unique<AppDirectories>(AppDirectories{dir.path(), QDir::tempPath(), dir.path()}));
        container.provide<AppDatabase>([this](AppContainer &) {
            return std::make_unique<AppDatabase>(DatabaseConnection([path = dir.filePath("db.sqlite")] { return path; }),
                                                 appSchema());
        });
        container.provide<PreferencesStore>([this](AppContainer &) { return PreferencesStore::open(dir.filePath("preferences.json")); });
        container.provide<AppHttpClient>([](AppContainer &) {
            return std::make_unique<AppHttpClient>(false, 15s, QStringLiteral("VarcelBench/1.0"), HttpRetryPolicy{{}});
        });
    }
    ProfileRepository &repository() { return container.get<ProfileRepository>(); }
    qint64 configSize() const { return QFileInfo(ProfilePathResolver(dir.path()).file(kAutoProfileId)).size(); }

    DevCoreEnvironment core;
    QTemporaryDir dir;
    AppContainer container;
};

struct Subscription {
    const char *label;
    QByteArray path;
    QByteArray body;
    std::vector<double> addMs, bareMs, addStallMs, addFrameGapMs, bareStallMs, coreMs;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One add of the subscription as the first profile; the row and file are removed afterwards.
QCoro::Task<bool> addOnce(Services &services, const QUrl &url, StallMeter &stalls, FrameGaps &frames, double *ms,
                          double *stallMs, double *frameGapMs) {
    ProfileRepository &repository = services.repository();
    stalls.reset();
    frames.reset();
    QElapsedTimer took;
    took.start();
    const auto added = co_await repository.addByUrl(url.toString(), {}, false, true);
    *ms = took.nsecsElapsed() / 1e6;
    co_await QCoro::sleepFor(20ms);  // whatever the add left queued behind it
    *stallMs = stalls.longestMs();
    *frameGapMs = frames.longestMs();
    if (!added) {
        std::fprintf(stderr, "the add failed: %s\n", qPrintable(added.error().toString()));
        co_return false;
    }
    if (services.configSize() <= 0) {
        std::fprintf(stderr, "the add left no configuration\n");
        co_return false;
    }
    const auto removed = co_await repository.deleteById(kAutoProfileId);
    co_return bool(removed);
}

QCoro::Task<bool> bareOnce(QNetworkAccessManager &bare, const Subscription &s, const QUrl &url, StallMeter &stalls,
                           double *ms, double *stallMs) {
    stalls.reset();
    QElapsedTimer took;
    took.start();
    const qint64 bytes = co_await bareDownload(bare, url);
    *ms = took.nsecsElapsed() / 1e6;
    *stallMs = stalls.longestMs();
    co_return bytes == s.body.size();
}

// The core's own check of the body, as the add has it made (from a file to the profile's file).
QCoro::Task<bool> coreOnce(Services &services, const Subscription &s, double *ms) {
    const QString in = services.dir.filePath(QStringLiteral("bench-body.tmp")), out = services.dir.filePath(QStringLiteral("bench-out.json"));
    QFile file(in);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(s.body) != s.body.size())
        co_return false;
    file.close();
    ProfileRepository &repository = services.repository();
    QElapsedTimer took;
    took.start();
    const auto checked = co_await repository.validateConfig(out, in);
    *ms = took.nsecsElapsed() / 1e6;
    QFile::remove(out);
    co_return bool(checked);
}

// Alternates bare downloads, core checks and adds so that a busy machine weighs on all alike.
QCoro::Task<bool> measure(Services &services, LocalHttpServer &server, std::vector<Subscription> &subscriptions,
                          FrameGaps &frames, int rounds) {
    QNetworkAccessManager bare;
    bare.setProxy(QNetworkProxy::NoProxy);
    StallMeter stalls;
    for (auto &s : subscriptions) {
        const QUrl url = server.url(QString::fromUtf8(s.path));
        double ms = 0, stallMs = 0, frameGapMs = 0;
        // Warm-up: the database file's creation, the core's loading, first connections.
        if (!co_await bareOnce(bare, s, url, stalls, &ms, &stallMs) ||
            !co_await addOnce(services, url, stalls, frames, &ms, &stallMs, &frameGapMs))
            co_return false;
        for (int round = 0; round < rounds; ++round) {
            if (!co_await bareOnce(bare, s, url, stalls, &ms, &stallMs))
                co_return false;
            s.bareMs.push_back(ms), s.bareStallMs.push_back(stallMs);
            if (!co_await coreOnce(services, s, &ms))
                co_return false;
            s.coreMs.push_back(ms);
            if (!co_await addOnce(services, url, stalls, frames, &ms, &stallMs, &frameGapMs))
                co_return false;
            s.addMs.push_back(ms), s.addStallMs.push_back(stallMs), s.addFrameGapMs.push_back(frameGapMs);
        }
    }
    co_return true;
}

}  // namespace

int main(int argc, char **argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    LoggerController::setMinimumLevel(LogLevel::Warning);  // the figures, and failures only

    LocalHttpServer server;
    std::vector<Subscription> subscriptions = {
        {"10,000 share links", "/links", shareLinkSubscription(10000), {}, {}, {}, {}, {}},
        {"5,000-proxy Clash YAML", "/clash.yaml", clashSubscription(5000), {}, {}, {}, {}, {}},
    };
    for (const auto &s : subscriptions)
        server.reply(s.path, {200, s.body});

    Services services;
    if (!QCoro::waitFor(services.repository().init()))
        return 1;

    // The window: the profile list follows the overview as each add lands and goes.
    static const ProfilesOverviewSortNotifier sort;
    ProfilesOverviewNotifier overview(services.repository(), sort, services.container.get<ActiveProfileSelector>(),
                                      services.container.get<TranslationsProvider>().translations());
    QStringListModel profiles;
    QObject::connect(&overview, &ProfilesOverviewNotifier::changed, &profiles, [&] {
        QStringList names;
        for (const ProfileEntity &profile : overview.value())
            names << profile.name();
        profiles.setStringList(names);
    });
    QQuickView view;
    view.rootContext()->setContextProperty(QStringLiteral("profiles"), &profiles);
    QQmlComponent scene(view.engine());
    scene.setData(kProfileListScene, QUrl(QStringLiteral("profile_list.qml")));
    auto *root = qobject_cast<QQuickItem *>(scene.create(view.rootContext()));
    if (!root) {
        std::fprintf(stderr, "the window's scene did not load: %s\n", qPrintable(scene.errorString()));
        return 1;
    }
    view.setContent(QUrl(), &scene, root);
    FrameGaps frames(&view);
    view.show();

    bool ok = false;
    QTimer::singleShot(0, [&] {
        [](Services &sv, LocalHttpServer &srv, std::vector<Subscription> &subs, FrameGaps &f, int n,
           bool &out) -> QCoro::Task<void> {
            out = co_await measure(sv, srv, subs, f, n);
            QCoreApplication::exit(0);  // quit() would close the window
        }(services, server, subscriptions, frames, rounds, ok);
    });
    app.exec();
    if (!ok || frames.frames() == 0)
        return 1;

    std::printf("adding a subscription by link from 127.0.0.1 with the profile list shown, median of %d rounds\n",
                rounds);
    std::printf("%-24s %8s %9s %9s %9s %9s %15s %21s %21s %11s\n", "", "size", "add", "bare", "core", "add/bare",
                "add/(bare+core)", "stall (worst)", "frame gap (worst)", "bare stall");
    bool pass = true;
    for (const auto &s : subscriptions) {
        const double worstStall = *std::max_element(s.addStallMs.begin(), s.addStallMs.end());
        const double worstGap = *std::max_element(s.addFrameGapMs.begin(), s.addFrameGapMs.end());
        const bool smooth = worstStall < kStallLimitMs && worstGap < kStallLimitMs;
        const double floorRatio = median(s.addMs) / (median(s.bareMs) + median(s.coreMs));
        pass = pass && smooth;
        std::printf("%-24s %5lld KiB %6.0f ms %6.1f ms %6.1f ms %8.1fx %9.2fx %s %6.1f (%6.1f) ms %6.1f (%6.1f) ms %s "
                    "%6.1f ms\n",
                    s.label, static_cast<long long>(s.body.size() >> 10), median(s.addMs), median(s.bareMs),
                    median(s.coreMs), median(s.addMs) / median(s.bareMs), floorRatio,
                    floorRatio <= kFloorTarget ? "PASS" : "MISS", median(s.addStallMs), worstStall,
                    median(s.addFrameGapMs), worstGap, smooth ? "PASS" : "FAIL", median(s.bareStallMs));
    }
    std::printf("an add at most %.1f times download + core check: see add/(bare+core)\n", kFloorTarget);
    std::printf("longest stall of the event loop and longest frame gap of the window during an add, worst of %d "
                "rounds, under %.0f ms: %s\n",
                rounds, kStallLimitMs, pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
