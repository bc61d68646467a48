#pragma once

// Crash reporting: which errors may be reported, the log printer that turns records into
// reports and breadcrumbs, the hook that strips the user from a report, and the switch kept
// in "enable_analytics". No reporting service is configured: nothing leaves the machine.

#include "core/failure/failure.h"
#include "core/logger/logger.h"
#include "core/logger/logger_controller.h"
#include "core/model/environment.h"
#include "core/platform/crash_reporter.h"

#include <QCoroTask>
#include <QObject>
#include <memory>
#include <optional>

class AppContainer;
class PreferencesStore;

// An expected failure, an HTTP client error or a network error is never reported; an
// unexpected failure is judged by the error it wraps; anything else, no error included, is.
bool canSendEvent(const ErrorObject *error);
// An expected failure that is still measured may become a breadcrumb.
bool canLogEvent(const ErrorObject *error);
// Drops what may not be sent; replaces the user with an anonymous one.
std::optional<CrashReportEvent> crashReportBeforeSend(CrashReportEvent event, const CrashReportHint &hint);
// "debug", "info", "warning", "error"; nothing for Off.
std::optional<QString> crashReportLevel(LogLevel level);

// Error records become reports, Info and Warning records breadcrumbs (errors both).
class AnalyticsLogPrinter : public LogPrinter {
public:
    static constexpr const char *kIntegrationName = "AnalyticsLogPrinter";
    static constexpr LogLevel kMinBreadcrumbLevel = LogLevel::Info;
    static constexpr LogLevel kMinEventLevel = LogLevel::Error;

    // Registers itself with the reporter as an integration.
    void install(CrashReporter &hub);
    void onLog(const LogRecord &record) override;

private:
    CrashReporter *m_hub = nullptr;
};

class AnalyticsController : public QObject {
    Q_OBJECT
    VARCEL_APP_LOGGER(AnalyticsController)
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
public:
    static inline const QString kPreferenceKey = QStringLiteral("enable_analytics");
    static inline const QString kPrinterName = QStringLiteral("analytics");

    // Reads "enable_analytics": true when missing, and when it holds another kind (with a warning).
    AnalyticsController(PreferencesStore *store, CrashReporter &reporter, Environment environment, Release release,
                        QObject *parent = nullptr);
    static std::unique_ptr<AnalyticsController> create(AppContainer &container);

    bool loading() const { return m_loading; }
    bool enabled() const { return m_value; }

    // Both act only while the holder has a value (not during the other operation).
    QCoro::Task<void> enableAnalytics();
    QCoro::Task<void> disableAnalytics();

    static CrashReporterOptions reporterOptions(Environment environment, Release release);

Q_SIGNALS:
    void changed();

private:
    void settle(bool value);

    PreferencesStore *m_store;
    CrashReporter &m_reporter;
    Environment m_environment;
    Release m_release;
    bool m_value = true;
    bool m_loading = false;
};
