// The longest stall of the window's event loop while each screen opens, in the root view
// offscreen over the app's container (a real SQLite file and preferences in a temporary
// folder, the development core), signed in against the local panel, which runs on a thread
// of its own so that none of its work counts as the client's.
//   bench_screen_stalls [rounds] [--hostile] [--only=<location>]
// A round walks the shell as a person does: the store, the notices (200 of them), the orders
// (500), the invitations, the settings and back to Home, each opened from the one before. A
// screen is open once its page is on top with its content in a frame, and is watched 800 ms
// longer for late work (details, pictures, transitions). The stall is the longest gap between
// ticks of a 2 ms timer on the window's thread: what a tap waits for. Verdict per screen on
// the worst round, the first opening included: PASS under 50 ms, else MISS (exit 1).
// --hostile: the panel sends what a hostile one would: plans with feature lines of 1 MiB,
// notices whose pictures are 1 GiB answers (the newest notice, opened from the list, also a
// 4 by 4 picture declared 30000 by 9000 and one that trickles a byte every 5 s), and an update
// feed whose release notes are nearly 2 MiB (offered by the client itself once its window
// shows: timed from the home screen in place). The peak resident memory of the process (the
// panel's included) is printed beside its 400 MB limit.
// --only=<location> (as --only=/order): that screen and Home in turn. With VARCEL_BENCH_GAPS
// set, each visit's longest gap is printed with where it ended, to be matched against
// `perf record -k CLOCK_MONOTONIC`.
#include "core/router/app_router.h"
#include "stall_meter.h"
#include "views/panel_view_fixture.h"

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QEventLoop>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

namespace {

using ojson = nlohmann::ordered_json;
constexpr double kStallLimitMs = 50;
constexpr double kMemoryLimitMiB = 400;
constexpr int kWaitMs = 20000;
constexpr int kWatchAfterMs = 800;

// Runs the event loop until `done` holds or the time runs out.
bool runUntil(const std::function<bool()> &done, int ms = kWaitMs) {
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > ms)
            loop.quit();
    });
    check.start(5);
    if (!done())
        loop.exec();
    return done();
}

void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

double peakResidentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return -1;
}

// The local panel on a thread of its own.
class PanelThread {
public:
    explicit PanelThread(DevPanel::Options options) {
        m_thread.start();
        m_home.moveToThread(&m_thread);
        QMetaObject::invokeMethod(&m_home, [&] { m_panel = std::make_unique<DevPanel>(std::move(options)); },
                                  Qt::BlockingQueuedConnection);
    }
    ~PanelThread() {
        QMetaObject::invokeMethod(&m_home, [&] { m_panel.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    DevPanel &panel() { return *m_panel; }
    // Runs `work` on the panel's thread, waiting for it.
    void run(const std::function<void(DevPanel &)> &work) {
        QMetaObject::invokeMethod(&m_home, [&] { work(*m_panel); }, Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_home;
    std::unique_ptr<DevPanel> m_panel;
};

QByteArray dump(const ojson &value) { return QByteArray::fromStdString(value.dump()); }

// A reply body made as it is sent: `total` bytes, all at once or (`trickleMs`) one byte each
// period, so that a 1 GiB answer costs the panel no memory.
class MadeBody : public QIODevice {
public:
    MadeBody(qint64 total, int trickleMs) : m_left(total) {
        open(QIODevice::ReadOnly);
        if (trickleMs > 0) {
            m_ready = 0;
            m_trickle.callOnTimeout(this, [this] {
                m_ready = 1;
                Q_EMIT readyRead();
            });
            m_trickle.start(trickleMs);
        }
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return std::min(m_left, m_ready) + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return m_left == 0; }

protected:
    qint64 readData(char *data, qint64 most) override {
        const qint64 n = std::min({most, m_left, m_ready});
        std::memset(data, 'x', size_t(n));
        m_left -= n;
        if (m_trickle.isActive())
            m_ready = 0;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    qint64 m_left;
    qint64 m_ready = std::numeric_limits<qint64>::max();
    QTimer m_trickle;
};

// A notice whose pictures are what a hostile panel sends: a 1 GiB answer, a 4 by 4 picture
// declared 30000 by 9000 in a table, and one that trickles a byte every 5 s.
std::string hostileNoticeBody(const QUrl &panel) {
    const auto at = [&](const char *path) { return panel.resolved(QUrl(QString::fromLatin1(path))).toString().toStdString(); };
    return "<p>Huge: <img src=\"" + at("/hostile/huge.png") + "\"></p>"
           "<table><tr><td><img src=\"" + at("/hostile/tiny.png") + "\" width=\"30000\" height=\"9000\"></td><td>cell</td></tr></table>"
           "<p>Slow: <img src=\"" + at("/hostile/trickle.png") + "\"></p>";
}

// An update feed whose one release has notes of nearly 2 MiB (the most a feed may be).
QByteArray hugeFeed(const QUrl &download) {
    QByteArray notes;
    while (notes.size() < 2 * 1024 * 1024 - 4096)
        notes += "Faster connections and fixes. ";
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<rss version=\"2.0\" xmlns:sparkle=\"http://www.andymatuschak.org/xml-namespaces/sparkle\">\n"
           "<channel>\n<title>Varcel</title>\n<item>\n<title>Version 99.0.0</title>\n<description>" + notes +
           "</description>\n<sparkle:version>99.0.0</sparkle:version>\n<enclosure url=\"" + download.toEncoded() +
           "\" sparkle:version=\"99.0.0\" type=\"application/octet-stream\"/>\n</item>\n</channel>\n</rss>\n";
}

ojson notices(int count, const std::string &body) {
    ojson list = ojson::array();
    for (int i = count; i >= 1; --i)
        list.push_back({{"id", i}, {"title", "Notice " + std::to_string(i)}, {"content", body}, {"show", 1},
                        {"img_url", nullptr}, {"tags", ojson::array({"News"})}, {"created_at", 1700000000 + i * 3600},
                        {"updated_at", 1700000000 + i * 3600}});
    return list;
}

// The hostile panel's plans: the demo's two, each with a feature line of 1 MiB beside short ones.
ojson hostilePlans() {
    std::string words;
    while (words.size() < 1024 * 1024)
        words += "lorem ipsum dolor ";
    ojson plans = ojson::array();
    for (int id : {1, 2}) {
        const ojson lines = ojson::array({{{"feature", words}, {"support", true}}, {{"feature", "<b>Fast</b> servers"}, {"support", true}}});
        plans.push_back({{"id", id}, {"group_id", 1}, {"name", id == 1 ? "Starter" : "Professional"}, {"transfer_enable", 100},
                         {"content", lines.dump()}, {"month_price", 1500 * id}, {"quarter_price", 4000 * id},
                         {"show", 1}, {"renew", 1}, {"sort", id}, {"created_at", 1700000000}, {"updated_at", 1700000000}});
    }
    return plans;
}

struct Screen {
    const char *name;
    QString location;  // empty: a tap on the first `tap` of the page before
    const char *page;
    const char *content;  // a visible item that says the content is in
    const char *tap = nullptr;
};

struct Visit {
    double stall = 0, opened = 0;
};

class Walk {
public:
    explicit Walk(bool hostile) : m_hostile(hostile), m_panel(options(hostile)) {
        const QUrl panel = m_panel.panel().url();
        QByteArray environment = "EMERGENCY_ENABLED=true\n";
        if (hostile) {
            environment += "APP_CAST_URL=" + panel.resolved(QUrl(QString::fromLatin1(DevPanel::kAppcastPath))).toEncoded() + "\n";
            m_panel.run([panel](DevPanel &p) { serveHostile(p, panel); });
        }
        f.usePanel(m_panel.panel().bootstrapUrl(), panel, environment);
    }

    bool start() {
        f.signIn();
        f.load();
        if (::testing::UnitTest::GetInstance()->Failed() || !f.view) {
            std::fprintf(stderr, "could not sign in or load the root view\n");
            return false;
        }
        if (!runUntil([&] { return f.topPageName("shellNavigator") == QLatin1String("indexPage") && f.one("connectionButton"); })) {
            std::fprintf(stderr, "the home screen did not come\n");
            return false;
        }
        if (!f.pagesInPlace(kWaitMs))
            return false;
        meter.reset();
        // The hostile feed's release is offered by itself once the window shows: put away
        // (its opening is timed by checkUpdate).
        if (m_hostile) {
            if (!runUntil([&] { return f.one("releaseNotes") != nullptr; })) {
                std::fprintf(stderr, "the update was not offered\n");
                return false;
            }
            runFor(kWatchAfterMs);
            startStall = meter.longestMs();
            f.click(f.one("laterButton"));
            runUntil([&] { return f.one("releaseNotes") == nullptr; }, 2000);
        }
        return true;
    }
    // The longest stall from the home screen in place to the update's offer shown (hostile).
    double startStall = 0;

    std::optional<Visit> open(const Screen &screen) {
        bool framed = false;
        QObject watching;
        QObject::connect(&*f.view, &QQuickWindow::frameSwapped, &watching, [&] { framed = true; }, Qt::DirectConnection);
        QElapsedTimer clock;
        meter.reset();
        clock.start();
        if (!screen.location.isEmpty())
            f.router().go(screen.location);
        else if (QQuickItem *first = f.one(screen.tap))
            f.click(first);
        // Looked for within the top page only, and not often: the looking is work on this
        // thread too.
        const auto shown = [&] {
            QQuickItem *page = f.topPage("shellNavigator");
            return page && page->objectName() == QLatin1String(screen.page) &&
                   !itemsNamed(page, QString::fromLatin1(screen.content), true).isEmpty();
        };
        if (!runUntil(shown)) {
            std::fprintf(stderr, "%s did not open (at %s, %s on top)\n", screen.name, qPrintable(f.router().location()),
                         qPrintable(f.topPageName("shellNavigator")));
            return std::nullopt;
        }
        framed = false;
        runUntil([&] { return framed; }, 2000);
        Visit visit;
        visit.opened = clock.elapsed();
        runFor(kWatchAfterMs);
        visit.stall = meter.longestMs();
        if (qEnvironmentVariableIsSet("VARCEL_BENCH_GAPS"))
            std::fprintf(stderr, "%s: longest gap %.1f ms ending at %.6f s\n", screen.name, visit.stall, meter.longestEndSeconds());
        return visit;
    }

    RootViewFixture f;
    StallMeter meter;

private:
    // The hostile panel's pictures and update feed; its newest notice shows the pictures,
    // every notice's card a 1 GiB one.
    static void serveHostile(DevPanel &p, const QUrl &panel) {
        const auto picture = [](qint64 bytes, int trickleMs) {
            return [bytes, trickleMs](const LocalHttpServer::Hit &, QHttpServerResponder &&responder) {
                responder.write(new MadeBody(bytes, trickleMs), "image/png");
            };
        };
        p.serveRaw("/hostile/huge.png", picture(qint64(1) << 30, 0));
        p.serveRaw("/hostile/trickle.png", picture(1 << 20, 5000));
        p.serveRaw("/hostile/tiny.png", [](const LocalHttpServer::Hit &, QHttpServerResponder &&responder) {
            QImage tiny(4, 4, QImage::Format_ARGB32);
            tiny.fill(Qt::red);
            QByteArray png;
            QBuffer buffer(&png);
            tiny.save(&buffer, "PNG");
            LocalHttpServer::write(responder, 200, png, {{"Content-Type", "image/png"}});
        });
        const QByteArray feed = hugeFeed(panel.resolved(QUrl(QString::fromLatin1(DevPanel::kDownloadPath))));
        p.serveRaw(DevPanel::kAppcastPath, [feed](const LocalHttpServer::Hit &, QHttpServerResponder &&responder) {
            LocalHttpServer::write(responder, 200, feed, {{"Content-Type", "application/rss+xml"}});
        });
        ojson list = notices(200, "<p>Servers restart on <b>Saturday</b>.</p>");
        list[0]["content"] = hostileNoticeBody(panel);
        for (ojson &notice : list)
            notice["img_url"] = panel.resolved(QUrl(QStringLiteral("/hostile/huge.png"))).toString().toStdString();
        p.options().notices = dump(list);
    }

    static DevPanel::Options options(bool hostile) {
        DevPanel::Options options;
        options.orders = 500;
        options.servers = 2;
        std::string body = "<p>Servers restart on <b>Saturday</b> between 02:00 and 03:00.</p>";
        if (hostile) {
            const auto plans = std::make_shared<QByteArray>(dump(ojson{{"data", hostilePlans()}}));
            const auto byId = std::make_shared<QHash<QString, QByteArray>>();
            for (const ojson &plan : hostilePlans())
                byId->insert(QString::number(plan["id"].get<int>()), dump(ojson{{"data", plan}}));
            options.scripts.insert(QStringLiteral("/api/v1/user/plan/fetch"), [plans, byId](const LocalHttpServer::Hit &hit) {
                const QString id = QUrlQuery(hit.url).queryItemValue(QStringLiteral("id"));
                return std::optional(DevPanel::Options::Scripted{200, id.isEmpty() ? *plans : byId->value(id), 0});
            });
        }
        options.notices = dump(notices(200, body));
        return options;
    }

    bool m_hostile;
    PanelThread m_panel;
};

double worstOf(const std::vector<Visit> &visits) {
    double most = 0;
    for (const Visit &v : visits)
        most = std::max(most, v.stall);
    return most;
}
double medianOf(std::vector<Visit> visits, double Visit::*field) {
    std::sort(visits.begin(), visits.end(), [field](const Visit &a, const Visit &b) { return a.*field < b.*field; });
    return visits.empty() ? 0 : visits[visits.size() / 2].*field;
}

}  // namespace

int main(int argc, char **argv) {
    useOffscreenSoftwareWindows();
    QStandardPaths::setTestModeEnabled(true);  // nothing lands in the user's own folders
    QApplication app(argc, argv);
    int rounds = 20;
    bool hostile = false;
    QString only;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (arg == QLatin1String("--hostile"))
            hostile = true;
        else if (arg.startsWith(QLatin1String("--only=")))
            only = arg.mid(7);
        else
            rounds = std::max(1, arg.toInt());
    }

    std::vector<Screen> screens{
        {"store", QStringLiteral("/subscription"), "subscriptionPage", "planCard"},
        {"notices (200)", QStringLiteral("/notice"), "noticePage", "noticeCard"},
        {"orders (500)", QStringLiteral("/order"), "userOrderPage", "orderCard"},
        {"invitations", QStringLiteral("/recommend"), "recommendPage", "codeText"},
        {"settings", QStringLiteral("/setting"), "userSettingPage", "languageTile"},
        {"back to Home", QStringLiteral("/index"), "indexPage", "connectionButton"},
    };
    if (hostile)  // the newest notice, with the hostile pictures, from the list
        screens.insert(screens.begin() + 2, Screen{"notice details", QString(), "noticeDetailsPage", "noticeDetailsTitle", "noticeCard"});
    // --only=<location>: that screen and Home in turn.
    if (!only.isEmpty())
        std::erase_if(screens, [&](const Screen &s) { return s.location != only && s.location != QLatin1String("/index"); });
    std::vector<std::vector<Visit>> visits(screens.size());
    double startStall = 0;
    {
        Walk walk(hostile);
        if (!walk.start())
            return 1;
        startStall = walk.startStall;
        for (int round = 0; round < rounds; ++round) {
            for (size_t i = 0; i < screens.size(); ++i) {
                const auto visit = walk.open(screens[i]);
                if (!visit)
                    return 1;
                visits[i].push_back(*visit);
            }
        }
    }

    std::printf("the longest event-loop stall while a screen opens (gaps of a 2 ms timer), %d rounds, offscreen (%s)%s\n",
                rounds, qgetenv("QT_QUICK_BACKEND").constData(), hostile ? ", against a hostile panel" : "");
    std::printf("  %-16s %12s %12s %12s %12s  verdict\n", "screen", "opened in", "first round", "median", "worst round");
    bool pass = true;
    for (size_t i = 0; i < screens.size(); ++i) {
        const double worst = worstOf(visits[i]);
        pass = pass && worst < kStallLimitMs;
        std::printf("  %-16s %9.0f ms %9.1f ms %9.1f ms %9.1f ms  %s\n", screens[i].name, medianOf(visits[i], &Visit::opened),
                    visits[i].front().stall, medianOf(visits[i], &Visit::stall), worst, worst < kStallLimitMs ? "PASS" : "MISS");
    }
    if (hostile) {
        pass = pass && startStall < kStallLimitMs;
        std::printf("  %-16s %38.1f ms  %s\n", "update offered at start, notes of ~2 MiB", startStall,
                    startStall < kStallLimitMs ? "PASS" : "MISS");
    }
    const double peak = peakResidentMiB();
    std::printf("  stall limit %.0f ms on the worst round; peak resident memory %.0f MiB (the panel's included), limit %.0f MiB: %s\n",
                kStallLimitMs, peak, kMemoryLimitMiB, peak < kMemoryLimitMiB ? "PASS" : "MISS");
    return pass && peak < kMemoryLimitMiB ? 0 : 1;
}
