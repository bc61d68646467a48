#pragma once

#include "core/logger/logger.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>

class AppContainer;
class WindowFrame;
class QQmlEngine;

// The labelled, timed start-up sequence of the application.
class Bootstrap {
public:
    struct Options {
        QString envPath = QStringLiteral(":/assets/.env");
        // Mounts the screen tree; the default loads the root view into the main window.
        std::function<void(AppContainer &)> mount;
        // Brings the window up with a start-up indicator before the sign-in check, which may
        // wait on the panel or the keyring; told whether silent start is on.
        std::function<void(AppContainer &, bool silentStart)> showProgress;
    };

    Bootstrap(AppContainer &container, Options options);

    // Throws StepFailedError when an _init step fails.
    QCoro::Task<void> lazyBootstrap();

    bool debug() const { return m_debug; }
    bool silentStart() const { return m_silentStart; }

    // Sizes the window to its fixed 860 x 540, centres it and, unless silent start is on,
    // shows it; runs once start-up is over, before the window first appears.
    static void onWindowReady(WindowFrame *frame, bool silentStart);

    // A failed start is shown, not left running invisibly: a dialog names the step (when
    // there is one) and the error; once it is closed the process ends with status 1, also
    // when start-up failed before the host entered its event loop.
    static void reportStartFailure(const QString &label, const QString &error);

    // The engine's warnings become UI errors of the log, each logged once.
    static void routeQmlWarnings(QQmlEngine *engine);

private:
    AppContainer &m_container;
    Options m_options;
    bool m_debug = false;
    bool m_silentStart = false;
};
