/*
 * Runs the application's start-up as one coroutine of named steps, each handing its work to
 * StepRunner, with the objects it needs taken from the container. The order carries dependencies:
 * directories give the log file its path, the opened store feeds the analytics switch and the
 * preferences, and those decide debug logging and silent start. Database, connection core and tray
 * come next, the sign-in check after them, and mounting the screens last. The static helpers stand
 * outside that sequence and serve the window, the QML engine and a failed start.
 */
#include "bootstrap.h"

#include "core/analytics/analytics_controller.h"
#include "core/app_info/app_info_entity.h"
#include "core/container/app_container.h"
#include "core/database/app_database.h"
#include "core/directories/app_directories.h"
#include "core/env/app_config.h"
#include "core/logger/logger_controller.h"
#include "core/preferences/json_preferences.h"
#include "core/preferences/preferences.h"
#include "core/preferences/preferences_migration.h"
#include "shell/auto_start/auto_start_notifier.h"
#include "engine/connection/connection_notifier.h"
#include "engine/connection/options_reconnector.h"
#include "engine/geo_asset/geo_asset_repository.h"
#include "engine/log/log_repository.h"
#include "panel/auth/auth_service.h"
#include "engine/profile/deep_link_notifier.h"
#include "engine/profile/active_profile.h"
#include "engine/profile/profile_repository.h"
#include "shell/tray/system_tray_notifier.h"
#include "shell/window/window_notifier.h"
#include "core/singbox/singbox_service.h"
#include "startup_progress.h"
#include "step_runner.h"

#include <QCoreApplication>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QQmlEngine>

Bootstrap::Bootstrap(AppContainer &container, Options options)
    : m_container(container), m_options(std::move(options)) {}

void Bootstrap::onWindowReady(WindowFrame *frame, bool silentStart) {
    // Equal minimum and maximum sizes keep the window from being resized. Centring depends on the
    // size, so it follows the size calls, and it comes before show so that the window does not
    // appear in one place and jump to another.
    const QSize fixed(860, 540);
    frame->setSize(fixed);
    frame->setMinimumSize(fixed);
    frame->setMaximumSize(fixed);
    frame->center();
    if (!silentStart)
        frame->show();
}

void Bootstrap::routeQmlWarnings(QQmlEngine *engine) {
    // Logged here alone, not again through Qt's message handler.
    engine->setOutputWarningsToStandardError(false);
    // The engine is also the context object, so the connection ends with it. One signal can carry
    // several warnings; each becomes its own log entry.
    QObject::connect(engine, &QQmlEngine::warnings, engine, [](const QList<QQmlError> &warnings) {
        for (const auto &w : warnings)
            Logger::logUiError(QStringLiteral("QML"), w.toString());
    });
}

void Bootstrap::reportStartFailure(const QString &label, const QString &error) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Varcel"),
                    label.isEmpty() ? QStringLiteral("Varcel could not start.")
                                    : QStringLiteral("Varcel could not start: step \"%1\" failed.").arg(label));
    box.setInformativeText(error);
    // exec blocks in an event loop of its own until the dialog is closed. The exit is queued only
    // afterwards: queued earlier, that inner loop would deliver it and take the dialog down
    // unread.
    box.exec();
    // An exit asked for before the host's loop runs would be lost: queue it for the loop.
    QMetaObject::invokeMethod(qApp, [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
}

QCoro::Task<void> Bootstrap::lazyBootstrap() {
    const Logger &log = Logger::bootstrap();
    // Logging comes up in three stages as its inputs become known: preInit needs nothing, init
    // needs the log file's path from the directories step, and postInit needs the debug
    // preference.
    LoggerController::preInit();
    QElapsedTimer watch;
    watch.start();
    AppContainer &c = m_container;

    co_await StepRunner::init<Unit>(QStringLiteral("dotenv"), syncStep([this] {
        AppConfig::loadEnvironmentVariables(m_options.envPath);
    }));
    // Copied into the coroutine, because the log path on the next statement is built from
    // workingDir. This step therefore has to precede LoggerController::init.
    const AppDirectories dirs = co_await StepRunner::init<AppDirectories>(
        QStringLiteral("directories"), syncStep([&c] { return c.get<AppDirectories>(); }));
    LoggerController::init(LogPathResolver{dirs.workingDir}.appFile());

    const AppInfoEntity info = co_await StepRunner::init<AppInfoEntity>(
        QStringLiteral("app info"), syncStep([&c] { return c.get<AppInfoEntity>(); }));
    // The store must be open before the analytics check below: AnalyticsController reads its
    // switch once, in its constructor, and does not read the store again for enabled().
    co_await StepRunner::init<Unit>(QStringLiteral("preferences"), syncStep([&c] {
        c.get<JsonPreferences>().open(c.get<PreferencesStore>());
    }));

    // Enabled ahead of the steps that follow, so the analytics printer can already receive their
    // log records, a failed migration's included. The switch is the value stored before the
    // migration runs.
    if (c.get<AnalyticsController>().enabled()) {
        co_await StepRunner::init<Unit>(QStringLiteral("analytics"), [&c]() -> QCoro::Task<Unit> {
            co_await c.get<AnalyticsController>().enableAnalytics();
            co_return Unit{};
        });
    }

    co_await StepRunner::init<Unit>(QStringLiteral("preferences migration"), syncStep([&c, &log] {
        try {
            // The failure is logged with its own text and then thrown on, so the step still fails
            // and start-up does not continue on half-migrated preferences.
            PreferencesMigration(&c.get<PreferencesStore>()).migrate();
        } catch (const std::exception &e) {
            log.error(QStringLiteral("preferences migration failed"), QString::fromUtf8(e.what()));
            throw;
        }
    }));
    // Fetched after the migration, so debug mode and silent start are read from migrated values.
    // Both are kept in members because later steps and the accessors use them.
    auto &preferences = c.get<Preferences>();
    m_debug = preferences.debugMode().value();

    co_await StepRunner::init<Unit>(QStringLiteral("window controller"),
                                    syncStep([&c] { c.get<WindowNotifier>().build(); }));
    // Quitting stops a live connection first (a connection never made has nothing to stop),
    // then removes the tray icon.
    c.get<WindowNotifier>().setBeforeQuit([&c] {
        // Asking has before get matters when quitting early in start-up: it avoids creating a
        // connection or a tray icon merely to shut it down. The connection is handled first, while
        // the tray still exists.
        if (c.has<ConnectionNotifier>())
            c.get<ConnectionNotifier>().abortBeforeQuit();
        if (c.has<SystemTrayNotifier>())
            c.get<SystemTrayNotifier>().destroy();
    });
    // Without a tray icon nothing could bring a hidden window back: the close button quits.
    c.get<WindowNotifier>().setCanReopen(
        [&c] { return c.has<SystemTrayNotifier>() && c.get<SystemTrayNotifier>().shown(); });
    // Decides whether the window opens now, and is passed on to showProgress later so that the
    // start-up indicator can respect it too.
    m_silentStart = preferences.silentStart().value();
    log.debug(QStringLiteral("silent start [%1]").arg(m_silentStart ? "Enabled" : "Disabled"));
    if (m_silentStart)
        log.debug(QStringLiteral("silent start, remain hidden accessible via tray"));
    else
        c.get<WindowNotifier>().open(false);

    co_await StepRunner::init<Unit>(QStringLiteral("auto start service"), syncStep([&c] {
        const auto on = c.get<AutoStartNotifier>().build();
        // The result is turned into an exception because that is how a step's body reports
        // failure; a returned error would otherwise go unnoticed. The repository steps below do
        // the same.
        if (!on)
            throw ErrorObject(on.error());
    }));
    co_await StepRunner::init<Unit>(QStringLiteral("logs repository"), syncStep([&c] {
        auto result = c.get<LogRepository>().init();
        if (!result)
            throw std::runtime_error(result.error().toString().toStdString());
    }));
    // Needs m_debug, so it cannot move above the preferences steps. The application details are
    // logged right after it, once the logger has its final setup.
    co_await StepRunner::init<Unit>(QStringLiteral("logger controller"),
                                    syncStep([this] { LoggerController::postInit(m_debug); }));
    log.info(info.format());

    co_await StepRunner::init<Unit>(QStringLiteral("geo assets repository"), [&c]() -> QCoro::Task<Unit> {
        auto result = co_await c.get<GeoAssetRepository>().init();
        if (!result)
            throw ErrorObject(result.error());
        co_return Unit{};
    });
    co_await StepRunner::init<Unit>(QStringLiteral("profile repository"), [&c]() -> QCoro::Task<Unit> {
        auto result = co_await c.get<ProfileRepository>().init();
        if (!result)
            throw ErrorObject(result.error());
        // A database that cannot be used even after a damaged file was put aside ends start-up
        // here, with its dialog, rather than leaving every screen waiting on it.
        auto database = c.get<AppDatabase>().ensureOpen();
        if (!database)
            throw ErrorObject(database.error());
        co_return Unit{};
    });
    // This step, the deep links and the tray each await a first value and pass 1000 ms to
    // safeInit; the sign-in check further down passes no such value, as it may wait on the keyring
    // or the panel.
    co_await StepRunner::safeInit<Unit>(
        QStringLiteral("active profile"),
        [&c]() -> QCoro::Task<Unit> {
            co_await c.get<ActiveProfile>().first();
            co_return Unit{};
        },
        std::chrono::milliseconds(1000));
    co_await StepRunner::safeInit<Unit>(
        QStringLiteral("deep link service"),
        [&c]() -> QCoro::Task<Unit> {
            co_await c.get<DeepLinkNotifier>().first();
            co_return Unit{};
        },
        std::chrono::milliseconds(1000));
    // With the core ready, a live connection follows the options the user changes.
    co_await StepRunner::init<Unit>(QStringLiteral("sing-box"), syncStep([&c] {
        // The service is initialised before the reconnector starts, since the reconnector acts on
        // option changes through a live connection.
        c.get<SingboxService>().init();
        c.get<OptionsReconnector>().start();
    }));
    co_await StepRunner::safeInit<Unit>(
        QStringLiteral("system tray"),
        [&c]() -> QCoro::Task<Unit> {
            co_await c.get<SystemTrayNotifier>().first();
            co_return Unit{};
        },
        std::chrono::milliseconds(1000));
    // The tray object is asked for only if it exists, so this check does not create one itself.
    if (c.has<SystemTrayNotifier>() && c.get<SystemTrayNotifier>().noTrayHost())
        log.warning(QStringLiteral("no system tray on this desktop: closing the window quits"));
    // Runs after the tray step and before the sign-in check, so that an indicator is up during the
    // one wait that can be long. The callback is optional; without it start-up goes straight on.
    if (m_options.showProgress)
        m_options.showProgress(c, m_silentStart);
    // A stored token the panel accepts opens the home screen; anything else the sign-in screen.
    co_await StepRunner::safeInit<Unit>(QStringLiteral("check login token"), [&c]() -> QCoro::Task<Unit> {
        // The indicator says what the check waits for once that takes a while.
        StartupProgress &progress = c.get<StartupProgress>();
        // Connected before fetch is called: a QCoro task starts running at the call, so a stage
        // announced before its first suspension would be missed by a later connection.
        const QMetaObject::Connection following = QObject::connect(
            &c.get<AuthService>(), &AuthService::checking, &progress, [&progress](AuthService::CheckStage stage) {
                progress.waitFor(stage == AuthService::CheckStage::ReadingToken ? StartupProgress::Waiting::Keyring
                                                                                 : StartupProgress::Waiting::Panel);
            });
        // However the check ends (a failure included), the indicator stops following it.
        const auto done = qScopeGuard([&progress, following] {
            QObject::disconnect(following);
            progress.waitFor(StartupProgress::Waiting::Nothing);
        });
        // Awaited only for its completion; the resulting AuthState is not used here.
        QCoro::Task<AuthState> checking = c.get<AuthService>().fetch();
        co_await std::move(checking);
        co_return Unit{};
    });

    // Measured from just after preInit to the end of the sign-in check. Mounting the screens comes
    // after this and is not part of the figure.
    log.info(QStringLiteral("bootstrap took [%1ms]").arg(watch.elapsed()));
    if (m_options.mount)
        m_options.mount(c);
}
