/*
 * Starts the program in a fixed order: process settings before the application object, application
 * settings after it, then the library, the plug-ins and the library's own entry, all ahead of the
 * event loop.
 */
#include "generated_plugin_registrant.h"
#include "main_window.h"
#include "host_setup.h"

#include <QApplication>
#include <QLibrary>
#include <QMessageBox>

int main(int argc, char *argv[]) {
    prepareHostProcess();
    QApplication app(argc, argv);
    configureHostApplication();

    QLibrary library;
    const AppLibraryEntries appLibrary = loadAppLibrary(library);
    // loadAppLibrary fills both entries or neither, so this test covers registry too.
    if (!appLibrary.entry) {
        QMessageBox::critical(nullptr, QStringLiteral("Varcel"),
                              QStringLiteral("The application library could not be loaded: %1").arg(library.errorString()));
        return 1;
    }

    auto *window = new MainWindow();  // kept for the life of the process
    RegisterGeneratedPlugins(appLibrary.registry(), window);
    appLibrary.entry();
    const int status = app.exec();
    library.setLoadHints({});  // the library stays loaded until the process ends
    return status;
}
