#include "generated_plugin_registrant.h"
#include "main_window.h"
#include "platform/plugin_registry.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QMessageBox>

int main(int argc, char *argv[]) {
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
