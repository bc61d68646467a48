#include "bootstrap.h"
#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"
#include "core/logger/logger.h"
#include "platform/platform.h"
#include "platform/plugin_registry.h"
#include "providers.h"
#include "step_runner.h"

#include <QApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <exception>

extern void qml_register_types_Varcel();

namespace {

const QUrl kRootView(QStringLiteral("qrc:/qt/qml/Varcel/qml/Main.qml"));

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

void mountRootView(AppContainer &container) {
    auto *view = qobject_cast<QQuickView *>(Platform::windowFrame()->quickWindow());
    if (!view)
        return;
    // Each warning reaches the log once: here, not again through Qt's message handler.
    view->engine()->setOutputWarningsToStandardError(false);
    QObject::connect(view->engine(), &QQmlEngine::warnings, view, [](const QList<QQmlError> &warnings) {
        for (const auto &w : warnings)
            Logger::logUiError(QStringLiteral("QML"), w.toString());
    });
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The texts of the chosen language are in place before the first view reads them.
    container.get<TranslationsProvider>().attachEngine(view->engine());
    view->setSource(kRootView);
}

QCoro::Task<void> run(AppContainer *container) {
    Bootstrap bootstrap(*container, Bootstrap::Options{QStringLiteral(":/assets/.env"), mountRootView});
    QString label, error;
    try {
        co_await bootstrap.lazyBootstrap();
        WindowFrame *frame = Platform::windowFrame();
        const bool silent = bootstrap.silentStart();
        if (frame->isVisible())
            frame->onNextFrame([frame, silent] { Bootstrap::onWindowReady(frame, silent); });
        else
            Bootstrap::onWindowReady(frame, silent);
        co_return;
    } catch (const StepFailedError &e) {
        label = e.label;
        error = QString::fromUtf8(e.what());
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    Logger::logPlatformError(error);
    Bootstrap::reportStartFailure(label, error);
}

}  // namespace

void varcelMain() {
    installErrorHooks();
    qml_register_types_Varcel();
    auto *container = new AppContainer(qApp);  // lives until the application object goes
    AppContainer::setRoot(container);
    registerProviders(*container);
    container->provideInstance(std::make_unique<EnvironmentValue>(EnvironmentValue{Environment::dev}));
    if (!Platform::windowFrame()) {
        Logger::logPlatformError(QStringLiteral("the host registered no main window"));
        Bootstrap::reportStartFailure(QString(), QStringLiteral("the host registered no main window"));
        return;
    }
    run(container);
}
