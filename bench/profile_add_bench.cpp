// Adding a subscription profile by its link, end to end: ProfileRepository::addByUrl over the
// app's own services (HTTP client, development core, SQLite file in a temporary folder)
// against a bare QNetworkAccessManager download of the same body from the same local server.
// Two subscriptions: 10,000 Shadowsocks share links and a 5,000-proxy Clash YAML file.
//   bench_profile_add [rounds]
// For each: the median add and bare download times, the core's own check of the same body
// (its parse: what an add cannot do without), the add against the floor of download plus
// check (target at most 1.5 times: PASS/MISS), and the longest stall of the event loop during
// the add (the longest gap between ticks of a 2 ms timer). An add may not hold the loop for
// 50 ms or more (PASS/FAIL on the median, the worst round shown beside; the exit code is 1 on
// a FAIL). Bare download, core check and add run interleaved, round after round.
#include "app_schema.h"
#include "bare_download.h"
#include "core/container/app_container.h"
#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/directories/app_directories.h"
#include "core/http_client/app_http_client.h"
#include "core/logger/logger_controller.h"
#include "core/preferences/preferences_store.h"
#include "features/profile/profile_entity.h"
#include "features/profile/profile_path_resolver.h"
#include "features/profile/profile_repository.h"
#include "support/dev_core.h"
#include "support/local_http_server.h"

#include <QCoreApplication>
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

// The longest time between two ticks of a fine timer since the last reset.
class StallMeter {
public:
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_clock.start();
        m_timer.start(2);
    }
    void reset() { m_last = m_clock.nsecsElapsed(), m_longest = 0; }
    double longestMs() const { return std::max(m_longest, m_clock.nsecsElapsed() - m_last) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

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
    std::vector<double> addMs, bareMs, addStallMs, bareStallMs, coreMs;
};

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// One add of the subscription as the first profile; the row and file are removed afterwards.
QCoro::Task<bool> addOnce(Services &services, const QUrl &url, StallMeter &stalls, double *ms, double *stallMs) {
    ProfileRepository &repository = services.repository();
    stalls.reset();
    QElapsedTimer took;
    took.start();
    const auto added = co_await repository.addByUrl(url.toString(), {}, false, true);
    *ms = took.nsecsElapsed() / 1e6;
    co_await QCoro::sleepFor(20ms);  // whatever the add left queued behind it
    *stallMs = stalls.longestMs();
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
                          int rounds) {
    QNetworkAccessManager bare;
    bare.setProxy(QNetworkProxy::NoProxy);
    StallMeter stalls;
    for (auto &s : subscriptions) {
        const QUrl url = server.url(QString::fromUtf8(s.path));
        double ms = 0, stallMs = 0;
        // Warm-up: the database file's creation, the core's loading, first connections.
        if (!co_await bareOnce(bare, s, url, stalls, &ms, &stallMs) ||
            !co_await addOnce(services, url, stalls, &ms, &stallMs))
            co_return false;
        for (int round = 0; round < rounds; ++round) {
            if (!co_await bareOnce(bare, s, url, stalls, &ms, &stallMs))
                co_return false;
            s.bareMs.push_back(ms), s.bareStallMs.push_back(stallMs);
            if (!co_await coreOnce(services, s, &ms))
                co_return false;
            s.coreMs.push_back(ms);
            if (!co_await addOnce(services, url, stalls, &ms, &stallMs))
                co_return false;
            s.addMs.push_back(ms), s.addStallMs.push_back(stallMs);
        }
    }
    co_return true;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 9;
    LoggerController::setMinimumLevel(LogLevel::Warning);  // the figures, and failures only

    LocalHttpServer server;
    std::vector<Subscription> subscriptions = {
        {"10,000 share links", "/links", shareLinkSubscription(10000), {}, {}, {}, {}},
        {"5,000-proxy Clash YAML", "/clash.yaml", clashSubscription(5000), {}, {}, {}, {}},
    };
    for (const auto &s : subscriptions)
        server.reply(s.path, {200, s.body});

    Services services;
    if (!QCoro::waitFor(services.repository().init()))
        return 1;

    bool ok = false;
    QTimer::singleShot(0, [&] {
        [](Services &sv, LocalHttpServer &srv, std::vector<Subscription> &subs, int n, bool &out) -> QCoro::Task<void> {
            out = co_await measure(sv, srv, subs, n);
            QCoreApplication::quit();
        }(services, server, subscriptions, rounds, ok);
    });
    app.exec();
    if (!ok)
        return 1;

    std::printf("adding a subscription by link from 127.0.0.1, median of %d rounds\n", rounds);
    std::printf("%-24s %8s %9s %9s %9s %9s %15s %15s %11s\n", "", "size", "add", "bare", "core", "add/bare",
                "add/(bare+core)", "longest stall", "bare stall");
    bool pass = true;
    for (const auto &s : subscriptions) {
        const double stall = median(s.addStallMs);
        const double worst = *std::max_element(s.addStallMs.begin(), s.addStallMs.end());
        const double floorRatio = median(s.addMs) / (median(s.bareMs) + median(s.coreMs));
        pass = pass && stall < kStallLimitMs;
        std::printf("%-24s %5lld KiB %6.0f ms %6.1f ms %6.1f ms %8.1fx %9.2fx %s %6.1f ms %s %8.1f ms   (worst stall %.1f ms)\n",
                    s.label, static_cast<long long>(s.body.size() >> 10), median(s.addMs), median(s.bareMs),
                    median(s.coreMs), median(s.addMs) / median(s.bareMs), floorRatio,
                    floorRatio <= kFloorTarget ? "PASS" : "MISS", stall, stall < kStallLimitMs ? "PASS" : "FAIL",
                    median(s.bareStallMs), worst);
    }
    std::printf("an add at most %.1f times download + core check: see add/(bare+core)\n", kFloorTarget);
    std::printf("longest stall of the event loop during an add under %.0f ms: %s\n", kStallLimitMs,
                pass ? "PASS" : "FAIL");
    return pass ? 0 : 1;
}
