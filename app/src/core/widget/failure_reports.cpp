/*
 * Passes each failure on unchanged as a signal and stores nothing, so a report made while nobody
 * is connected is lost. QML and C++ share the container's instance.
 */
#include "core/widget/failure_reports.h"

#include "core/container/app_container.h"

FailureReports::FailureReports(QObject *parent) : QObject(parent) {}

std::unique_ptr<FailureReports> FailureReports::create(AppContainer &) { return std::make_unique<FailureReports>(nullptr); }
FailureReports *FailureReports::create(QQmlEngine *, QJSEngine *) { return AppContainer::qmlSingleton<FailureReports>(); }

void FailureReports::report(const QString &source, const QString &errorType, const QString &errorMessage) {
    Q_EMIT reported(source, errorType, errorMessage);
}

#include "moc_failure_reports.cpp"
