#include "generated_plugin_registrant.h"
#include "main_window.h"
#include "platform/plugin_registry.h"
#include "process_limits.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QMessageBox>
#include <unistd.h>

int main(int argc, char *argv[]) {
    limitIdleMemory();
    // What the web engine needs before the application object exists: the windows share
    // their OpenGL contexts. The engine itself (over 20 MB) is loaded only when the first
    // support chat window opens, through its QML module; this is the part of
    // QtWebEngineQuick::initialize() that must come first, without linking the engine.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // Run as root, the engine's sandbox refuses to start: only then it is turned off.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qWarning("running as root: the web engine's sandbox is turned off for the support chat window");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Varcel"));
    QApplication::setApplicationVersion(QStringLiteral(VARCEL_VERSION));
    // The app stays reachable from the tray after its window is closed.
    QApplication::setQuitOnLastWindowClosed(false);

    QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("App")));
    library.setLoadHints(QLibrary::ExportExternalSymbolsHint);
    auto registry = reinterpret_cast<VarcelPluginRegistryFn>(library.resolve("varcelPluginRegistry"));
    auto entry = reinterpret_cast<VarcelMainFn>(library.resolve("varcelMain"));
    if (!registry || !entry) {
        QMessageBox::critical(nullptr, QStringLiteral("Varcel"),
                              QStringLiteral("The application library could not be loaded: %1").arg(library.errorString()));
        return 1;
    }

    auto *window = new MainWindow();  // kept for the life of the process
    RegisterGeneratedPlugins(registry(), window);
    entry();
    const int status = app.exec();
    library.setLoadHints({});  // the library stays loaded until the process ends
    return status;
}
