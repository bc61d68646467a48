#include "bootstrap.h"
#include "core/container/app_container.h"
#include "core/database/raw_sqlite.h"
#include "core/env/app_config.h"
#include "core/logger/logger_controller.h"
#include "core/preferences/preferences_store.h"
#include "core/router/app_router.h"
#include "panel/auth/auth_notifier.h"
#include "core/session/auth_state_provider.h"
#include "engine/connection/options_reconnector.h"
#include "panel/panel_fixture.h"
#include "support/dev_panel.h"
#include "shell/window/window_notifier.h"
#include "core/platform/platform.h"
#include "providers.h"
#include "startup_progress.h"
#include "step_runner.h"
#include "support/async.h"
#include "support/gated_secure_store.h"
#include "support/fake_window_frame.h"
#include "support/recording_system_tray.h"
#include "shell/tray/system_tray_notifier.h"
#include "support/log_capture.h"

#include <QApplication>
#include <QCoroTimer>
#include <QTimer>
#include <QWidget>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(StepRunner, SuccessFailureAndTimeout) {
    ScopedLogCapture logs;
    LoggerController::postInit(true);
    const int value = runTask(StepRunner::init<int>("ok", [] () -> QCoro::Task<int> { co_return 7; }));
    EXPECT_EQ(value, 7);

    auto failing = [] () -> QCoro::Task<int> { throw std::runtime_error("broken"); co_return 0; };
    EXPECT_THROW(runTask(StepRunner::init<int>("bad", failing)), StepFailedError);
    EXPECT_EQ(runTask(StepRunner::safeInit<int>("bad safe", failing)), std::nullopt);

    bool slowFinished = false;
    auto slow = [&slowFinished] () -> QCoro::Task<int> {
        co_await QCoro::sleepFor(300ms);
        slowFinished = true;
        co_return 1;
    };
    EXPECT_EQ(runTask(StepRunner::safeInit<int>("active profile", slow, 50ms)), std::nullopt);
    EXPECT_FALSE(slowFinished);
    EXPECT_TRUE(waitUntil([&] { return slowFinished; }));  // the action itself runs on

    const QStringList lines = logs->messages("bootstrap");
    EXPECT_EQ(lines[0], "initializing [ok]");
    EXPECT_TRUE(lines[1].startsWith("[ok] initialized in ") && lines[1].endsWith("ms"));
    EXPECT_TRUE(lines.contains("[bad] error initializing"));
    EXPECT_TRUE(lines.contains("[active profile] error initializing"));
    const auto timeout = std::find_if(logs->records.begin(), logs->records.end(),
                                      [](const LogRecord &r) { return r.message == "[active profile] error initializing"; });
    EXPECT_TRUE(timeout->error->startsWith("TimeoutException"));
}

namespace {

// One secure store for the starts of a test, as the system keeps it between runs.
class SharedSecureStore : public SecureStore {
public:
    explicit SharedSecureStore(std::shared_ptr<InMemorySecureStore> store) : m_store(std::move(store)) {}
    QCoro::Task<Result<std::optional<QString>, QString>> read(QString key) override { return m_store->read(key); }
    QCoro::Task<Result<void, QString>> write(QString key, QString value) override { return m_store->write(key, value); }
    QCoro::Task<Result<void, QString>> remove(QString key) override { return m_store->remove(key); }

private:
    std::shared_ptr<InMemorySecureStore> m_store;
};

class BootstrapTest : public ::testing::Test {
protected:
    void SetUp() override {
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
        QStandardPaths::setTestModeEnabled(false);
        AppConfig::resetForTesting();
        Platform::setWindowFrame(&frame);
        prepare(container);
    }
    // A container as start-up finds it: the app's providers, this test's secure store and network.
    void prepare(AppContainer &c, Environment environment = Environment::dev) {
        registerProviders(c);
        c.provideInstance(std::make_unique<EnvironmentValue>(EnvironmentValue{environment}));
        c.provide<SecureStore>([this](AppContainer &) { return std::make_unique<SharedSecureStore>(secrets); });
        c.provide<NetworkStatus>([this](AppContainer &) { return std::make_unique<FakeNetworkStatus>(offline); });
        c.provide<SystemTray>([this](AppContainer &) {
            auto made = std::make_unique<RecordingSystemTray>();
            made->hasHost = trayHost;
            made->silent = traySilent;
            tray = made.get();
            return made;
        });
    }
    // The preferences of a client that kept a token at its last run: start-up asks the keyring.
    void keptATokenBefore() {
        const QString path = PreferencesStore::defaultPath();
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(R"({"secure_store.token_kept": true})") > 0);
    }
    void TearDown() override {
        Platform::setWindowFrame(nullptr);
        AppConfig::resetForTesting();
        QStandardPaths::setTestModeEnabled(true);
    }
    void run(Bootstrap::Options options = {}) {
        Bootstrap b(container, options);
        runTask(b.lazyBootstrap());
        silent = b.silentStart();
    }
    QTemporaryDir home;
    FakeWindowFrame frame;
    std::shared_ptr<InMemorySecureStore> secrets = std::make_shared<InMemorySecureStore>();
    std::shared_ptr<bool> offline = std::make_shared<bool>(false);
    AppContainer container;
    ScopedLogCapture logs;
    bool silent = false;
    bool trayHost = true;
    bool traySilent = false;
    RecordingSystemTray *tray = nullptr;
};

}  // namespace

TEST_F(BootstrapTest, RunsTheStepsInOrderAndLogsToFile) {
    bool mounted = false;
    run({":/assets/.env", [&](AppContainer &) { mounted = true; }});
    EXPECT_TRUE(mounted);
    QStringList steps;
    for (const auto &m : logs->messages("bootstrap"))
        if (m.startsWith("initializing ["))
            steps << m.mid(14, m.size() - 15);
    // The steps of the application core, in order, at the head of the sequence.
    const QStringList core{"dotenv", "directories", "app info", "preferences", "analytics", "preferences migration",
                           "window controller", "auto start service", "logs repository", "logger controller", "geo assets repository",
                           "profile repository", "active profile", "deep link service", "sing-box",
                           "system tray"};
    EXPECT_EQ(steps.mid(0, core.size()), core);
    // "sing-box" also set a live connection to follow changed options, before any view.
    ASSERT_TRUE(container.has<OptionsReconnector>());
    EXPECT_TRUE(container.get<OptionsReconnector>().isStarted());
    const QStringList lines = logs->messages("bootstrap");
    EXPECT_TRUE(lines.contains("silent start [Disabled]"));
    EXPECT_TRUE(lines.last().startsWith("bootstrap took [") && lines.last().endsWith("ms]"));
    const int infoLine = lines.indexOf(QRegularExpression("^Varcel v.*\\ngeneral release\\nlinux \\[.*\\]$"));
    const int loggerReady = lines.indexOf(QRegularExpression("^\\[logger controller\\] initialized in \\d+ms"));
    EXPECT_GT(loggerReady, 0);
    EXPECT_EQ(infoLine, loggerReady + 1);  // the application information follows "logger controller"

    const QString workingDir = home.filePath("data/VarcelTests");
    QFile appLog(workingDir + "/app.log");
    ASSERT_TRUE(appLog.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(appLog.readAll());
    EXPECT_FALSE(text.contains("initializing [directories]"));  // before the file was opened
    EXPECT_TRUE(text.contains("[I] bootstrap: initializing [app info]"));
    EXPECT_TRUE(text.contains("[I] bootstrap: bootstrap took ["));
    EXPECT_TRUE(QFile::exists(workingDir + "/box.log"));
    EXPECT_TRUE(QFile::exists(workingDir + "/geo-assets/sagernet-sing-geoip-geoip.db"));
    EXPECT_TRUE(QFile::exists(workingDir + "/geo-assets/sagernet-sing-geosite-geosite.db"));

    // Shown without focus, then fixed at 860 x 540 and centred before it first appears.
    EXPECT_TRUE(frame.visible);
    EXPECT_FALSE(frame.focused);
    EXPECT_EQ(frame.current, QSize(868, 668));
    EXPECT_EQ(frame.minimum, QSize(368, 568));
    Bootstrap::onWindowReady(&frame, silent);
    EXPECT_EQ(frame.current, QSize(860, 540));
    EXPECT_EQ(frame.minimum, QSize(860, 540));
    EXPECT_EQ(frame.maximum, QSize(860, 540));
    EXPECT_TRUE(frame.centred);
}

// The tray is made at start-up; the close button hides the window while its icon is shown.
// Without a tray host a warning is logged and the close button quits; a tray host that never
// answers holds start-up for at most 1000 ms.
class SystemTrayStepTest : public BootstrapTest {
protected:
    void check(bool closeQuits, const QString &expectedLine) {
        bool mounted = false;
        run({":/assets/.env", [&](AppContainer &) { mounted = true; }});
        EXPECT_TRUE(mounted);
        const auto at = [&](const QString &prefix) {
            return std::find_if(logs->records.begin(), logs->records.end(),
                                [&](const LogRecord &r) { return r.message.startsWith(prefix); });
        };
        const auto started = at("initializing [system tray]");
        const auto line = at(expectedLine);
        ASSERT_NE(started, logs->records.end());
        ASSERT_NE(line, logs->records.end()) << expectedLine.toStdString();
        EXPECT_NE(at("initializing [check login token]"), logs->records.end());
        took = std::chrono::duration_cast<std::chrono::milliseconds>(line->time - started->time).count();
        EXPECT_LE(took, 1200);
        lineError = line->error.value_or(QString());
        EXPECT_TRUE(tray->calls.contains("install"));
        frame.show();
        frame.pressCloseButton();
        EXPECT_EQ(frame.destroyed, closeQuits);
        EXPECT_EQ(tray->destroyed, closeQuits);
        if (!closeQuits)
            EXPECT_FALSE(frame.visible);  // hidden, to come back from the tray
    }
    qint64 took = 0;
    QString lineError;
};

TEST_F(SystemTrayStepTest, WithATrayHostCloseHides) { check(false, "[system tray] initialized in"); }

TEST_F(SystemTrayStepTest, WithoutATrayHostCloseQuits) {
    trayHost = false;
    check(true, "no system tray on this desktop: closing the window quits");
}

TEST_F(SystemTrayStepTest, ATrayHostThatNeverAnswersHoldsStartUpAtMostOneSecond) {
    traySilent = true;
    check(true, "[system tray] error initializing");
    // A coarse 1000 ms timer may fire up to 5 % early, and the clock here starts a little late.
    EXPECT_GE(took, 900);
    EXPECT_TRUE(lineError.startsWith("TimeoutException after 1000ms")) << lineError.toStdString();
}

// The window comes up with the start-up indicator before the sign-in check, which may wait on
// the panel or the keyring; the screen tree takes its place once start-up is over.
TEST_F(BootstrapTest, TheIndicatorShowsWhileTheSignInIsChecked) {
    QStringList order;
    std::optional<bool> silentSeen;
    Bootstrap::Options options{":/assets/.env", [&](AppContainer &) { order << "mount"; },
                               [&](AppContainer &, bool silentStart) {
                                   silentSeen = silentStart;
                                   order << "indicator";
                                   if (!logs->messages("bootstrap").filter("check login token").isEmpty())
                                       order << "after the check began";
                               }};
    run(options);
    EXPECT_EQ(order, (QStringList{"indicator", "mount"}));
    EXPECT_EQ(silentSeen, std::optional<bool>(false));
    EXPECT_TRUE(logs->messages("bootstrap").contains("initializing [check login token]"));
}

// A release build ("prod") writes Info and above unless "debug_mode" is turned on; a
// development build everything.
TEST_F(BootstrapTest, TheLogLevelFollowsTheEnvironmentAndTheDebugMode) {
    const struct {
        Environment environment;
        std::optional<bool> debugMode;
        LogLevel level;
    } cases[] = {
        {Environment::dev, std::nullopt, LogLevel::All},
        {Environment::prod, std::nullopt, LogLevel::Info},
        {Environment::prod, true, LogLevel::All},
        {Environment::dev, false, LogLevel::Info},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.environment) * 10 + c.debugMode.value_or(2));
        {
            auto store = PreferencesStore::open(PreferencesStore::defaultPath());
            ASSERT_TRUE(store->set("enable_analytics", false));  // no crash reporter outliving its start
            if (c.debugMode)
                ASSERT_TRUE(store->set("debug_mode", *c.debugMode));
            else
                ASSERT_TRUE(store->remove("debug_mode"));
        }
        AppConfig::resetForTesting();
        AppContainer next;
        prepare(next, c.environment);
        Bootstrap b(next, {});
        runTask(b.lazyBootstrap());
        EXPECT_EQ(LoggerController::minimumLevel(), c.level);
    }
    LoggerController::postInit(true);
}

// A keyring that never answers the token read: the indicator is quiet at first, then says
// it waits for the keyring; start-up ends once the store's bound has run out, with one wait,
// signed out, and a later read of the keyring fails at once instead of waiting behind it.
TEST_F(BootstrapTest, TheIndicatorSaysItWaitsForTheKeyring) {
    keptATokenBefore();
    auto gate = std::make_shared<GatedSecureStore::Gate>();  // never opened
    container.provide<SecureStore>([gate](AppContainer &) {
        return std::make_unique<BoundedSecureStore>(std::make_unique<GatedSecureStore>(gate), 2000ms);
    });
    container.provide<StartupProgress>([](AppContainer &) { return std::make_unique<StartupProgress>(500ms); });
    AppContainer::setRoot(&container);
    std::unique_ptr<QQuickView> view;
    QElapsedTimer watch;
    QList<QPair<qint64, QString>> seen;  // (ms since the indicator, its text) whenever the text changes
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        auto *label = view ? view->rootObject()->findChild<QQuickItem *>(QStringLiteral("startupWaitingText")) : nullptr;
        const QString text = label && label->isVisible() ? label->property("text").toString() : QString();
        if (label && (seen.isEmpty() || seen.last().second != text))
            seen.append({watch.elapsed(), text});
    });
    Bootstrap::Options options{":/assets/.env", [](AppContainer &) {}, [&](AppContainer &, bool) {
                                   view = std::make_unique<QQuickView>();
                                   view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
                                   view->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Varcel/qml/StartupIndicator.qml")));
                                   watch.start();
                                   sample.start(20);
                               }};
    run(options);
    const qint64 took = watch.elapsed();
    sample.stop();
    AppContainer::setRoot(nullptr);
    ASSERT_TRUE(view && view->status() == QQuickView::Ready);
    ASSERT_GE(seen.size(), 2) << view->errors().value(0).toString().toStdString() << " / "
                              << container.get<StartupProgress>().waitingText().toStdString() << " / "
                              << logs->messages("bootstrap").join(u'|').toStdString();
    EXPECT_EQ(seen[0].second, QString());
    EXPECT_EQ(seen[1].second, "Waiting for the system keyring. It may be asking for its password.");
    EXPECT_GE(seen[1].first, 400);
    EXPECT_LT(took, 3500) << "a second wait on the keyring";
    EXPECT_FALSE(container.get<AuthStateProvider>().isLoggedIn());
    EXPECT_EQ(container.get<StartupProgress>().waitingText(), QString());

    QElapsedTimer again;
    again.start();
    EXPECT_FALSE(runTask(container.get<SecureStore>().read(QStringLiteral("StoreKey.password"))));
    EXPECT_LT(again.elapsed(), 500);
}

TEST_F(BootstrapTest, SilentStartKeepsTheWindowHidden) {
    {
        auto store = PreferencesStore::open(PreferencesStore::defaultPath());
        store->set("silent_start", true);
    }
    run();
    EXPECT_TRUE(logs->messages("bootstrap").contains("silent start [Enabled]"));
    EXPECT_TRUE(logs->messages("bootstrap").contains("silent start, remain hidden accessible via tray"));
    Bootstrap::onWindowReady(&frame, silent);
    EXPECT_FALSE(frame.visible);
    EXPECT_EQ(frame.current, QSize(860, 540));
}

// The last step, "check login token", start after start with one home, one secure store and
// the local panel: no token sends nothing; offline, the stored token is not checked; online,
// one call carrying it opens the home screen; a refused one opens the sign-in screen. The
// token stays stored throughout.
TEST_F(BootstrapTest, CheckLoginTokenChoosesTheFirstPage) {
    DevPanel panel;
    {
        auto store = PreferencesStore::open(PreferencesStore::defaultPath());
        store->set("StoreKey.baseUrl", panel.url().toString());
        store->set("intro_completed", true);
        // Several starts in one process: no crash reporter's log printer may outlive its start.
        store->set("enable_analytics", false);
    }
    const auto start = [](AppContainer &c) {
        AppConfig::resetForTesting();
        Bootstrap b(c, {});
        runTask(b.lazyBootstrap());
        return c.get<AppRouter>().location();
    };
    const auto appLog = [this] {
        QFile file(home.filePath("data/VarcelTests/app.log"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    const auto checks = [&panel] {
        QList<QByteArray> tokens;
        for (const auto &hit : panel.requests())
            if (hit.path == "/api/v1/user/info")
                tokens << hit.header("Authorization");
        return tokens;
    };
    const auto stored = [this] { return runTask(secrets->read("StoreKey.token")).value_or(std::nullopt); };

    EXPECT_EQ(start(container), "/login");
    EXPECT_TRUE(appLog().contains("[I] AuthNotifier: Token is invalid error Token is null"));
    EXPECT_TRUE(checks().isEmpty());
    {
        const HolderLease lease = container.lease<AuthNotifier>();
        ASSERT_EQ(runTask(lease.as<AuthNotifier>()->login(DevPanel::kDemoEmail, DevPanel::kDemoPassword)),
                  AuthState::loggedIn());
    }
    const std::optional<QString> token = stored();
    ASSERT_TRUE(token);

    *offline = true;
    {
        AppContainer next;
        prepare(next);
        EXPECT_EQ(start(next), "/login");
        EXPECT_TRUE(appLog().contains("Token is invalid error Token is invalid false"));
    }
    EXPECT_TRUE(checks().isEmpty());

    *offline = false;
    {
        AppContainer next;
        prepare(next);
        EXPECT_EQ(start(next), "/index");
        EXPECT_TRUE(next.get<AuthStateProvider>().isLoggedIn());
        EXPECT_FALSE(appLog().contains("Token is invalid"));
    }
    EXPECT_EQ(checks(), QList<QByteArray>{token->toUtf8()});

    panel.options().refuseTokens = true;
    {
        AppContainer next;
        prepare(next);
        EXPECT_EQ(start(next), "/login");
        const QString log = appLog();
        EXPECT_TRUE(log.contains("[I] AuthNotifier: Token is invalid error Token is invalid false")) << log.toStdString();
        EXPECT_TRUE(log.contains("[I] bootstrap: initializing [check login token]"));
    }
    EXPECT_EQ(checks().size(), 2);
    EXPECT_EQ(stored(), token);
}

TEST_F(BootstrapTest, MissingEnvStopsAtTheFirstStep) {
    Bootstrap b(container, {home.filePath("no-such.env"), {}});
    try {
        runTask(b.lazyBootstrap());
        FAIL() << "start-up went on";
    } catch (const StepFailedError &e) {
        EXPECT_EQ(e.label, "dotenv");
    }
    EXPECT_EQ(logs->messages("bootstrap"), (QStringList{"initializing [dotenv]", "[dotenv] error initializing"}));
    EXPECT_FALSE(frame.visible);
}

// A damaged database never leaves start-up waiting: the file is kept aside, a new one made and
// start-up goes on; one it cannot use at all (made by a newer version) ends start-up at
// "profile repository", whose failure the app shows in its dialog before it exits.
TEST_F(BootstrapTest, ADamagedDatabaseIsReplacedAndOneItCannotUseEndsStartUp) {
    {
        // Two starts in one process: no crash reporter's log printer may outlive its start.
        auto store = PreferencesStore::open(PreferencesStore::defaultPath());
        store->set("enable_analytics", false);
    }
    const QString library = home.filePath("data/VarcelTests/Library");
    const QString file = library + "/db.sqlite";
    ASSERT_TRUE(QDir().mkpath(library));
    {
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray("SQLite format 3\0", 16) + QByteArray(8192, '\x01'));
    }
    bool mounted = false;
    run({":/assets/.env", [&](AppContainer &) { mounted = true; }});
    EXPECT_TRUE(mounted);
    EXPECT_EQ(QDir(library).entryList({"db.sqlite.damaged-*"}).size(), 1);
    EXPECT_EQ(RawSqlite(file).userVersion(), 3);
    EXPECT_FALSE(logs->messages("bootstrap").contains("[active profile] error initializing"));

    QFile::remove(file);
    RawSqlite(file).exec("PRAGMA user_version = 4");
    AppContainer next;
    prepare(next);
    AppConfig::resetForTesting();
    bool mountedAgain = false;
    Bootstrap b(next, {":/assets/.env", [&](AppContainer &) { mountedAgain = true; }});
    try {
        runTask(b.lazyBootstrap());
        FAIL() << "start-up went on";
    } catch (const StepFailedError &e) {
        EXPECT_EQ(e.label, "profile repository");
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains("schema version 4 is newer than 3")) << e.what();
    }
    EXPECT_FALSE(mountedAgain);
}

TEST(WindowNotifier, CloseButtonHidesAndQuitDestroys) {
    FakeWindowFrame frame;
    WindowNotifier notifier(&frame);
    notifier.build();
    notifier.open();
    EXPECT_TRUE(frame.visible && frame.focused && !frame.skip);
    frame.pressCloseButton();
    EXPECT_FALSE(frame.visible);
    EXPECT_TRUE(frame.skip);
    bool aborted = false;
    notifier.setBeforeQuit([&] { aborted = true; });
    notifier.quit();
    EXPECT_TRUE(aborted);
    EXPECT_TRUE(frame.destroyed);
}

// Start-up can fail before the host runs its loop: once the dialog is closed the loop that
// comes next still ends, with status 1.
TEST(StartFailure, EndsTheProcessWithStatusOneAfterTheDialog) {
    QTimer closeDialog;
    QObject::connect(&closeDialog, &QTimer::timeout, [] {
        if (QWidget *dialog = QApplication::activeModalWidget())
            dialog->close();
    });
    closeDialog.start(20);
    Bootstrap::reportStartFailure(QStringLiteral("preferences"), QStringLiteral("Is a directory"));
    closeDialog.stop();
    QTimer notEnded;  // fail rather than hang
    notEnded.setSingleShot(true);
    QObject::connect(&notEnded, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    notEnded.start(3000);
    EXPECT_EQ(QCoreApplication::exec(), 1);
}

TEST(QmlWarnings, EachIsLoggedOnce) {
    ScopedLogCapture logs;
    LoggerController::preInit();  // Qt's own messages reach the log too
    QQmlEngine engine;
    Bootstrap::routeQmlWarnings(&engine);
    QQmlComponent component(&engine);
    component.setData("import QtQml\nQtObject { Component.onCompleted: missingThing.go() }", QUrl("inline.qml"));
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object);
    QCoreApplication::processEvents();
    int mentions = 0;
    for (const auto &r : logs->records)
        mentions += r.message.contains("missingThing");
    EXPECT_EQ(mentions, 1);
}
