// The subscription sync end to end: from the fetch of the record to the active mark of the
// profile it becomes, over the app's own services (panel client, HTTP client with the app's
// user agent, development core, SQLite file in a temporary folder) against the local panel
// serving 10,000 share links in Base64, and a bare QNetworkAccessManager download of the same
// bytes from the same link, measured in the same run.
//   bench_subscribe_sync [rounds]
// Each round is a first sync (no profile, no stored hash). Printed: the median of the whole
// sync and of its parts (fetch of the record; the one download of the link, into the snapshot
// that the profile adder takes; the snapshot's hash; the core's check; the database), the
// rest (the event loop, the active mark reaching its watchers), the bare download and the
// ratios, the sync against the floor of download plus core check among them (target at most
// 1.5 times: PASS/MISS). The hash is timed apart on the same bytes right after each sync.
#include "app_schema.h"
#include "bare_download.h"
#include "core/app_info/app_info_entity.h"
#include "core/container/app_container.h"
#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/directories/app_directories.h"
#include "core/env/app_config.h"
#include "core/http_client/app_http_client.h"
#include "core/logger/logger_controller.h"
#include "core/preferences/json_preferences.h"
#include "core/preferences/preferences_store.h"
#include "core/session/auth_state_provider.h"
#include "panel/cache/cache_manager.h"
#include "panel/http/network_status.h"
#include "panel/subscribe/base64_hash_comparator.h"
#include "panel/subscribe/subscribe_notifier.h"
#include "panel/subscribe/subscribe_sync.h"
#include "panel/user/user_repository.h"
#include "engine/profile/profile_dao.h"
#include "engine/profile/profile_entity.h"
#include "engine/profile/active_profile.h"
#include "engine/profile/profile_repository.h"
#include "core/platform/haptic_feedback.h"
#include "core/platform/secure_store.h"
#include "providers.h"
#include "core/singbox/singbox_service.h"
#include "support/dev_core.h"
#include "support/dev_panel.h"

#include <QCoreApplication>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

using namespace std::chrono_literals;

namespace {

using Clock = std::chrono::steady_clock;

// Fractional milliseconds on the steady clock, so a change of the wall clock during a run cannot
// bend a figure.
double msSince(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

// Time spent in calls, summed; the clock starts before the call is made (a database call
// does its work before its task is handed back).
struct Meter {
    // A running sum over all calls since the last reset. syncOnce sets it to zero just before each
    // sync, which also drops what signing in and clearing up after the last round have added.
    double ms = 0;
    // Wraps any call that returns a task and hands on its result unchanged. The callable is taken
    // by value, so it and the arguments it captured live in this coroutine's frame until the
    // awaited task is done. The span includes the wait for the event loop to resume the caller,
    // and calls that overlap are each counted in full. The awaited result must be a value:
    // Result<void, ...> works, a plain Task<void> would not compile.
    template <class Call>
    auto time(Call call) -> decltype(call()) {
        const auto start = Clock::now();
        auto task = call();
        auto out = co_await std::move(task);
        ms += msSince(start);
        co_return out;
    }
};

// The database, timed.
class TimedSource : public ProfileDataSource {
public:
    TimedSource(std::unique_ptr<ProfileDataSource> inner, Meter &meter) : m_inner(std::move(inner)), m_meter(meter) {}
    // The argument is copied into the closure because this function returns while the task may
    // still be running. The closure also holds this, so the source has to outlive its pending
    // tasks.
    QCoro::Task<Result<std::optional<ProfileEntry>, DatabaseFailure>> getById(QString id) override {
        return m_meter.time([this, id] { return m_inner->getById(id); });
    }
    QCoro::Task<Result<std::optional<ProfileEntry>, DatabaseFailure>> getByName(QString name) override {
        return m_meter.time([this, name] { return m_inner->getByName(name); });
    }
    // The two watch streams pass through untimed: they have no single end to measure to, so their
    // work is not in the database figure.
    EventStream<Result<std::optional<ProfileEntry>, DatabaseFailure>> watchActiveProfile() override {
        return m_inner->watchActiveProfile();
    }
    EventStream<Result<QList<ProfileEntry>, DatabaseFailure>> watchAll(ProfilesSort sort, SortMode mode) override {
        return m_inner->watchAll(sort, mode);
    }
    QCoro::Task<Result<void, DatabaseFailure>> insert(ProfileEntriesCompanion row) override {
        return m_meter.time([this, row] { return m_inner->insert(row); });
    }
    QCoro::Task<Result<void, DatabaseFailure>> edit(QString id, ProfileEntriesCompanion changes) override {
        return m_meter.time([this, id, changes] { return m_inner->edit(id, changes); });
    }
    QCoro::Task<Result<void, DatabaseFailure>> deleteById(QString id) override {
        return m_meter.time([this, id] { return m_inner->deleteById(id); });
    }

private:
    std::unique_ptr<ProfileDataSource> m_inner;
    // Owned by Services, which declares its meters before the container so that they outlive this
    // object.
    Meter &m_meter;
};

// The core, its check timed.
class TimedCore : public SingboxService {
public:
    // Forwards each call to the inner service and times only validateConfigByPath, the one part of
    // the core's work that the report shows.
    TimedCore(std::unique_ptr<SingboxService> inner, Meter &meter) : m_inner(std::move(inner)), m_meter(meter) {}
    void init() override { m_inner->init(); }
    QCoro::Task<CoreAnswer> setup(const AppDirectories &d, bool debug) override { return m_inner->setup(d, debug); }
    QCoro::Task<CoreAnswer> validateConfigByPath(const QString &path, const QString &tempPath, bool debug) override {
        // The paths arrive as references, so they are captured by copy. The inner call then gets
        // references to the closure's own strings, which stay valid while the check is suspended.
        return m_meter.time([this, path, tempPath, debug] { return m_inner->validateConfigByPath(path, tempPath, debug); });
    }
    QCoro::Task<CoreAnswer> changeOptions(const SingboxConfigOption &o) override { return m_inner->changeOptions(o); }
    QCoro::Task<CoreAnswer> start(const QString &p, bool m) override { return m_inner->start(p, m); }
    QCoro::Task<CoreAnswer> stop() override { return m_inner->stop(); }
    QCoro::Task<CoreAnswer> restart(const QString &p, bool m) override { return m_inner->restart(p, m); }
    QCoro::Task<CoreAnswer> selectOutbound(const QString &g, const QString &o) override { return m_inner->selectOutbound(g, o); }
    QCoro::Task<CoreAnswer> urlTest(const QString &g) override { return m_inner->urlTest(g); }
    EventStream<SingboxStatus> watchStatus() override { return m_inner->watchStatus(); }
    EventStream<SingboxStats> watchStats() override { return m_inner->watchStats(); }
    EventStream<QList<SingboxOutboundGroup>> watchGroups() override { return m_inner->watchGroups(); }
    EventStream<QList<SingboxOutboundGroup>> watchActiveGroups() override { return m_inner->watchActiveGroups(); }

private:
    std::unique_ptr<SingboxService> m_inner;
    Meter &m_meter;
};

// Answers "connected" whatever state the machine's network is in; the panel is local, so loopback
// is enough.
class Online : public NetworkStatus {
public:
    bool isDisconnected() const override { return false; }
};

// When the sync's own log lines arrive.
class Marks : public LogPrinter {
public:
    void onLog(const LogRecord &record) override {
        // These must match the beginnings of the sync's log messages. If one is reworded there,
        // its key never appears, syncOnce counts fewer than four marks and the run ends. When a
        // prefix is logged twice in a round, the later time replaces the earlier one.
        for (const char *prefix : {"watching active Subscribe", "emergency: ", "force update", "successfully added profile"})
            if (record.message.startsWith(QLatin1String(prefix)))
                at[prefix] = Clock::now();
    }
    std::map<std::string, Clock::time_point> at;
};

// All in milliseconds. The parts from fetch to rest add up to total, because rest is computed as
// the remainder; bare stands outside that sum.
struct Round {
    double total, fetch, snapshotDownload, hash, headers, core, database, rest, bare;
};

// The app's services over a temporary folder, signed in to the local panel.
struct Services {
    // The factories capture this to reach the folder and the meters, so a Services object has to
    // stay where it was built.
    Services() {
        container.provideInstance(std::make_unique<AppDirectories>(AppDirectories{dir.path(), QDir::tempPath(), dir.path()}));
        container.provideInstance(std::make_unique<EnvironmentValue>(EnvironmentValue{Environment::dev}));
        container.provide<AppDatabase>([this](AppContainer &) {
            // The path is computed once and kept by value in the closure, so the connection does
            // not refer back to the folder object.
            return std::make_unique<AppDatabase>(DatabaseConnection([path = dir.filePath("db.sqlite")] { return path; }),
                                                 appSchema());
        });
        container.provide<PreferencesStore>([this](AppContainer &) { return PreferencesStore::open(dir.filePath("preferences.json")); });
        container.provide<AppHttpClient>([](AppContainer &) {
            return std::make_unique<AppHttpClient>(false, 15s, AppInfoEntity::current(Environment::dev).userAgent(),
                                                   HttpRetryPolicy{{}});
        });
        container.provide<HapticFeedback>([](AppContainer &) { return std::make_unique<NoHapticFeedback>(); });
        container.provide<SecureStore>([](AppContainer &) { return std::make_unique<InMemorySecureStore>(); });
        container.provide<NetworkStatus>([](AppContainer &) { return std::make_unique<Online>(); });
        container.provide<SingboxService>(
            [this](AppContainer &c) { return std::make_unique<TimedCore>(SingboxService::create(c), core); });
        // The source is wrapped here, while the core comes from the container and is therefore
        // already the TimedCore registered above. Both meters thus see the calls this repository
        // makes.
        container.provide<ProfileRepository>([this](AppContainer &c) {
            return std::make_unique<ProfileRepositoryImpl>(std::make_shared<TimedSource>(ProfileDataSource::create(c), database),
                                                           *ProfilePathResolver::create(c), c.get<SingboxService>(),
                                                           c.get<AppHttpClient>());
        });
        registerProviders(container);
        AppConfig::loadEnvironmentVariables();
        // Written before JsonPreferences opens the store, so the locale is there from its first
        // read.
        container.get<PreferencesStore>().set(QStringLiteral("locale"), QStringLiteral("en"));
        container.get<JsonPreferences>().open(container.get<PreferencesStore>());
    }

    // The order of these members matters. They are destroyed from last to first, so the container
    // and its services go before the meters they add to, the folder that holds their database
    // file, and the core's environment.
    DevCoreEnvironment devCore;
    QTemporaryDir dir;
    Meter core, database;
    AppContainer container;
};

// Sorts its own copy. For an even count it takes the upper of the two middle values: of four
// values it returns the third smallest, of seven the fourth. An empty list gives 0.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The base URL is set first so that the login goes to the local panel. The token is then passed to
// the auth state and the profile repository is initialised, both before any sync. A failed login
// or a failed init yields false.
QCoro::Task<bool> signIn(Services &s, const DevPanel &panel) {
    s.container.get<CacheManager>().setBaseUrl(panel.url().toString());
    auto signing = s.container.get<UserRepository>().login(QString::fromLatin1(DevPanel::kDemoEmail),
                                                           QString::fromLatin1(DevPanel::kDemoPassword));
    const auto token = co_await std::move(signing);
    if (!token)
        co_return false;
    s.container.get<AuthStateProvider>().login(token->authData);
    const auto ready = co_await s.container.get<ProfileRepository>().init();
    co_return bool(ready);
}

// One first sync, from the lease of the holder to the active mark.
QCoro::Task<std::optional<Round>> syncOnce(Services &s, Marks &marks, QNetworkAccessManager &bare, const QUrl &link,
                                           qint64 bytes) {
    Round r{};
    const auto bareStart = Clock::now();
    // The length check makes sure that the baseline moved the whole body; any other size ends the
    // run.
    if (co_await bareDownload(bare, link) != bytes)
        co_return std::nullopt;
    r.bare = msSince(bareStart);

    // Both are obtained before the clock starts, so whatever it costs to build them stays out of
    // the total.
    ActiveProfile &active = s.container.get<ActiveProfile>();
    SubscribeSync &sync = s.container.get<SubscribeSync>();
    s.core.ms = s.database.ms = 0;
    marks.at.clear();
    std::optional<Clock::time_point> marked;
    // Declared after marked, so it is destroyed first and the handler can no longer write to a
    // local that is gone.
    QObject watching;  // the connection ends with the round, whichever way it ends
    QObject::connect(&active, &ActiveProfile::changed, &watching, [&] {
        // Only the first change that shows the automatic profile counts; later ones leave the time
        // as it is.
        if (!marked && active.value() && active.value()->id() == kAutoProfileId)
            marked = Clock::now();
    });
    const auto start = Clock::now();
    HolderLease holder = s.container.lease<SubscribeNotifier>();
    // Waits for the sync to finish as well as for the mark, since the code below reads its
    // snapshot and then removes its profile. The extra wait does not enter the total, which ends
    // at the time taken in the handler, so the 1 ms polling does not limit its precision either.
    while (!marked || sync.busy()) {
        if (msSince(start) > 60000) {
            std::fprintf(stderr, "the sync did not mark the profile active within 60 s\n");
            co_return std::nullopt;
        }
        // Suspending gives control back to the event loop, which the sync needs in order to go on;
        // a blocking sleep here would stall it.
        co_await QCoro::sleepFor(1ms);
    }
    holder.release();
    // All four marks are needed below. Looking up an absent one with [] would insert a default
    // time point and produce a meaningless span.
    if (marks.at.size() != 4) {
        std::fprintf(stderr, "the sync did not run through: %zu of its log lines\n", marks.at.size());
        co_return std::nullopt;
    }
    const auto span = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    r.total = span(start, *marked);
    r.fetch = span(marks.at["watching active Subscribe"], marks.at["emergency: "]);
    // The hash apart, on the same file: warm, as in the sync, which hashes right after writing it.
    const Base64HashComparator comparator;
    std::vector<double> hashes;
    // Four runs, of which the first is dropped and the median of the other three is taken. With 9,
    // 5, 4 and 6 ms, the 9 goes and the result is 5.
    for (int i = 0; i < 4; ++i) {
        const auto hashStart = Clock::now();
        co_await comparator.computeBase64HashByPath(sync.snapshotPath());
        hashes.push_back(msSince(hashStart));
    }
    hashes.erase(hashes.begin());
    r.hash = median(hashes);
    // The sync downloads and hashes between these two log lines, so the hash timed apart is taken
    // off the gap. A gap of 48 ms and a hash of 5 ms leave 43 ms.
    r.snapshotDownload = span(marks.at["emergency: "], marks.at["force update"]) - r.hash;
    r.core = s.core.ms;
    r.database = s.database.ms;
    // The core and database sums of the whole round are taken off this gap. With a gap of 120 ms,
    // 80 in the core and 10 in the database, 30 remain.
    r.headers = span(marks.at["force update"], marks.at["successfully added profile"]) - r.core - r.database;
    // The hash, core and database terms cancel out here. What is left is the time from the start
    // to the first log line plus that from the last log line to the active mark; the second piece
    // is negative if the mark comes before that line.
    r.rest = r.total - r.fetch - r.snapshotDownload - r.hash - r.headers - r.core - r.database;

    // The next round starts afresh: no profile, no stored hash.
    const auto removed = co_await s.container.get<ProfileRepository>().deleteById(kAutoProfileId);
    s.container.get<CacheManager>().setCode(QStringLiteral("StoreKey.subscribeDataHash"), QString());
    if (!removed)
        co_return std::nullopt;
    co_return r;
}

// Stops at the first round that fails and returns false, upon which main prints no figures.
QCoro::Task<bool> measure(Services &s, DevPanel &panel, Marks &marks, int rounds, std::vector<Round> &out) {
    if (!co_await signIn(s, panel)) {
        std::fprintf(stderr, "could not sign in to the local panel\n");
        co_return false;
    }
    QNetworkAccessManager bare;
    // Keeps the baseline on a direct connection even where an application or system proxy is set.
    bare.setProxy(QNetworkProxy::NoProxy);
    // linkBody has to be set by now; main fills it before the event loop starts.
    const qint64 bytes = panel.options().linkBody->size();
    for (int round = -1; round < rounds; ++round) {  // round -1 warms up
        const auto r = co_await syncOnce(s, marks, bare, panel.subscribeUrl(), bytes);
        if (!r)
            co_return false;
        if (round >= 0)
            out.push_back(*r);
    }
    co_return true;
}

}  // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, so "abc", "0" and "-3" all mean one round. The
    // default of 7 is odd and so has a true middle value.
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    auto marks = std::make_shared<Marks>();
    LoggerController::setConsolePrinterForTesting(marks);
    // The marks depend on log lines reaching the printer, so this level must not be set above that
    // of the four messages Marks looks for.
    LoggerController::setMinimumLevel(LogLevel::Info);

    DevPanel::Options options;
    options.servers = 2;
    // The heading printed at the end has this number written into its text, so the two must be
    // changed together.
    options.shareLinks = 10000;
    DevPanel panel(options);
    // Set after construction because the body is made from the panel's own share links.
    panel.options().linkBody = panel.shareLinks().toBase64();  // Base64 share links whatever the user agent

    Services services;
    std::vector<Round> results;
    bool ok = false;
    // Runs once app.exec() is processing events; a quit() issued before that would have no effect
    // and the program would not end.
    QTimer::singleShot(0, [&] {
        // The lambda captures nothing and takes everything as parameters: the closure is a
        // temporary that is gone at the first suspension, while the coroutine runs on. The
        // references point to locals of main, which stay alive through app.exec(). The returned
        // task may be dropped, as a QCoro task starts at once and does not stop when its handle is
        // destroyed.
        [](Services &s, DevPanel &p, Marks &m, int n, std::vector<Round> &out, bool &done) -> QCoro::Task<void> {
            done = co_await measure(s, p, m, n, out);
            QCoreApplication::quit();
        }(services, panel, *marks, rounds, results, ok);
    });
    app.exec();
    if (!ok)
        return 1;

    // Each field gets its own median, possibly from different rounds, so the printed parts need
    // not add up exactly to the printed total.
    const auto med = [&](double Round::*field) {
        std::vector<double> values;
        for (const auto &r : results)
            values.push_back(r.*field);
        return median(values);
    };
    const double total = med(&Round::total), bare = med(&Round::bare);
    std::printf("subscription sync of 10,000 share links (%lld KiB Base64) from 127.0.0.1, median of %d rounds\n",
                static_cast<long long>(panel.options().linkBody->size() >> 10), rounds);
    std::printf("  %-44s %8.1f ms\n", "record fetch (panel call, cache write)", med(&Round::fetch));
    std::printf("  %-44s %8.1f ms\n", "download into the snapshot", med(&Round::snapshotDownload));
    std::printf("  %-44s %8.1f ms\n", "hash of the snapshot (apart, same file)", med(&Round::hash));
    std::printf("  %-44s %8.1f ms\n", "adder's header reading, files, holder", med(&Round::headers));
    std::printf("  %-44s %8.1f ms\n", "core check", med(&Round::core));
    std::printf("  %-44s %8.1f ms\n", "database", med(&Round::database));
    std::printf("  %-44s %8.1f ms\n", "rest (event loop, active mark to watchers)", med(&Round::rest));
    std::printf("  %-44s %8.1f ms\n", "whole sync, fetch to active mark", total);
    std::printf("  %-44s %8.1f ms\n", "bare download of the same bytes", bare);
    std::printf("  %-44s %8.1fx\n", "sync / bare download", total / bare);
    // The floor is the least a sync must do: move the bytes and have the core check them. With a
    // total of 300 ms, 50 bare and 170 in the core, the ratio is 300 / 220, about 1.36, a PASS.
    const double floorRatio = total / (bare + med(&Round::core));
    // The unrounded ratio is compared, so 1.504 is printed as 1.50x and still reads MISS.
    std::printf("  %-44s %8.2fx  target <= 1.5: %s\n", "sync / (bare download + core check)", floorRatio,
                floorRatio <= 1.5 ? "PASS" : "MISS");
    // A MISS does not change the exit code; 1 is returned only when the measurement did not
    // complete.
    return 0;
}
