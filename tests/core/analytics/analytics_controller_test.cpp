/*
 * Checks which errors are reported, how log records become reports and breadcrumbs, and how the
 * reporting switch is kept. The first test asks the filters directly. The second feeds hand-made
 * records to a printer installed on a recording reporter, then reads back what was sent and what
 * stayed as breadcrumbs. The third drives the controller with a preferences file in a temporary
 * directory; the logger is initialised first, because the test looks for the printer by name in
 * the logger's instance.
 */
#include "core/analytics/analytics_controller.h"

#include "core/logger/logger_controller.h"
#include "core/preferences/preferences_store.h"
#include "engine/connection/connection_status.h"
#include "engine/profile/profile_failure.h"
#include "support/async.h"
#include "support/log_capture.h"
#include "support/recording_crash_reporter.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// The error goes in twice, as text and as a shared copy of the object, so the record does not
// depend on the argument's lifetime. Without an error both fields stay unset.
LogRecord record(LogLevel level, std::optional<ErrorObject> error = std::nullopt) {
    LogRecord r;
    r.level = level;
    r.message = QStringLiteral("message");
    r.loggerName = QStringLiteral("Test");
    r.time = std::chrono::system_clock::now();
    if (error) {
        r.error = error->toString();
        r.errorObject = std::make_shared<const ErrorObject>(*error);
    }
    return r;
}
}  // namespace

TEST(CrashReporting, CanSendEventByTheErrorItself) {
    const HttpError socket(HttpError::Kind::connectionError, QStringLiteral("refused"));
    // An unexpected failure is judged by what it wraps: around the refused connection it is held
    // back like the bare HTTP error, around a text or nothing it is sent.
    const struct {
        const char *name;
        std::optional<ErrorObject> error;
        bool send;
    } cases[] = {
        {"no error", std::nullopt, true},
        {"plain text", ErrorObject(QStringLiteral("format error")), true},
        {"HTTP client error", ErrorObject(socket), false},
        {"unexpected wrapping an HTTP error", ErrorObject(ConnectionFailure::unexpected(ErrorObject(socket))), false},
        {"unexpected wrapping a text", ErrorObject(ConnectionFailure::unexpected(QStringLiteral("bad"))), true},
        {"unexpected wrapping nothing", ErrorObject(ConnectionFailure(UnexpectedConnectionFailure())), true},
        {"expected measured", ErrorObject(ConnectionFailure(MissingGeoAssets())), false},
        {"expected", ErrorObject(ProfileFailure(ProfileInvalidConfigFailure(QStringLiteral("x")))), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The row without an error passes a null pointer, which must answer true: a record can be
        // reported with no error object at all.
        EXPECT_EQ(canSendEvent(c.error ? &*c.error : nullptr), c.send);
    }
    // Logging and sending are separate questions. A measured failure may be logged although the
    // table's measured row may not be sent, which is why MissingGeoAssets in the next test leaves
    // a breadcrumb but no report.
    const ErrorObject measured{ConnectionFailure(MissingPrivilege())};
    EXPECT_TRUE(canLogEvent(&measured));
}

// Error records become a report and a breadcrumb, Info and Warning a breadcrumb, Debug
// nothing; a measured failure's report is dropped; what is sent carries an anonymous user.
TEST(CrashReporting, ThePrinterTurnsRecordsIntoReportsAndBreadcrumbs) {
    RecordingCrashReporter reporter;
    reporter.start(AnalyticsController::reporterOptions(Environment::dev, Release::general));
    AnalyticsLogPrinter printer;
    printer.install(reporter);
    EXPECT_TRUE(reporter.options().integrations.contains("AnalyticsLogPrinter"));
    EXPECT_EQ(reporter.options().dsn, "");

    printer.onLog(record(LogLevel::Debug));
    printer.onLog(record(LogLevel::Warning));
    EXPECT_TRUE(reporter.sent.empty());
    // Stops the test here if the list is empty, since index 0 is read next. The one breadcrumb is
    // the Warning's.
    ASSERT_EQ(reporter.breadcrumbs().size(), 1u);
    EXPECT_EQ(reporter.breadcrumbs()[0].level, "warning");
    EXPECT_EQ(reporter.breadcrumbs()[0].category, "log");

    printer.onLog(record(LogLevel::Error, ErrorObject(ConnectionFailure(MissingGeoAssets()))));
    EXPECT_TRUE(reporter.sent.empty());
    EXPECT_EQ(reporter.breadcrumbs().size(), 2u);
    printer.onLog(record(LogLevel::Error, ErrorObject(HttpError(HttpError::Kind::connectionTimeout))));
    EXPECT_EQ(reporter.breadcrumbs().size(), 2u);  // not even a breadcrumb

    CrashReportEvent withUser;
    // This event goes straight to the reporter, not through the printer, so the loop below shows
    // that the user is replaced on both paths.
    withUser.user = CrashReportUser{"me", "me@example.com", "10.1.2.3", {{"id", 7}}};
    reporter.captureEvent(withUser);
    printer.onLog(record(LogLevel::Error, ErrorObject(QStringLiteral("boom"))));
    // Index 0 is the event captured directly and index 1 the logged "boom"; the two earlier Error
    // records added nothing here.
    ASSERT_EQ(reporter.sent.size(), 2u);
    for (const auto &sent : reporter.sent)
        EXPECT_EQ(sent.user, (CrashReportUser{"", "", "0.0.0.0", {}}));
    EXPECT_EQ(reporter.sent[1].level, "error");
    EXPECT_EQ(reporter.sent[1].logger, "Test");
    EXPECT_EQ(reporter.sent[1].exception->toString(), "boom");
    // Up from 2 to 3: "boom" left a breadcrumb, the directly captured event did not.
    EXPECT_EQ(reporter.breadcrumbs().size(), 3u);
}

// A first start enables reporting without writing the preference; disabling stores false and
// removes the printer; another kind under the key reads as enabled.
TEST(CrashReporting, TheSwitchFollowsItsPreference) {
    // Declared before the store, so it is destroyed after it and the preferences file keeps its
    // directory while the store lives.
    QTemporaryDir dir;
    auto store = PreferencesStore::open(dir.filePath("preferences.json"));
    RecordingCrashReporter reporter;
    ScopedLogCapture capture;
    LoggerController::init(dir.filePath("app.log"));
    {
        // The inner scope ends this controller before the next one is built, so what the next one
        // reports must come from the stored preference.
        AnalyticsController analytics(store.get(), reporter, Environment::dev, Release::general);
        EXPECT_TRUE(analytics.enabled());
        runTask(analytics.enableAnalytics());
        EXPECT_FALSE(store->contains("enable_analytics"));
        EXPECT_TRUE(reporter.isStarted());
        EXPECT_TRUE(LoggerController::instance()->printerNames().contains("analytics"));

        runTask(analytics.disableAnalytics());
        EXPECT_EQ(store->get("enable_analytics"), PrefValue(false));
        EXPECT_FALSE(LoggerController::instance()->printerNames().contains("analytics"));
        EXPECT_FALSE(reporter.isStarted());
        // With the printer installed, a text error like this would be sent, as "boom" is in the
        // test above. An empty list shows the path is cut.
        Logger(QStringLiteral("Later")).error(QStringLiteral("after"), ErrorObject(QStringLiteral("x")));
        EXPECT_TRUE(reporter.sent.empty());
    }
    AnalyticsController again(store.get(), reporter, Environment::dev, Release::general);
    EXPECT_FALSE(again.enabled());
    // Another kind under the key reads as the default, with a warning, and stays in the file.
    store->set("enable_analytics", QStringLiteral("yes"));
    AnalyticsController mistyped(store.get(), reporter, Environment::dev, Release::general);
    EXPECT_TRUE(mistyped.enabled());
    // The capture has run since before the first controller, so a count of one also shows that
    // reading a missing key and a stored false logged no warning.
    EXPECT_EQ(capture->count(LogLevel::Warning), 1);
    EXPECT_TRUE(capture->messages().filter("error getting preference[enable_analytics]").size() == 1);
    EXPECT_EQ(store->get("enable_analytics"), PrefValue(QStringLiteral("yes")));
}
