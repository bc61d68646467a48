/*
 * Decides which errors may be reported and feeds log records to the crash reporter while the
 * stored switch is on. Enabling stores the switch, starts the reporter and adds a printer to the
 * logger; from then on onLog filters each record and turns it into an event, a breadcrumb or both.
 * Events meet a second, stricter filter in crashReportBeforeSend, which reporterOptions installs
 * as the reporter's hook. Disabling stores the switch, closes the reporter and removes the printer
 * under the same name. A loading flag keeps the two operations from overlapping.
 */
#include "core/analytics/analytics_controller.h"

#include "core/app_info/app_info_entity.h"
#include "core/container/app_container.h"
#include "core/preferences/preferences_entry.h"
#include "core/preferences/preferences_store.h"
#include "core/model/environment_value.h"

#include <QDateTime>

bool canSendEvent(const ErrorObject *error) {
    if (!error)
        return true;
    if (const Failure *failure = error->failure()) {
        // Unexpected failures are unwrapped recursively until something decides. One that wraps an
        // HTTP client error ends at the last line and is refused; one that wraps nothing passes a
        // null pointer and is accepted.
        if (const UnexpectedFailure *unexpected = failure->asUnexpected())
            return canSendEvent(unexpected->error ? &*unexpected->error : nullptr);
        // Socket, HTTP protocol and TLS errors reach the app as HTTP client errors.
        return !(failure->isExpected() || failure->isExpectedMeasured());
    }
    return error->httpError() == nullptr;
}

bool canLogEvent(const ErrorObject *error) {
    // The single exception to canSendEvent: a measured expected failure passes here but not there,
    // so it can leave a breadcrumb without becoming a report.
    if (error && error->failure() && error->failure()->isExpectedMeasured())
        return true;
    return canSendEvent(error);
}

std::optional<CrashReportEvent> crashReportBeforeSend(CrashReportEvent event, const CrashReportHint &) {
    if (!canSendEvent(event.exception ? &*event.exception : nullptr))
        return std::nullopt;
    // The whole user is overwritten, whatever the event carried, so no field set elsewhere gets
    // through.
    event.user = CrashReportUser{QString(), QString(), QStringLiteral("0.0.0.0"), {}};
    return event;
}

std::optional<QString> crashReportLevel(LogLevel level) {
    switch (level) {
    case LogLevel::All:
    case LogLevel::Debug: return QStringLiteral("debug");
    case LogLevel::Info: return QStringLiteral("info");
    case LogLevel::Warning: return QStringLiteral("warning");
    case LogLevel::Error: return QStringLiteral("error");
    case LogLevel::Off: break;
    }
    return std::nullopt;
}

void AnalyticsLogPrinter::install(CrashReporter &hub) {
    // The reporter is not owned and must outlive this printer. Until install has run the pointer
    // is null and onLog drops each record.
    m_hub = &hub;
    hub.addIntegration(QString::fromLatin1(kIntegrationName));
}

void AnalyticsLogPrinter::onLog(const LogRecord &record) {
    if (!m_hub || !canLogEvent(record.errorObject.get()) || record.level == LogLevel::Off)
        return;
    const CrashReportHint hint{record};
    const auto level = crashReportLevel(record.level);
    const auto sequence = QVariant::fromValue(record.sequence);
    // An Error record passes both thresholds: it is captured first and then added as a breadcrumb.
    // A Warning passes only the second. A measured expected failure logged as Error also reaches
    // captureEvent; crashReportBeforeSend is what refuses it.
    if (int(record.level) >= int(kMinEventLevel)) {
        CrashReportEvent event;
        // A ready error object takes precedence over the plain error text, which is wrapped only
        // when there is no object. With neither, the event has no exception and counts as
        // reportable.
        if (record.errorObject)
            event.exception = *record.errorObject;
        else if (record.error)
            event.exception = ErrorObject(*record.error);
        event.stackTrace = record.stackTrace;
        event.timestamp = record.time;  // a time point is UTC
        event.logger = record.loggerName;
        event.level = level.value_or(QString());
        event.message = record.message;
        event.extra.insert(QStringLiteral("LogRecord.sequenceNumber"), sequence);
        m_hub->captureEvent(std::move(event), hint);
    }
    if (int(record.level) >= int(kMinBreadcrumbLevel)) {
        CrashReportBreadcrumb crumb;
        crumb.message = record.message;
        crumb.category = QStringLiteral("log");
        crumb.type = QStringLiteral("debug");
        crumb.timestamp = record.time;
        crumb.level = level.value_or(QStringLiteral("info"));
        if (record.error)
            crumb.data.insert(QStringLiteral("LogRecord.error"), *record.error);
        if (!record.stackTrace.isEmpty())
            crumb.data.insert(QStringLiteral("LogRecord.stackTrace"), record.stackTrace);
        crumb.data.insert(QStringLiteral("LogRecord.loggerName"), record.loggerName);
        crumb.data.insert(QStringLiteral("LogRecord.sequenceNumber"), sequence);
        m_hub->addBreadcrumb(std::move(crumb), hint);
    }
}

AnalyticsController::AnalyticsController(PreferencesStore *store, CrashReporter &reporter, Environment environment,
                                         Release release, QObject *parent)
    : QObject(parent), m_store(store), m_reporter(reporter), m_environment(environment), m_release(release) {
    // Read as every other preference is: another kind under the key reads as the default, with a warning.
    m_value = PreferencesEntry<bool>(m_store, kPreferenceKey, true).read();
}

std::unique_ptr<AnalyticsController> AnalyticsController::create(AppContainer &c) {
    // The store and the reporter are kept by pointer and reference, so both must outlive the
    // controller; environment and release are copied.
    return std::make_unique<AnalyticsController>(&c.get<PreferencesStore>(), c.get<CrashReporter>(),
                                                 c.get<EnvironmentValue>().value, c.get<AppInfoEntity>().release);
}

CrashReporterOptions AnalyticsController::reporterOptions(Environment environment, Release release) {
    CrashReporterOptions options;
    options.dsn = QString();  // no reporting service: nothing is sent
    options.environment = memberName(environment);
    options.dist = memberName(release);
    options.debug = false;
    options.enableNativeCrashHandling = true;
    options.enableNativeScopeSync = true;
    options.serverName = QString();
    options.attachThreads = true;
    options.tracesSampleRate = 0.2;
    options.beforeSend = crashReportBeforeSend;
    return options;
}

void AnalyticsController::settle(bool value) {
    // Value and flag are both set before the signal, so a listener never reads the new value while
    // loading is still true.
    m_value = value;
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<void> AnalyticsController::enableAnalytics() {
    // A call made while an operation is in progress returns without effect. Nothing in the body
    // suspends, so an accepted call has finished when it returns its task.
    if (m_loading)
        co_return;
    log().debug(QStringLiteral("enabling analytics"));
    const bool previous = m_value;
    m_loading = true;
    Q_EMIT changed();
    // Written only when the switch was off. At start-up it is already on, so a missing key, which
    // reads as true, stays missing.
    if (!previous && !m_store->set(kPreferenceKey, true))
        throw std::runtime_error("cannot store \"enable_analytics\"");
    auto printer = std::make_shared<AnalyticsLogPrinter>();
    CrashReporterOptions options = reporterOptions(m_environment, m_release);
    // The order matters: the reporter is started before the printer registers with it, and the
    // printer joins the logger last, so its first record already finds a reporter. Without a
    // logger controller the printer is simply not added.
    m_reporter.start(std::move(options));
    printer->install(m_reporter);
    if (auto *controller = LoggerController::instance())
        controller->addPrinter(kPrinterName, printer);
    settle(true);
}

QCoro::Task<void> AnalyticsController::disableAnalytics() {
    if (m_loading)
        co_return;
    log().debug(QStringLiteral("disabling analytics"));
    m_loading = true;
    Q_EMIT changed();
    // The choice is stored before anything is shut down, so a failed write leaves the reporter and
    // the printer running.
    if (!m_store->set(kPreferenceKey, false))
        throw std::runtime_error("cannot store \"enable_analytics\"");
    m_reporter.close();
    if (auto *controller = LoggerController::instance())
        controller->removePrinter(kPrinterName);
    settle(false);
}

#include "moc_analytics_controller.cpp"
