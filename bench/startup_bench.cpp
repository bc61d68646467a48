// Start-up and idle memory of the client as the user waits for it, against a bare Qt Quick
// window of the same size on the same renderer.
//   bench_startup [--pairs=N] [--cpus=LIST] [--renderers=software,gl]
//   bench_startup --child app|bare [--exit-at-frame]     one start, to measure from outside
// (bench/run_startup.sh runs it as on a desktop: see there.)
// Each start is a fresh process. The client runs the host program's own set-up (host_setup.h:
// its attributes, its settings, its app library); its clock runs from starting the process to
// the first frame that shows the sign-in form (signed out) or the home screen's connect button
// (signed in), shown meaning visible, not transparent and inside the window. The bare window's
// clock stops at the first frame that shows its label. Memory is read once the window has
// drawn no frame for a second: resident (Rss), proportional (Pss) and peak resident.
// Client and bare window run in pairs, one right after the other (which goes first
// alternates), and each pair gives a ratio: the median of the ratios is the verdict, printed
// with its range, so that a change of the machine's load between pairs does not count.
// Renderers: the software scene graph (as under a virtual display and in CI) and, where the
// display offers it, OpenGL. Cases: a first start (new home) and a later start (same home,
// signed out), on an idle disk and while another process writes to the disk; then later starts
// signed in, where the build has the demo's environment (app/assets/demo.env): the bench starts
// the local panel (dev_panel) on the demo's port, signs in to its demo account once through a
// first start, and measures later starts in that home. The sign-in keeps the token in the
// session bus's keyring, so it runs only under the bus and keyring of bench/run_startup.sh.
// The runtime folder is on tmpfs (/dev/shm), as on a desktop. --cpus pins every measured
// process to those processors.
#include "generated_plugin_registrant.h"
#include "host_setup.h"
#include "main_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QLibrary>
#include <QProcess>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>

extern char **environ;

namespace {

qint64 monotonicNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double cpuMs() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The value in kB of the line `key` in a /proc file of this process, or -1.
long procKb(const char *file, const QByteArray &key) {
    QFile status(QString::fromLatin1(file));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The value of `key` in an environment file's text, or nothing.
QByteArray envValue(const QByteArray &text, const QByteArray &key) {
    for (const QByteArray &line : text.split('\n'))
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

// The item named `name` when the user sees it: visible, not transparent along its ancestors,
// of some size and inside the window (a page sliding in is not shown yet).
QQuickItem *shownItem(QQuickItem *item, const QString &name) {
    if (!item || !item->isVisible() || item->opacity() <= 0)
        return nullptr;
    if (item->objectName() == name) {
        QQuickWindow *window = item->window();
        const QRectF onScreen = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        if (!window || onScreen.isEmpty() || !QRectF(0, 0, window->width(), window->height()).contains(onScreen.center()))
            return nullptr;
        return item;
    }
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = shownItem(child, name))
            return found;
    return nullptr;
}

const char *graphicsApiName(QQuickWindow *window) {
    QSGRendererInterface *renderer = window->rendererInterface();
    if (!renderer)
        return "unknown";
    switch (renderer->graphicsApi()) {
    case QSGRendererInterface::Software:
        return "software";
    case QSGRendererInterface::OpenGL:
        return "opengl";
    default:
        return "other";
    }
}

// Prints "SHOWN <monotonic ns> <cpu ms> <graphics api>" for the first frame that shows the
// item named `target`, then, once the window has drawn no frame for a second (at most ten
// seconds on), "MEMORY <rss> <pss> <peak rss>" in kB, and exits. With `exitAtFrame` it exits at
// once after the frame, so that a measure from outside times the same span.
void reportWhenShown(QQuickWindow *window, const QString &target, bool exitAtFrame) {
    auto *idle = new QTimer(window);
    idle->setSingleShot(true);
    idle->setInterval(1000);
    const auto report = [] {
        static bool done = false;
        if (done)
            return;
        done = true;
        std::printf("MEMORY %ld %ld %ld\n", procKb("/proc/self/status", "VmRSS:"),
                    procKb("/proc/self/smaps_rollup", "Pss:"), procKb("/proc/self/status", "VmHWM:"));
        std::fflush(stdout);
        QCoreApplication::exit(0);
    };
    QObject::connect(idle, &QTimer::timeout, report);
    // Before each frame is synchronised, on the window's thread: what this frame will show.
    auto armed = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(window, &QQuickWindow::afterAnimating, window, [window, target, armed] {
        if (!*armed && shownItem(window->contentItem(), target))
            *armed = true;
    }, Qt::DirectConnection);
    // Possibly on the render thread: only the clock and the line.
    auto reported = std::make_shared<std::atomic<bool>>(false);
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window, armed, reported, exitAtFrame] {
        if (!*armed || reported->exchange(true))
            return;
        std::printf("SHOWN %lld %.1f %s\n", static_cast<long long>(monotonicNs()), cpuMs(), graphicsApiName(window));
        std::fflush(stdout);
        if (exitAtFrame)
            std::_Exit(0);
    }, Qt::DirectConnection);
    // After every frame, on the window's own thread: the idle second starts again.
    QObject::connect(window, &QQuickWindow::frameSwapped, idle, [idle, reported, report] {
        if (!*reported)
            return;
        idle->start();
        static bool capped = false;
        if (!capped) {
            capped = true;
            QTimer::singleShot(10000, report);
        }
    }, Qt::QueuedConnection);
}

// The local panel's demo account (dev_panel).
constexpr const char *kDemoEmail = "demo@varcel.test";
constexpr const char *kDemoPassword = "demo-password";
const QString kSignInForm = QStringLiteral("loginForm");
const QString kConnectButton = QStringLiteral("connectionButton");

// Signs in as a user would on a first start: the demo account's e-mail and password on the
// sign-in screen and "Log in", then the terms agreed and Start on the intro. Once the home
// screen shows its connect button, the client gets two more seconds to keep what it fetched,
// then exits; "SIGNED_IN" is printed before. Gives up after a minute, printing what it saw.
void signInWhenAsked(QQuickView *view) {
    auto *steps = new QTimer(view);
    steps->setInterval(100);
    QElapsedTimer clock;
    clock.start();
    auto pressed = std::make_shared<QElapsedTimer>();  // since the last press on "Log in"
    QObject::connect(steps, &QTimer::timeout, view, [view, steps, clock, pressed] {
        QQuickItem *root = view->contentItem();
        if (shownItem(root, kConnectButton)) {
            steps->stop();
            std::printf("SIGNED_IN\n");
            std::fflush(stdout);
            QTimer::singleShot(2000, [] { QCoreApplication::exit(0); });
            return;
        }
        if (clock.elapsed() > 60000) {
            steps->stop();
            QStringList seen;
            for (const char *name : {"loginPage", "loginButton", "introPage", "introStartButton", "bootstrapRetryDialog"})
                if (shownItem(root, QLatin1String(name)))
                    seen << QLatin1String(name);
            std::printf("NOT_SIGNED_IN after a minute; shown: %s\n", qPrintable(seen.join(QStringLiteral(", "))));
            std::fflush(stdout);
            QCoreApplication::exit(1);
            return;
        }
        // The form takes a press once its notifier is there; a press that found none is repeated.
        QQuickItem *form = shownItem(root, kSignInForm);
        QQuickItem *login = shownItem(root, QStringLiteral("loginButton"));
        if (form && login) {
            QQuickItem *email = shownItem(root, QStringLiteral("emailField"));
            QQuickItem *password = shownItem(root, QStringLiteral("passwordField"));
            if (email && password && login->isEnabled() && form->property("auth").value<QObject *>() &&
                (!pressed->isValid() || pressed->elapsed() > 2000)) {
                email->setProperty("text", QString::fromLatin1(kDemoEmail));
                password->setProperty("text", QString::fromLatin1(kDemoPassword));
                pressed->start();
                QMetaObject::invokeMethod(login, "clicked");
            }
            return;
        }
        QQuickItem *intro = shownItem(root, QStringLiteral("introPage"));
        QQuickItem *start = shownItem(root, QStringLiteral("introStartButton"));
        if (intro && start && start->isEnabled() && !intro->property("agreed").toBool()) {
            intro->setProperty("agreed", true);
            QMetaObject::invokeMethod(start, "clicked");
        }
    });
    steps->start();
}

// The host program's start (host/main.cpp), with the window watched. `target`: the item whose
// first shown frame is reported; empty: signs in instead.
int runApp(int argc, char **argv, const QString &target, bool exitAtFrame) {
    prepareHostProcess();
    QApplication app(argc, argv);
    configureHostApplication();
    QLibrary library;
    const AppLibraryEntries appLibrary = loadAppLibrary(library);
    if (!appLibrary.entry) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        return 2;
    }
    auto *window = new MainWindow();
    if (target.isEmpty())
        signInWhenAsked(window);
    else
        reportWhenShown(window, target, exitAtFrame);
    RegisterGeneratedPlugins(appLibrary.registry(), window);
    appLibrary.entry();
    return app.exec();
}

// Prints the panel address of the environment compiled into the app library.
int printPanelAddress(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("App")));
    if (!library.load()) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        return 2;
    }
    QFile env(QStringLiteral(":/assets/.env"));
    if (!env.open(QIODevice::ReadOnly))
        return 2;
    std::printf("%s\n", envValue(env.readAll(), "API_BASE_URL").constData());
    return 0;
}

// The floor: a Qt Quick window of the client's size and style showing one label.
int runBare(int argc, char **argv, bool exitAtFrame) {
    QGuiApplication app(argc, argv);
    auto *view = new QQuickView();
    view->setFlags(Qt::Window);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    reportWhenShown(view, QStringLiteral("bareLabel"), exitAtFrame);
    QQmlComponent component(view->engine());
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Controls.Material\n"
                      "Pane { Label { objectName: \"bareLabel\"; anchors.centerIn: parent; text: \"Varcel\"; "
                      "font.pixelSize: 28 } }",
                      QUrl());
    view->setContent(QUrl(), &component, component.create());
    view->resize(860, 540);
    view->show();
    return app.exec();
}

int runChild(int argc, char **argv) {
    const QByteArray mode = argv[2];
    const bool exitAtFrame = argc >= 4 && QByteArray(argv[3]) == "--exit-at-frame";
    if (mode == "app")
        return runApp(argc, argv, kSignInForm, exitAtFrame);
    if (mode == "home")
        return runApp(argc, argv, kConnectButton, exitAtFrame);
    if (mode == "signin")
        return runApp(argc, argv, QString(), false);
    if (mode == "env")
        return printPanelAddress(argc, argv);
    return runBare(argc, argv, exitAtFrame);
}

struct Sample {
    double startMs = -1;
    double cpuMs = -1;
    QByteArray api;
    long rssKb = -1, pssKb = -1, peakKb = -1;
};

// The runtime folder of the measured processes, on tmpfs as a desktop session's is.
QString runtimeFolder() {
    static QTemporaryDir *run = [] {
        auto *dir = new QTemporaryDir(QStringLiteral("/dev/shm/varcel-bench-XXXXXX"));
        QFile::setPermissions(dir->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return dir;
    }();
    return run->path();
}

enum class Renderer { software, gl };
const char *rendererName(Renderer renderer) { return renderer == Renderer::software ? "software" : "gl"; }

struct Options {
    int pairs = 7;
    QList<int> cpus;
    QList<Renderer> renderers{Renderer::software, Renderer::gl};
};

// The environment of a measured process (and of the sign-in) in `home`; both kinds run with
// the same one, the session bus included, and the renderer's settings.
QProcessEnvironment childEnvironment(const QTemporaryDir &home, Renderer renderer) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    // A runtime folder of the bench's own: a client running on this machine is not the one measured.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    env.remove(QStringLiteral("QMLSCENE_DEVICE"));
    if (renderer == Renderer::software) {
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        env.remove(QStringLiteral("QSG_RHI_BACKEND"));
    } else {
        env.remove(QStringLiteral("QT_QUICK_BACKEND"));
        env.insert(QStringLiteral("QSG_RHI_BACKEND"), QStringLiteral("opengl"));
    }
    return env;
}

void pin(QProcess &child, const QList<int> &cpus) {
    if (cpus.isEmpty())
        return;
    child.setChildProcessModifier([cpus] {
        cpu_set_t set;
        CPU_ZERO(&set);
        for (int cpu : cpus)
            CPU_SET(cpu, &set);
        sched_setaffinity(0, sizeof set, &set);
    });
}

// How long a start may take to show its screen and settle, on a loaded machine too.
constexpr int kStartLimitMs = 60000;

// One start of `mode` in `home`: the first start in a home writes its files, a later one finds them.
Sample measure(const QString &mode, const QTemporaryDir &home, Renderer renderer, const Options &options) {
    QProcess child;
    child.setProcessEnvironment(childEnvironment(home, renderer));
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    pin(child, options.cpus);
    Sample sample;
    const qint64 started = monotonicNs();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    QByteArray out;
    QElapsedTimer timer;
    timer.start();
    while ((child.state() != QProcess::NotRunning || child.bytesAvailable()) && !out.contains("MEMORY ") &&
           timer.elapsed() < kStartLimitMs) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
    }
    child.waitForFinished(5000);
    if (child.state() != QProcess::NotRunning) {
        child.kill();
        child.waitForFinished(3000);
    }
    out += child.readAllStandardOutput();
    for (const QByteArray &line : out.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.value(0) == "SHOWN" && words.size() >= 4) {
            sample.startMs = (words[1].toLongLong() - started) / 1e6;
            sample.cpuMs = words[2].toDouble();
            sample.api = words[3];
        } else if (words.value(0) == "MEMORY" && words.size() >= 4) {
            sample.rssKb = words[1].toLong(), sample.pssKb = words[2].toLong(), sample.peakKb = words[3].toLong();
        }
    }
    return sample;
}

// Ends a child process of the bench: asked first, then killed.
void endChild(QProcess &child) {
    if (child.state() == QProcess::NotRunning)
        return;
    child.terminate();
    if (!child.waitForFinished(3000)) {
        child.kill();
        child.waitForFinished(3000);
    }
}

// Signs in once in `home` through a first start of the client; what went wrong, or nothing.
QString signIn(const QTemporaryDir &home) {
    QProcess child;
    child.setProcessEnvironment(childEnvironment(home, Renderer::software));
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.setStandardErrorFile(QProcess::nullDevice());
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("signin")});
    const bool ended = child.waitForFinished(75000);
    const QByteArray out = child.readAllStandardOutput();  // the client's log lines among the bench's
    endChild(child);
    if (ended && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0 && out.contains("SIGNED_IN"))
        return {};
    if (!ended)
        return QStringLiteral("the sign-in did not end within 75 s");
    if (const int at = out.indexOf("NOT_SIGNED_IN"); at >= 0)
        return QString::fromUtf8(out.mid(at).split('\n').value(0));
    return QStringLiteral("the client ended with %1 before signing in").arg(child.exitCode());
}

// The local panel (build/bin/dev_panel) on a port of 127.0.0.1, for as long as it lives. Its
// output goes to a file, so that it never waits for the bench to read it.
class LocalPanel {
public:
    // What kept it from starting, or nothing once it took its ports.
    QString start(quint16 port) {
        const QString program = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("dev_panel"));
        if (!QFile::exists(program))
            return QStringLiteral("there is no %1 (build the dev_panel target)").arg(program);
        const QString log = m_dir.filePath(QStringLiteral("panel.log"));
        m_process.setStandardOutputFile(log);
        m_process.setStandardErrorFile(log);
        // The SOCKS server on any free port: only the panel's own port is fixed by the build.
        m_process.start(program, {QStringLiteral("--port=%1").arg(port), QStringLiteral("--socks-port=0")});
        QElapsedTimer timer;
        timer.start();
        QFile file(log);
        while (timer.elapsed() < 15000) {
            if (m_process.waitForFinished(100) || m_process.state() == QProcess::NotRunning) {
                file.open(QIODevice::ReadOnly);
                const QString said = QString::fromUtf8(file.readAll().trimmed()).replace(QLatin1Char('\n'), QLatin1String("; "));
                return QStringLiteral("the local panel on 127.0.0.1:%1 ended at start: %2").arg(port).arg(said);
            }
            if (file.open(QIODevice::ReadOnly)) {
                const bool ready = file.readAll().contains("Local panel: ");
                file.close();
                if (ready)
                    return {};
            }
        }
        endChild(m_process);
        return QStringLiteral("the local panel did not get ready within 15 s");
    }
    ~LocalPanel() { endChild(m_process); }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

// The panel address of the environment compiled into the app library (empty if unknown).
QUrl builtPanelAddress() {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), QStringLiteral("env")});
    if (!child.waitForFinished(15000))
        endChild(child);
    return QUrl(QString::fromUtf8(child.readAllStandardOutput().trimmed()));
}

// Why the signed-in case cannot run here, or nothing; `port`: the demo panel's.
QString signedInObstacle(quint16 &port) {
    QFile demoFile(QStringLiteral(VARCEL_DEMO_ENV_FILE));
    if (!demoFile.open(QIODevice::ReadOnly))
        return QStringLiteral("the demo's environment file %1 cannot be read").arg(demoFile.fileName());
    const QUrl demo(QString::fromUtf8(envValue(demoFile.readAll(), "API_BASE_URL")));
    const QUrl built = builtPanelAddress();
    if (built != demo || demo.host() != QLatin1String("127.0.0.1") || demo.port() <= 0)
        return QStringLiteral("the build's environment is not the demo's: its panel address (API_BASE_URL) is %1, the "
                              "demo's local panel is %2 (configure with -DVARCEL_ENV_FILE=app/assets/demo.env)")
            .arg(built.isEmpty() ? QStringLiteral("empty") : built.toString(), demo.toString());
    port = quint16(demo.port());
    if (qEnvironmentVariable("VARCEL_BENCH_OWN_BUS") != QLatin1String("1"))
        return QStringLiteral("not under the session bus and keyring of bench/run_startup.sh: the sign-in would keep the "
                              "demo's token in this desktop's keyring");
    return {};
}

// Another process writing to the disk the homes are on, bypassing the page cache, as long as
// it lives: dd runs of 256 MiB one after the other over the same file.
class DiskWriter {
public:
    DiskWriter() : m_file(QFile::encodeName(m_dir.filePath(QStringLiteral("load")))) {
        m_thread = std::thread([this] {
            const std::string of = "of=" + m_file.toStdString();
            while (!m_stop) {
                const char *args[] = {"dd", "if=/dev/zero", of.c_str(), "bs=1M", "count=256", "oflag=direct",
                                      "conv=notrunc", "status=none", nullptr};
                pid_t pid = -1;
                if (posix_spawnp(&pid, "dd", nullptr, nullptr, const_cast<char **>(args), environ) != 0)
                    return;
                m_running = pid;
                int status = 0;
                waitpid(pid, &status, 0);
                m_running = -1;
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    return;
            }
        });
        QThread::msleep(300);
    }
    ~DiskWriter() {
        m_stop = true;
        if (const pid_t pid = m_running; pid > 0)
            kill(pid, SIGTERM);
        m_thread.join();
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_file;
    std::atomic<bool> m_stop{false};
    std::atomic<pid_t> m_running{-1};
    std::thread m_thread;
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Figures of the client and the bare window, pair by pair.
struct Pairs {
    std::vector<double> ratios, client, bare;
    void add(double c, double b) {
        client.push_back(c);
        bare.push_back(b);
        ratios.push_back(c / b);
    }
    double ratio() const { return median(ratios); }
    QString text(const char *unit) const {
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        return QStringLiteral("%1x (%2-%3), client %4 %6, bare window %5 %6")
            .arg(median(ratios), 0, 'f', 2)
            .arg(*low, 0, 'f', 2)
            .arg(*high, 0, 'f', 2)
            .arg(median(client), 0, 'f', 1)
            .arg(median(bare), 0, 'f', 1)
            .arg(QLatin1String(unit));
    }
};

// The figures of one case, each over the same pairs.
struct CaseFigures {
    Pairs start, cpu, rss, pss, peak;
    void add(const Sample &client, const Sample &bare) {
        start.add(client.startMs, bare.startMs);
        cpu.add(client.cpuMs, bare.cpuMs);
        rss.add(client.rssKb / 1024.0, bare.rssKb / 1024.0);
        pss.add(client.pssKb / 1024.0, bare.pssKb / 1024.0);
        peak.add(client.peakKb / 1024.0, bare.peakKb / 1024.0);
    }
};

class Report {
public:
    // A figure with its target: PASS or MISS.
    void verdict(const QString &what, const Pairs &pairs, const char *unit, double target) {
        const bool pass = pairs.ratio() <= target;
        m_misses += !pass;
        std::printf("%s: %s (%zu pairs) target <= %.1fx: %s\n", qPrintable(what), qPrintable(pairs.text(unit)),
                    pairs.ratios.size(), target, pass ? "PASS" : "MISS");
        std::fflush(stdout);
    }
    // A figure shown beside, without a target.
    void figure(const QString &what, const Pairs &pairs, const char *unit) {
        std::printf("%s: %s\n", qPrintable(what), qPrintable(pairs.text(unit)));
        std::fflush(stdout);
    }
    int misses() const { return m_misses; }

private:
    int m_misses = 0;
};

// Measures one pair: which kind goes first alternates with `round`. A pair where a start
// showed nothing within the time is measured again, twice at most; false when it still did not.
bool measurePair(int round, const QString &clientMode, const QTemporaryDir &clientHome, const QTemporaryDir &bareHome,
                 Renderer renderer, const Options &options, CaseFigures &figures) {
    const QString modes[2] = {clientMode, QStringLiteral("bare")};
    const QTemporaryDir *homes[2] = {&clientHome, &bareHome};
    for (int attempt = 0; attempt < 3; ++attempt) {
        Sample samples[2];
        bool shown = true;
        for (int k : {round % 2, 1 - round % 2}) {
            samples[k] = measure(modes[k], *homes[k], renderer, options);
            if (samples[k].startMs < 0 || samples[k].rssKb < 0) {
                std::printf("a start of the %s on %s did not show its screen within %d s%s\n",
                            k == 0 ? "client" : "bare window", rendererName(renderer), kStartLimitMs / 1000,
                            attempt < 2 ? ": the pair again" : "");
                shown = false;
                break;
            }
        }
        if (shown) {
            figures.add(samples[0], samples[1]);
            return true;
        }
    }
    return false;
}

// Why OpenGL cannot be measured here, or nothing: a bare window must draw with it.
QString glObstacle(const Options &options) {
    QTemporaryDir home;
    const Sample probe = measure(QStringLiteral("bare"), home, Renderer::gl, options);
    if (probe.startMs < 0)
        return QStringLiteral("a window on OpenGL showed nothing within %1 s").arg(kStartLimitMs / 1000);
    if (probe.api != "opengl")
        return QStringLiteral("the display offers no OpenGL: a window asking for it drew with %1")
            .arg(QString::fromLatin1(probe.api));
    return {};
}

// Signed out: first and later starts to the sign-in form, on an idle disk and (software only)
// with disk writes.
bool measureSignedOut(Renderer renderer, const Options &options, Report &report) {
    const QString name = QString::fromLatin1(rendererName(renderer));
    const int disks = renderer == Renderer::software ? 2 : 1;
    for (int disk = 0; disk < disks; ++disk) {
        std::unique_ptr<DiskWriter> writer;
        if (disk == 1)
            writer = std::make_unique<DiskWriter>();
        CaseFigures figures[2];  // first, later start
        for (int round = 0; round < options.pairs; ++round) {
            QTemporaryDir homes[2];
            for (int nth = 0; nth < 2; ++nth)
                if (!measurePair(round, QStringLiteral("app"), homes[0], homes[1], renderer, options, figures[nth]))
                    return false;
        }
        const QString where = disk == 0 ? QStringLiteral("idle disk") : QStringLiteral("disk writes");
        const double target = renderer == Renderer::gl ? 1.3 : disk == 0 ? 1.5 : 1.9;
        report.verdict(QStringLiteral("%1, first start to the sign-in form, %2").arg(name, where), figures[0].start, "ms",
                       target);
        report.verdict(QStringLiteral("%1, later start to the sign-in form, %2").arg(name, where), figures[1].start, "ms",
                       target);
        report.figure(QStringLiteral("%1, cpu of a later start to the sign-in form, %2").arg(name, where), figures[1].cpu,
                      "ms");
        if (disk != 0)
            continue;
        if (renderer == Renderer::software) {
            report.verdict(QStringLiteral("%1, Rss at the sign-in form").arg(name), figures[1].rss, "MiB", 1.6);
            report.figure(QStringLiteral("%1, Pss at the sign-in form").arg(name), figures[1].pss, "MiB");
        } else {
            report.verdict(QStringLiteral("%1, peak Rss at the sign-in form").arg(name), figures[1].peak, "MiB", 1.2);
            report.figure(QStringLiteral("%1, Rss at the sign-in form").arg(name), figures[1].rss, "MiB");
        }
    }
    return true;
}

// Signed in, software scene graph: later starts to the home screen's connect button.
int measureSignedIn(const Options &options, Report &report) {
    quint16 port = 0;
    QString obstacle = signedInObstacle(port);
    LocalPanel panel;
    QTemporaryDir signedHome;
    if (obstacle.isEmpty())
        obstacle = panel.start(port);
    if (!obstacle.isEmpty()) {
        std::printf("later start signed in: SKIP: %s\n", qPrintable(obstacle));
        return 0;
    }
    if (const QString failed = signIn(signedHome); !failed.isEmpty()) {
        std::printf("later start signed in: the sign-in against the local panel on 127.0.0.1:%u failed: %s\n", port,
                    qPrintable(failed));
        return 1;
    }
    for (int disk = 0; disk < 2; ++disk) {
        std::unique_ptr<DiskWriter> writer;
        if (disk == 1)
            writer = std::make_unique<DiskWriter>();
        CaseFigures figures;
        QTemporaryDir bareHome;
        for (int round = 0; round < options.pairs; ++round)
            if (!measurePair(round, QStringLiteral("home"), signedHome, bareHome, Renderer::software, options, figures))
                return 1;
        const QString where = disk == 0 ? QStringLiteral("idle disk") : QStringLiteral("disk writes");
        report.verdict(QStringLiteral("software, later start signed in to the connect button, %1").arg(where),
                       figures.start, "ms", disk == 0 ? 1.8 : 1.9);
        if (disk == 0) {
            report.verdict(QStringLiteral("software, Rss at the home screen"), figures.rss, "MiB", 1.7);
            report.figure(QStringLiteral("software, Pss at the home screen"), figures.pss, "MiB");
        }
    }
    return 0;
}

Options parseOptions(const QStringList &arguments) {
    Options options;
    for (const QString &argument : arguments.mid(1)) {
        if (argument.startsWith(QLatin1String("--pairs=")))
            options.pairs = std::max(1, argument.mid(8).toInt());
        else if (argument.startsWith(QLatin1String("--cpus=")))
            for (const QString &cpu : argument.mid(7).split(QLatin1Char(','), Qt::SkipEmptyParts))
                options.cpus << cpu.toInt();
        else if (argument.startsWith(QLatin1String("--renderers="))) {
            options.renderers.clear();
            for (const QString &renderer : argument.mid(12).split(QLatin1Char(','), Qt::SkipEmptyParts))
                options.renderers << (renderer == QLatin1String("gl") ? Renderer::gl : Renderer::software);
        }
    }
    return options;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return runChild(argc, argv);

    QCoreApplication driver(argc, argv);
    const Options options = parseOptions(QCoreApplication::arguments());
    std::printf("session bus: %s; runtime folder: %s; ratios are client / bare window, median of the pairs (min-max)\n",
                qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") ? "set" : "not set", qPrintable(runtimeFolder()));
    Report report;
    for (Renderer renderer : options.renderers) {
        if (renderer == Renderer::gl) {
            if (const QString obstacle = glObstacle(options); !obstacle.isEmpty()) {
                std::printf("gl: SKIP: %s\n", qPrintable(obstacle));
                continue;
            }
        }
        if (!measureSignedOut(renderer, options, report))
            return 1;
    }
    // Signed in: last, since the token stays in the session's keyring from here on.
    if (options.renderers.contains(Renderer::software) && measureSignedIn(options, report) != 0)
        return 1;
    return report.misses() == 0 ? 0 : 3;
}
