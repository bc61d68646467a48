// Cold start and idle memory of the client against a bare Qt Quick window built the same way.
//   bench_startup [pairs]      (bench/run_startup.sh runs it as on a desktop: see there)
// Each measurement is a fresh process: the time runs from starting it until the first frame
// of its window with content has been drawn; memory is the resident size once the window has
// drawn no frame for a second. Client and bare window run in pairs, one right after the
// other (which goes first alternates), and each pair gives a ratio: the medians of the ratios
// are printed with their range, so that a change of the machine's load between runs does
// not count. Cases: a first start (new home) and a later start (the same home again, signed
// out), each on an idle disk and while another process writes to the disk. The runtime
// folder is on tmpfs (/dev/shm), as on a desktop. Targets: a start at most 1.4 times the bare
// window's on an idle disk and 1.8 times with disk writes; memory at most 1.3 times.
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

// As the host program starts the client.
int runApp(int argc, char **argv) {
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
    reportWhenDrawn(window);
    RegisterGeneratedPlugins(registry(), window);
    entry();
    return app.exec();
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

// One start in `home`: the first start in a home writes its files, a later one finds them.
// Both kinds run with the same environment, the session bus included.
Sample measure(const QString &mode, const QTemporaryDir &home) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    // A runtime folder of the bench's own: a client running on this machine is not the one measured.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder());
    child.setProcessEnvironment(env);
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
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return QByteArray(argv[2]) == "app" ? runApp(argc, argv) : runBare(argc, argv);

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
    }
    return misses == 0 ? 0 : 3;
}
