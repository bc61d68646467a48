#pragma once

// The platform's crash-reporting client: reports and breadcrumbs, a before-send hook, and a
// service address. With no address (this build) the client runs but nothing it captures
// leaves the machine.

#include "core/failure/failure.h"
#include "core/logger/log_record.h"

#include <QStringList>
#include <QVariantMap>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <atomic>
#include <mutex>
#include <optional>

class AppContainer;

struct CrashReportUser {
    QString username;
    QString email;
    QString ipAddress;
    QVariantMap data;
    bool operator==(const CrashReportUser &) const = default;
};

struct CrashReportBreadcrumb {
    QString message;
    QString category;
    QString type;
    std::chrono::system_clock::time_point timestamp;
    QString level;
    QVariantMap data;
};

struct CrashReportEvent {
    std::optional<ErrorObject> exception;
    QString stackTrace;
    std::chrono::system_clock::time_point timestamp;
    QString logger;
    QString level;  // "debug", "info", "warning", "error"
    QString message;
    QVariantMap extra;
    std::optional<CrashReportUser> user;
    QList<CrashReportBreadcrumb> breadcrumbs;  // filled when captured
};

// What came with a report or breadcrumb: the log record it was made from.
struct CrashReportHint {
    std::optional<LogRecord> record;
};

struct CrashReporterOptions {
    QString dsn;  // the service address; empty: reporting disabled
    QString environment;
    QString dist;
    bool debug = false;
    bool enableNativeCrashHandling = true;
    bool enableNativeScopeSync = true;
    QString serverName;
    bool attachThreads = true;
    double tracesSampleRate = 0.2;
    QStringList integrations;
    std::function<std::optional<CrashReportEvent>(CrashReportEvent, const CrashReportHint &)> beforeSend;
};

// Safe to use from any thread (log records reach it from wherever they are made).
class CrashReporter {
public:
    static constexpr int kMaxBreadcrumbs = 100;

    virtual ~CrashReporter() = default;
    static std::unique_ptr<CrashReporter> create(AppContainer &container);

    void start(CrashReporterOptions options);
    void close();
    bool isStarted() const { return m_started; }
    const CrashReporterOptions &options() const { return m_options; }
    void addIntegration(const QString &name);

    // Both do nothing until started. A report passes the before-send hook, then goes to the
    // service with the breadcrumbs so far.
    void captureEvent(CrashReportEvent event, const CrashReportHint &hint = {});
    void captureException(const ErrorObject &error, const QString &stackTrace = {});
    void addBreadcrumb(CrashReportBreadcrumb breadcrumb, const CrashReportHint &hint = {});
    std::deque<CrashReportBreadcrumb> breadcrumbs() const;

protected:
    // Sends a report that passed the hook; with no service address it is dropped here.
    virtual void deliver(const CrashReportEvent &event);

private:
    mutable std::recursive_mutex m_mutex;
    CrashReporterOptions m_options;
    std::atomic<bool> m_started{false};
    std::deque<CrashReportBreadcrumb> m_breadcrumbs;
};
