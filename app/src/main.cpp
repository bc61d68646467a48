#include "bootstrap.h"
#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"
#include "core/logger/logger.h"
#include "platform/platform.h"
#include "platform/plugin_registry.h"
#include "providers.h"
#include "step_runner.h"

#include <QApplication>
#include <QMessageBox>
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
    QObject::connect(view->engine(), &QQmlEngine::warnings, view, [](const QList<QQmlError> &warnings) {
        for (const auto &w : warnings)
            Logger::logUiError(QStringLiteral("QML"), w.toString());
    });
    view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The texts of the chosen language are in place before the first view reads them.
    container.get<TranslationsProvider>().attachEngine(view->engine());
    view->setSource(kRootView);
}

// A failed start is shown, not left running invisibly: name the step and the error, then exit.
void reportFatal(const QString &label, const QString &error) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Varcel"),
                    label.isEmpty() ? QStringLiteral("Varcel could not start.")
                                    : QStringLiteral("Varcel could not start: step \"%1\" failed.").arg(label));
    box.setInformativeText(error);
    box.exec();
    QCoreApplication::exit(1);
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
    reportFatal(label, error);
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
        reportFatal(QString(), QStringLiteral("the host registered no main window"));
        return;
    }
    run(container);
}
