// Cold start and idle memory of the client against a bare Qt Quick window built the same way.
//   bench_startup [runs]    prints the medians and their ratios
// Each measurement is a fresh process: the time runs from starting it until the first frame
// of its window with content has been drawn; memory is the resident size after 2 s idle.
#include "generated_plugin_registrant.h"
#include "main_window.h"
#include "platform/plugin_registry.h"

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
#include <QTimer>
#include <algorithm>
#include <cstdio>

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

// Reports the first frame drawn once the view has content, then the idle memory, then exits.
void reportWhenDrawn(QQuickView *view) {
    QObject::connect(view, &QQuickWindow::frameSwapped, view, [view] {
        static bool reported = false;
        if (reported || !view->rootObject())
            return;
        reported = true;
        std::printf("FIRST_FRAME\n");
        std::fflush(stdout);
        QTimer::singleShot(2000, [] {
            std::printf("RSS %ld\n", residentKb());
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    });
}

int runApp(int argc, char **argv) {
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

// One start in `home`: the first start in a home writes its files, a second one finds them.
// Both kinds run with the same environment, the session bus setting included.
Sample measure(const QString &mode, const QTemporaryDir &home) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    // A runtime folder of its own: a client running on this machine is not the one measured.
    QDir(home.path()).mkdir(QStringLiteral("run"));
    QFile::setPermissions(home.filePath(QStringLiteral("run")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char **argv) {
    if (argc >= 3 && QByteArray(argv[1]) == "--child")
        return QByteArray(argv[2]) == "app" ? runApp(argc, argv) : runBare(argc, argv);

    QCoreApplication driver(argc, argv);
    const int runs = argc >= 2 ? std::max(1, atoi(argv[1])) : 5;
    std::printf("session bus: %s\n", qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS") ? "set" : "not set");
    // [kind][first or second start]
    std::vector<double> starts[2][2], rss[2][2];
    const QString kinds[2] = {QStringLiteral("app"), QStringLiteral("bare")};
    for (int i = 0; i < runs; ++i) {
        for (int k = 0; k < 2; ++k) {
            QTemporaryDir home;
            for (int nth = 0; nth < 2; ++nth) {
                const Sample sample = measure(kinds[k], home);
                if (sample.startMs < 0) {
                    std::fprintf(stderr, "a run did not draw its first frame\n");
                    return 1;
                }
                starts[k][nth].push_back(sample.startMs);
                rss[k][nth].push_back(double(sample.rssKb));
            }
        }
    }
    const char *names[2] = {"first start ", "second start"};
    for (int nth = 0; nth < 2; ++nth) {
        const double as = median(starts[0][nth]), bs = median(starts[1][nth]);
        std::printf("%s to first frame: client %.1f ms, bare Qt Quick window %.1f ms, ratio %.2f (median of %d)\n",
                    names[nth], as, bs, as / bs, runs);
    }
    const double ar = median(rss[0][1]), br = median(rss[1][1]);
    std::printf("idle resident memory:      client %.1f MiB, bare Qt Quick window %.1f MiB, ratio %.2f\n", ar / 1024,
                br / 1024, ar / br);
    return 0;
}
