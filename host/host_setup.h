#pragma once

#include "core/platform/plugin_registry.h"
#include "core/platform/scene_graph.h"
#include "process_limits.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <unistd.h>

// What the host program sets up around its application object. The start-up benchmark runs
// the same, so that it measures the program as shipped.

// Before the application object exists.
inline void prepareHostProcess() {
    limitIdleMemory();
    // The engine itself (over 20 MB) is loaded only when the first support chat window opens.
    shareGraphicsContextsForWebEngine();
    // Run as root, the engine's sandbox refuses to start: only then it is turned off.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        qWarning("running as root: the web engine's sandbox is turned off for the support chat window");
    }
}

// Right after the application object.
inline void configureHostApplication() {
    QApplication::setApplicationName(QStringLiteral("Varcel"));
    QApplication::setApplicationVersion(QStringLiteral(VARCEL_VERSION));
    // The app stays reachable from the tray after its window is closed.
    QApplication::setQuitOnLastWindowClosed(false);
}

struct AppLibraryEntries {
    VarcelPluginRegistryFn registry = nullptr;
    VarcelMainFn entry = nullptr;
};

// The app library beside the program; both entries null when it cannot be loaded.
inline AppLibraryEntries loadAppLibrary(QLibrary &library) {
    library.setFileName(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("App")));
    library.setLoadHints(QLibrary::ExportExternalSymbolsHint);
    AppLibraryEntries entries{reinterpret_cast<VarcelPluginRegistryFn>(library.resolve("varcelPluginRegistry")),
                              reinterpret_cast<VarcelMainFn>(library.resolve("varcelMain"))};
    if (!entries.registry || !entries.entry)
        return {};
    return entries;
}
