// Cold start and idle memory of the client against a bare Qt Quick window built the same way.
//   bench_startup [pairs]      (bench/run_startup.sh runs it as on a desktop: see there)
// Each measurement is a fresh process: the time runs from starting it until the first frame
// of its window with content has been drawn; memory is the resident size once the window has
// drawn no frame for a second. Client and bare window run in pairs, one right after the
// other (which goes first alternates), and each pair gives a ratio: the medians of the ratios
// are printed with their range, so that a change of the machine's load between runs does
// not count. Cases: a first start (new home) and a later start (the same home again, signed
// out), each on an idle disk and while another process writes to the disk; then a later start
// signed in, on both disks, where the build has the demo's environment (app/assets/demo.env):
// the bench starts the local panel (dev_panel) on the demo's port, signs in to its demo
// account once through a first start (the sign-in screen, then the intro, up to the home
// screen with its connect button), and measures later starts in that home against the bare
// window. The sign-in keeps the token in the session bus's keyring, so it runs only under the
// bus and keyring of bench/run_startup.sh, after the signed-out cases. The runtime folder is
// on tmpfs (/dev/shm), as on a desktop. Targets: a start at most 1.4 times the bare window's
// on an idle disk and 1.8 times with disk writes; memory at most 1.3 times.
#include "generated_plugin_registrant.h"
#include "main_window.h"
#include "platform/plugin_registry.h"
#include "process_limits.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QProcess>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <memory>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <cstdio>

extern char **environ;

namespace {

long residentKb() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The value of `key` in an environment file's text, or nothing.
QByteArray envValue(const QByteArray &text, const QByteArray &key) {
    for (const QByteArray &line : text.split('\n'))
        if (line.startsWith(key + '='))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

// Reports the first frame drawn once the view has content, then the memory once the window
// has drawn no frame for a second (at most ten seconds on), then exits.
void reportWhenDrawn(QQuickView *view) {
    auto *idle = new QTimer(view);
    idle->setSingleShot(true);
    idle->setInterval(1000);
    const auto report = [] {
        static bool done = false;
        if (done)
            return;
        done = true;
        std::printf("RSS %ld\n", residentKb());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    };
    QObject::connect(idle, &QTimer::timeout, report);
    QObject::connect(view, &QQuickWindow::frameSwapped, view, [view, idle, report] {
        static bool reported = false;
        if (!view->rootObject())
            return;
        idle->start();  // again after every frame
        if (reported)
            return;
        reported = true;
        std::printf("FIRST_FRAME\n");
        std::fflush(stdout);
        QTimer::singleShot(10000, report);
    });
}

// The local panel's demo account (dev_panel).
constexpr const char *kDemoEmail = "demo@varcel.test";
constexpr const char *kDemoPassword = "demo-password";

// The visible item named `name` in the window, or none.
QQuickItem *visibleItem(QQuickItem *item, const QString &name) {
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = visibleItem(child, name))
            return found;
    return nullptr;
}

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
        if (visibleItem(root, QStringLiteral("connectionButton"))) {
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
                if (visibleItem(root, QLatin1String(name)))
                    seen << QLatin1String(name);
            std::printf("NOT_SIGNED_IN after a minute; shown: %s\n", qPrintable(seen.join(QStringLiteral(", "))));
            std::fflush(stdout);
            QCoreApplication::exit(1);
            return;
        }
        // The form takes a press once its notifier is there; a press that found none is repeated.
        QQuickItem *form = visibleItem(root, QStringLiteral("loginForm"));
        QQuickItem *login = visibleItem(root, QStringLiteral("loginButton"));
        if (form && login) {
            QQuickItem *email = visibleItem(root, QStringLiteral("emailField"));
            QQuickItem *password = visibleItem(root, QStringLiteral("passwordField"));
            if (email && password && login->isEnabled() && form->property("auth").value<QObject *>() &&
                (!pressed->isValid() || pressed->elapsed() > 2000)) {
                email->setProperty("text", QString::fromLatin1(kDemoEmail));
                password->setProperty("text", QString::fromLatin1(kDemoPassword));
                pressed->start();
                QMetaObject::invokeMethod(login, "clicked");
            }
            return;
        }
        QQuickItem *intro = visibleItem(root, QStringLiteral("introPage"));
        QQuickItem *start = visibleItem(root, QStringLiteral("introStartButton"));
        if (intro && start && start->isEnabled() && !intro->property("agreed").toBool()) {
            intro->setProperty("agreed", true);
            QMetaObject::invokeMethod(start, "clicked");
        }
    });
    steps->start();
}

// As the host program starts the client; `signIn`: signs in instead of reporting a start.
int runApp(int argc, char **argv, bool signIn) {
    limitIdleMemory();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varcel"));
    QApplication::setQuitOnLastWindowClosed(false);
    QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("App")));
    auto registry = reinterpret_cast<VarcelPluginRegistryFn>(library.resolve("varcelPluginRegistry"));
    auto entry = reinterpret_cast<VarcelMainFn>(library.resolve("varcelMain"));
    if (!registry || !entry) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        return 2;
    }
    auto *window = new MainWindow();
    if (signIn)
        signInWhenAsked(window);
    else
        reportWhenDrawn(window);
    RegisterGeneratedPlugins(registry(), window);
    entry();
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

int runBare(int argc, char **argv) {
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    auto *view = new QQuickView();
    view->setFlags(Qt::Window | Qt::FramelessWindowHint);
    view->setResizeMode(QQuickView::SizeRootObjectToView);
    reportWhenDrawn(view);
    view->setInitialProperties({});
    QQmlComponent component(view->engine());
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Controls.Material\n"
                      "Pane { Label { anchors.centerIn: parent; text: \"Varcel\"; font.pixelSize: 28 } }",
                      QUrl());
    view->setContent(QUrl(), &component, component.create());
    view->resize(860, 540);
    view->show();
    return app.exec();
}

struct Sample {
    double startMs = -1;
    long rssKb = -1;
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

// The environment of a measured process (and of the sign-in) in `home`; all kinds run with
// the same one, the session bus included.
QProcessEnvironment childEnvironment(const QTemporaryDir &home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    // A runtime folder of the bench's own: a client running on this machine is not the one measured.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    return env;
}

// One start in `home`: the first start in a home writes its files, a later one finds them.
Sample measure(const QString &mode, const QTemporaryDir &home) {
    QProcess child;
    child.setProcessEnvironment(childEnvironment(home));
    child.setProcessChannelMode(QProcess::SeparateChannels);
    Sample sample;
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode});
    QByteArray out;
    while (child.state() != QProcess::NotRunning || child.bytesAvailable()) {
        child.waitForReadyRead(100);
        out += child.readAllStandardOutput();
        if (sample.startMs < 0 && out.contains("FIRST_FRAME"))
            sample.startMs = timer.nsecsElapsed() / 1e6;
        if (out.contains("RSS "))
            break;
        if (timer.elapsed() > 30000)
            break;
    }
    child.waitForFinished(5000);
    out += child.readAllStandardOutput();
    const int at = out.indexOf("RSS ");
    if (at >= 0)
        sample.rssKb = out.mid(at + 4).split('\n').value(0).trimmed().toLong();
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
    child.setProcessEnvironment(childEnvironment(home));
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

struct Pairs {
    std::vector<double> ratios, client, bare;
    void add(double c, double b) {
        client.push_back(c);
        bare.push_back(b);
        ratios.push_back(c / b);
    }
    QString text(const char *unit) const {
        const auto [low, high] = std::minmax_element(ratios.begin(), ratios.end());
        return QStringLiteral("ratio %1 (%2-%3), client %4 %6, bare window %5 %6")
            .arg(median(ratios), 0, 'f', 2)
            .arg(*low, 0, 'f', 2)
            .arg(*high, 0, 'f', 2)
            .arg(median(client), 0, 'f', 1)
            .arg(median(bare), 0, 'f', 1)
            .arg(QLatin1String(unit));
    }
};

const char *verdict(double ratio, double target) { return ratio <= target ? "PASS" : "MISS"; }

}  // namespace

int main(int argc, char **argv) {
    if (argc >= 3 && QByteArray(argv[1]) == "--child") {
        const QByteArray mode = argv[2];
        if (mode == "app" || mode == "signin")
            return runApp(argc, argv, mode == "signin");
        return mode == "env" ? printPanelAddress(argc, argv) : runBare(argc, argv);
    }

    QCoreApplication driver(argc, argv);
    const int runs = argc >= 2 ? std::max(1, atoi(argv[1])) : 7;
    std::printf("session bus: %s; runtime folder: %s\n",
                qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") ? "set" : "not set", qPrintable(runtimeFolder()));
    const QString kinds[2] = {QStringLiteral("app"), QStringLiteral("bare")};
    const char *const disks[2] = {"idle disk", "disk writes"};
    const double targets[2] = {1.4, 1.8};
    int misses = 0;
    for (int disk = 0; disk < 2; ++disk) {
        std::unique_ptr<DiskWriter> writer;
        if (disk == 1)
            writer = std::make_unique<DiskWriter>();
        Pairs starts[2], memory[2];  // [first or later start]
        for (int i = 0; i < runs; ++i) {
            QTemporaryDir homes[2];
            for (int nth = 0; nth < 2; ++nth) {
                Sample samples[2];
                for (int k : {i % 2, 1 - i % 2}) {  // which goes first alternates
                    samples[k] = measure(kinds[k], homes[k]);
                    if (samples[k].startMs < 0 || samples[k].rssKb < 0) {
                        std::fprintf(stderr, "a run did not draw its first frame\n");
                        return 1;
                    }
                }
                starts[nth].add(samples[0].startMs, samples[1].startMs);
                memory[nth].add(samples[0].rssKb / 1024.0, samples[1].rssKb / 1024.0);
            }
        }
        const char *names[2] = {"first start", "later start"};
        for (int nth = 0; nth < 2; ++nth) {
            const double ratio = median(starts[nth].ratios);
            misses += ratio > targets[disk];
            std::printf("%s, %s, to first frame: %s (%d pairs) target <= %.1f: %s\n", names[nth], disks[disk],
                        qPrintable(starts[nth].text("ms")), runs, targets[disk], verdict(ratio, targets[disk]));
        }
        if (disk == 0) {
            const double ratio = median(memory[1].ratios);
            misses += ratio > 1.3;
            std::printf("idle resident memory after a later start: %s target <= 1.3: %s\n", qPrintable(memory[1].text("MiB")),
                        verdict(ratio, 1.3));
        }
        std::fflush(stdout);
    }

    // Signed in: last, since the token stays in the session's keyring from here on.
    quint16 port = 0;
    QString obstacle = signedInObstacle(port);
    LocalPanel panel;
    QTemporaryDir signedHome;
    if (obstacle.isEmpty())
        obstacle = panel.start(port);
    if (obstacle.isEmpty()) {
        if (const QString failed = signIn(signedHome); !failed.isEmpty()) {
            std::printf("later start signed in: the sign-in against the local panel on 127.0.0.1:%u failed: %s\n", port,
                        qPrintable(failed));
            return 1;
        }
    }
    for (int disk = 0; disk < 2 && obstacle.isEmpty(); ++disk) {
        std::unique_ptr<DiskWriter> writer;
        if (disk == 1)
            writer = std::make_unique<DiskWriter>();
        Pairs starts;
        QTemporaryDir bareHome;
        for (int i = 0; i < runs; ++i) {
            Sample samples[2];
            for (int k : {i % 2, 1 - i % 2}) {
                samples[k] = measure(kinds[k], k == 0 ? signedHome : bareHome);
                if (samples[k].startMs < 0 || samples[k].rssKb < 0) {
                    std::fprintf(stderr, "a run did not draw its first frame\n");
                    return 1;
                }
            }
            starts.add(samples[0].startMs, samples[1].startMs);
        }
        const double ratio = median(starts.ratios);
        misses += ratio > targets[disk];
        std::printf("later start signed in, %s, to first frame: %s (%d pairs) target <= %.1f: %s\n", disks[disk],
                    qPrintable(starts.text("ms")), runs, targets[disk], verdict(ratio, targets[disk]));
        std::fflush(stdout);
    }
    if (!obstacle.isEmpty())
        std::printf("later start signed in: SKIP: %s\n", qPrintable(obstacle));
    return misses == 0 ? 0 : 3;
}
