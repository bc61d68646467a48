#include "bootstrap.h"
#include "build_info.h"
#include "core/analytics/user_interaction_tracker.h"
#include "core/container/app_container.h"
#include "core/instance/single_instance.h"
#include "core/preferences/preferences.h"
#include "shell/window/window_notifier.h"
#include "core/localization/translations_provider.h"
#include "core/logger/logger.h"
#include "core/platform/crash_reporter.h"
#include "core/platform/platform.h"
#include "core/platform/plugin_registry.h"
#include "core/platform/termination_signals.h"
#include "engine/profile/link_parser.h"
#include "core/platform/url_scheme_handler.h"
#include "providers.h"
#include "qml_modules.h"
#include "step_runner.h"

#include <QApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickView>
#include <exception>

namespace {

const QByteArray kShowMessage = "show";
const QUrl kRootView(QStringLiteral("qrc:/qt/qml/Varcel/qml/Main.qml"));
const QUrl kStartupView(QStringLiteral("qrc:/qt/qml/Varcel/qml/StartupIndicator.qml"));

void installErrorHooks() {
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    std::set_terminate([] {
        QString text = QStringLiteral("terminated");
        if (auto error = std::current_exception())
            text = detail::describe(error);
        Logger::logPlatformError(text);
        std::abort();
    });
}

// The main window's view, made ready for our views once.
QQuickView *mainView(AppContainer &container) {
    auto *view = qobject_cast<QQuickView *>(Platform::windowFrame()->quickWindow());
    if (!view || view->property("_varcel_prepared").toBool())
        return view;
    view->setProperty("_varcel_prepared", true);
    Bootstrap::routeQmlWarnings(view->engine());
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The texts of the chosen language are in place before the first view reads them.
    container.get<TranslationsProvider>().attachEngine(view->engine());
    return view;
}

void mountRootView(AppContainer &container) {
    QQuickView *view = mainView(container);
    if (!view)
        return;
    view->setSource(kRootView);
    if (auto *tracker = qobject_cast<UserInteractionTracker *>(view->rootObject()))
        tracker->setReporter(&container.get<CrashReporter>());
}

// The window first appears here, placed and sized for good, with the start-up indicator.
void showStartupIndicator(AppContainer &container, bool silent) {
    QQuickView *view = mainView(container);
    if (!view)
        return;
    view->setSource(kStartupView);
    WindowFrame *frame = Platform::windowFrame();
    Bootstrap::onWindowReady(frame, silent);
    frame->releaseFirstShow();
}

// Later starts are answered once start-up is over, and not handed over to a failed one.
QCoro::Task<void> run(AppContainer *container, SingleInstance *instance) {
    auto shown = std::make_shared<bool>(false);
    const auto showProgress = [shown](AppContainer &c, bool silent) {
        *shown = true;
        showStartupIndicator(c, silent);
    };
    Bootstrap bootstrap(*container, Bootstrap::Options{QStringLiteral(":/assets/.env"), mountRootView, showProgress});
    QString label, error;
    try {
        co_await bootstrap.lazyBootstrap();
        if (!*shown) {
            WindowFrame *frame = Platform::windowFrame();
            // Placed before it first appears, so it never shows at its build size or position.
            Bootstrap::onWindowReady(frame, bootstrap.silentStart());
            frame->releaseFirstShow();
        }
        instance->finishStarting(true);
        co_return;
    } catch (const StepFailedError &e) {
        label = e.label;
        error = QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = detail::describe(std::current_exception());
    }
    instance->finishStarting(false);
    Logger::logPlatformError(error);
    Bootstrap::reportStartFailure(label, error);
}

// Later starts hand over to this client: a deep link goes to the URL-scheme handler; a plain
// start brings the window up, unless silent start is on.
void followLaterStarts(SingleInstance *instance, AppContainer *container, LinuxUrlSchemeHandler *links) {
    QObject::connect(instance, &SingleInstance::messageReceived, instance, [container, links](const QByteArray &message) {
        if (auto link = LinuxUrlSchemeHandler::linkOfMessage(message)) {
            links->receive(*link);
            return;
        }
        if (message != kShowMessage || !container->has<WindowNotifier>() || !container->has<Preferences>())
            return;  // still starting: start-up shows the window itself
        if (container->get<Preferences>().silentStart().value())
            return;
        container->get<WindowNotifier>().open(true);
    });
}

// The application object deletes its children only after it is gone itself, when a view can
// no longer update: the root view and the container go while it is still there, the view
// first (its bindings read the container's holders).
void tearDownOnQuit(AppContainer *container) {
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [guarded = QPointer<AppContainer>(container)] {
        if (WindowFrame *frame = Platform::windowFrame())
            if (auto *view = qobject_cast<QQuickView *>(frame->quickWindow()))
                view->setSource(QUrl());
        delete guarded.data();
    });
}

// SIGTERM (a session's logout), SIGINT and SIGHUP stop the client as the tray's Quit does:
// the connection stopped, the tray icon removed, status 0; within a bound in any case.
void quitOnTerminationSignals(AppContainer *container) {
    auto *terminations = new TerminationSignals(TerminationSignals::kStopBound, qApp);
    if (!terminations->installed())
        Logger::bootstrap().warning(QStringLiteral("termination signals cannot be followed: they end the client at once"));
    QObject::connect(terminations, &TerminationSignals::received, container, [container](int number) {
        Logger::bootstrap().info(QStringLiteral("signal %1 received: quitting").arg(number));
        container->get<WindowNotifier>().quit();
    });
}

}  // namespace

void varcelMain() {
    installErrorHooks();
    const LinkLimits linkLimits{LinkParser::schemes(), LinkParser::maxLinkLength};
    const QString launchingLink = LinuxUrlSchemeHandler::launchingLinkOf(QCoreApplication::arguments(), linkLimits);
    const QByteArray message = launchingLink.isEmpty() ? kShowMessage : LinuxUrlSchemeHandler::linkMessage(launchingLink);
    auto instance = SingleInstance::claim(SingleInstance::defaultBasePath(), message);
    if (instance->role() == SingleInstance::Role::HandedOver) {
        Logger::bootstrap().info(QStringLiteral("handed over to the running client"));
        QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        return;
    }
    if (instance->role() == SingleInstance::Role::Failed) {
        Logger::logPlatformError(instance->error());
        Bootstrap::reportStartFailure(QString(), instance->error());
        return;
    }
    if (!instance->error().isEmpty())
        Logger::bootstrap().warning(QStringLiteral("later starts cannot reach this client"), instance->error());
    registerQmlModules();
    auto *container = new AppContainer(qApp);  // lives until the application quits
    AppContainer::setRoot(container);
    tearDownOnQuit(container);
    registerProviders(*container);
    // "dev" in development builds, "prod" in a release build (VARCEL_ENVIRONMENT).
    container->provideInstance(std::make_unique<EnvironmentValue>(EnvironmentValue{Environment::VARCEL_ENVIRONMENT}));
    if (!Platform::windowFrame()) {
        Logger::logPlatformError(QStringLiteral("the host registered no main window"));
        Bootstrap::reportStartFailure(QString(), QStringLiteral("the host registered no main window"));
        return;
    }
    quitOnTerminationSignals(container);
    // The handler of this system: it also receives the links later starts hand over.
    auto links = std::make_unique<LinuxUrlSchemeHandler>(launchingLink);
    followLaterStarts(instance.get(), container, links.get());
    container->provideInstance<UrlSchemeHandler>(std::move(links));
    container->provideInstance(std::make_unique<LinkLimits>(linkLimits));
    SingleInstance *primary = instance.release();
    primary->setParent(qApp);  // held until the process ends
    run(container, primary);
}
