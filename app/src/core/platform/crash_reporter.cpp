/*
 * Collects a bounded trail of breadcrumbs and attaches it to each event captured between start()
 * and close(). An event then passes the optional beforeSend callback, which can change or drop it,
 * and goes on to deliver(). The mutex guards the options, the started flag and the trail.
 */
#include "core/platform/crash_reporter.h"

std::unique_ptr<CrashReporter> CrashReporter::create(AppContainer &) { return std::make_unique<CrashReporter>(); }

void CrashReporter::start(CrashReporterOptions options) {
    std::lock_guard lock(m_mutex);
    // Replaces the options as a whole, including integrations added before this call.
    m_options = std::move(options);
    m_started = true;
}

void CrashReporter::close() {
    std::lock_guard lock(m_mutex);
    m_started = false;
    // The trail is emptied, so a later start() begins without old breadcrumbs; the options stay.
    m_breadcrumbs.clear();
}

void CrashReporter::addIntegration(const QString &name) {
    std::lock_guard lock(m_mutex);
    if (!m_options.integrations.contains(name))
        m_options.integrations.append(name);
}

void CrashReporter::captureEvent(CrashReportEvent event, const CrashReportHint &hint) {
    std::lock_guard lock(m_mutex);
    if (!m_started)
        return;
    // Overwrites whatever breadcrumbs the event came with.
    event.breadcrumbs = QList<CrashReportBreadcrumb>(m_breadcrumbs.begin(), m_breadcrumbs.end());
    if (m_options.beforeSend) {
        // Runs with the mutex held, so other threads that capture or add breadcrumbs wait until
        // the callback returns.
        auto kept = m_options.beforeSend(std::move(event), hint);
        if (!kept)
            return;
        event = std::move(*kept);
    }
    deliver(event);
}

void CrashReporter::captureException(const ErrorObject &error, const QString &stackTrace) {
    CrashReportEvent event;
    event.exception = error;
    event.stackTrace = stackTrace;
    event.timestamp = std::chrono::system_clock::now();
    event.level = QStringLiteral("error");
    captureEvent(std::move(event));
}

void CrashReporter::addBreadcrumb(CrashReportBreadcrumb breadcrumb, const CrashReportHint &) {
    std::lock_guard lock(m_mutex);
    if (!m_started)
        return;
    m_breadcrumbs.push_back(std::move(breadcrumb));
    // The oldest breadcrumbs go first, leaving the newest kMaxBreadcrumbs.
    while (int(m_breadcrumbs.size()) > kMaxBreadcrumbs)
        m_breadcrumbs.pop_front();
}

void CrashReporter::deliver(const CrashReportEvent &) {
    // No reporting service is configured in this build: nothing leaves the machine.
}

std::deque<CrashReportBreadcrumb> CrashReporter::breadcrumbs() const {
    std::lock_guard lock(m_mutex);
    // Returns a copy made under the lock, which later breadcrumbs do not change.
    return m_breadcrumbs;
}
