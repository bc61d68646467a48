// The window's longest frame gap while the development core checks a 5,000-proxy Clash
// subscription through the core service (validateConfigByPath), against the same window idle;
// then while the same subscription is added by its link and synced again (a forced update)
// through the profile repository, the whole way the add and the sync take: download from a
// local server, header scan, core check, files and database row.
//   bench_core_call_frames [runs]    (offscreen and software rendering unless set otherwise)
// A QML animation runs throughout; the gap is the longest time between two frames swapped.
#include "app_schema.h"
#include "core/container/app_container.h"
#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/directories/app_directories.h"
#include "core/http_client/app_http_client.h"
#include "core/preferences/preferences_store.h"
#include "engine/profile/profile_entity.h"
#include "engine/profile/profile_repository.h"
#include "frame_gaps.h"
#include "core/singbox/ffi/ffi_singbox_service.h"
#include "support/dev_core.h"
#include "support/local_http_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTimer>
#include <QCoroTimer>
#include <algorithm>
#include <cstdio>

namespace {

// Alternates two YAML styles so that both are parsed: even numbers give a one-line Shadowsocks
// entry, odd ones a nested VMess entry over WebSocket. 0 yields "SS 0" at s0.example.com, 1 yields
// "VMess 1" at v1.example.com. The number keeps names and servers distinct; 5000 gives 2500 of
// each kind.
QByteArray clashProfile(int proxies) {
    QByteArray text = "port: 7890\nproxies:\n";
    for (int i = 0; i < proxies; ++i) {
        const QByteArray n = QByteArray::number(i);
        if (i % 2 == 0)
            text += "  - {name: \"SS " + n + "\", type: ss, server: s" + n +
                    ".example.com, port: 8388, cipher: aes-256-gcm, password: pw}\n";
        else
            text += "  - name: VMess " + n + "\n    type: vmess\n    server: v" + n +
                    ".example.com\n    port: 443\n    uuid: b831381d-6324-4d53-ad4f-8cda48b30811\n"
                    "    alterId: 0\n    cipher: auto\n    tls: true\n    network: ws\n    ws-opts:\n"
                    "      path: /ray\n      headers:\n        Host: cdn.example.com\n";
    }
    return text;
}

// The endless rotation keeps the window drawing new frames. Without it an idle scene would swap
// none, and a long gap would say nothing about a blocked thread.
const char *kAnimatedScene = R"(
import QtQuick
Rectangle {
    width: 320; height: 240; color: "white"
    Rectangle {
        width: 80; height: 80; anchors.centerIn: parent; color: "teal"
        RotationAnimation on rotation { from: 0; to: 360; duration: 1000; loops: Animation.Infinite }
    }
}
)";

// One entry per run in each list, in milliseconds.
struct Figures {
    std::vector<double> idleGap, checkGap, checkTime;
    bool failed = false;
};

// Takes an idle gap just before each check, so both figures come from the same conditions. The
// references are used across suspensions, so the caller must keep the objects alive until the task
// ends.
QCoro::Task<void> measure(FFISingboxService &service, FrameGaps &gaps, const QTemporaryDir &dir, int runs,
                          Figures &out) {
    for (int run = 0; run < runs; ++run) {
        gaps.reset();
        co_await QCoro::sleepFor(std::chrono::milliseconds(500));
        out.idleGap.push_back(gaps.longestMs());

        gaps.reset();
        QElapsedTimer took;
        took.start();
        // While this is awaited the event loop goes on drawing; whatever part of the call holds up
        // this thread shows as a longer gap.
        const auto answer = co_await service.validateConfigByPath(dir.filePath(QStringLiteral("config.json")),
                                                                  dir.filePath(QStringLiteral("clash.yaml")), false);
        // Read before the pause below, so the 50 ms count towards the gap window but not the check
        // time.
        out.checkTime.push_back(took.nsecsElapsed() / 1e6);
        co_await QCoro::sleepFor(std::chrono::milliseconds(50));  // the frame after the answer
        out.checkGap.push_back(gaps.longestMs());
        if (!answer) {
            std::fprintf(stderr, "the core refused the profile: %s\n", qPrintable(answer.error()));
            out.failed = true;
            co_return;
        }
    }
}

// The app's services over a temporary folder, the core being the development one.
struct AddServices {
    // The factories capture this, so the object must stay where it was built.
    AddServices() {
        container.provideInstance(std::make_unique<AppDirectories>(AppDirectories{dir.path(), QDir::tempPath(), dir.path()}));
        container.provide<AppDatabase>([this](AppContainer &) {
            return std::make_unique<AppDatabase>(DatabaseConnection([path = dir.filePath("db.sqlite")] { return path; }),
                                                 appSchema());
        });
        container.provide<PreferencesStore>([this](AppContainer &) { return PreferencesStore::open(dir.filePath("preferences.json")); });
        container.provide<AppHttpClient>([](AppContainer &) {
            return std::make_unique<AppHttpClient>(false, std::chrono::seconds(15), QStringLiteral("VarcelBench/1.0"),
                                                   HttpRetryPolicy{{}});
        });
    }
    // Members are destroyed in reverse order: the container with its database goes first, then the
    // folder holding the files, then the core environment. Keep the container last.
    DevCoreEnvironment core;
    QTemporaryDir dir;
    AppContainer container;
};

struct AddFigures {
    std::vector<double> addGap, syncGap, addTime, syncTime;
    bool failed = false;
};

// Each run: the link added as a new profile, then synced (a forced update of the same row),
// then the profile removed again.
QCoro::Task<void> measureAdds(ProfileRepository &repository, const QUrl &link, FrameGaps &gaps, int runs, AddFigures &out) {
    // A failed add or sync returns at once; a failed removal sets the flag, and the loop condition
    // then ends the runs.
    for (int run = 0; run < runs && !out.failed; ++run) {
        // The order matters: false adds the profile, and true then updates the row that the add
        // has just made.
        for (const bool sync : {false, true}) {
            // The pause comes before the reset, so frames delayed by the previous step are not
            // counted in this one.
            co_await QCoro::sleepFor(std::chrono::milliseconds(200));
            gaps.reset();
            QElapsedTimer took;
            took.start();
            const auto done = co_await repository.addByUrl(link.toString(), {}, sync, true);
            (sync ? out.syncTime : out.addTime).push_back(took.nsecsElapsed() / 1e6);
            co_await QCoro::sleepFor(std::chrono::milliseconds(50));  // the frame after it
            (sync ? out.syncGap : out.addGap).push_back(gaps.longestMs());
            if (!done) {
                std::fprintf(stderr, "the %s failed: %s\n", sync ? "sync" : "add", qPrintable(done.error().toString()));
                out.failed = true;
                co_return;
            }
        }
        // Removing the row lets the next run's add start without an existing profile again.
        if (!co_await repository.deleteById(kAutoProfileId))
            out.failed = true;
    }
}

// Sorts its own copy, leaving the caller's run order alone. An even count gives the upper middle
// value: 1, 2, 3, 4 has index 4 / 2 = 2, so 3. An empty list gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    // Qt reads the platform when the application object is constructed, so this must come before
    // it. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
    // atoi gives 0 for text that is no number, and max raises it to 1. At least one run keeps the
    // lists non-empty for the max_element calls below, whose result is dereferenced.
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    // The core is opened from libcore/ under the build folder, as under the test harness.
    qputenv(FFISingboxService::kTestHarnessVariable, "1");
    QDir::setCurrent(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("..")));

    QTemporaryDir dir;
    QFile profile(dir.filePath(QStringLiteral("clash.yaml")));
    if (!profile.open(QIODevice::WriteOnly) || profile.write(clashProfile(5000)) < 0)
        return 1;
    // Closing flushes the buffered bytes; the core is given only the path and must find the whole
    // file there.
    profile.close();

    QFile scene(dir.filePath(QStringLiteral("Scene.qml")));
    if (!scene.open(QIODevice::WriteOnly) || scene.write(kAnimatedScene) < 0)
        return 1;
    scene.close();
    QQuickView view;
    view.setSource(QUrl::fromLocalFile(scene.fileName()));
    FrameGaps gaps(&view);
    view.show();

    Figures figures;
    {
        // The block destroys this service before the second part sets up its own core environment.
        FFISingboxService service;
        service.init();
        // The zero timer starts the work once exec is running; an exit called before that would
        // have no effect and the loop would not end.
        QTimer::singleShot(0, [&] {
            // Everything is passed as a parameter, not captured: parameters live in the
            // coroutine's frame, while captures would die with this temporary lambda at the first
            // suspension.
            [](FFISingboxService &s, FrameGaps &g, const QTemporaryDir &d, int n, Figures &f) -> QCoro::Task<void> {
                co_await measure(s, g, d, n, f);
                QCoreApplication::exit(0);  // quit() would close the window
            }(service, gaps, dir, runs, figures);
        });
        app.exec();
    }
    // The frame count starts again at each reset, so zero means no frame was swapped since the
    // last check began, and its gap would measure nothing.
    if (figures.failed || gaps.frames() == 0)
        return 1;
    std::printf("check of a 5,000-proxy Clash subscription through the service, median of %d runs:\n", runs);
    std::printf("  check takes %.0f ms\n", median(figures.checkTime));
    // The worst run is the largest of the per-run longest gaps, which a median would hide.
    std::printf("  longest frame gap: idle %.1f ms, during the check %.1f ms (worst run %.1f ms)\n",
                median(figures.idleGap), median(figures.checkGap),
                *std::max_element(figures.checkGap.begin(), figures.checkGap.end()));
    // Shows the first figures before the long second part, even when stdout is buffered into a
    // pipe.
    std::fflush(stdout);

    AddFigures adds;
    {
        AddServices services;
        LocalHttpServer server;
        server.reply("/clash.yaml", {200, clashProfile(5000)});
        ProfileRepository &repository = services.container.get<ProfileRepository>();
        // Runs a nested event loop until the repository is ready, so its set-up stays out of the
        // timed adds.
        if (!QCoro::waitFor(repository.init()))
            return 1;
        QTimer::singleShot(0, [&] {
            // The link is taken by value because the URL made for this call is a temporary; the
            // other objects outlive exec.
            [](ProfileRepository &r, QUrl link, FrameGaps &g, int n, AddFigures &f) -> QCoro::Task<void> {
                co_await measureAdds(r, link, g, n, f);
                QCoreApplication::exit(0);  // quit() would close the window
            }(repository, server.url(QStringLiteral("/clash.yaml")), gaps, runs, adds);
        });
        app.exec();
    }
    if (adds.failed)
        return 1;
    std::printf("the same subscription by its link through the profile repository, median of %d runs:\n", runs);
    std::printf("  add takes %.0f ms, longest frame gap %.1f ms (worst run %.1f ms)\n", median(adds.addTime),
                median(adds.addGap), *std::max_element(adds.addGap.begin(), adds.addGap.end()));
    std::printf("  sync takes %.0f ms, longest frame gap %.1f ms (worst run %.1f ms)\n", median(adds.syncTime),
                median(adds.syncGap), *std::max_element(adds.syncGap.begin(), adds.syncGap.end()));
    return 0;
}
