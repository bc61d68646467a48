/*
 * Makes sure the log directory exists and leaves an empty core log in it, reporting a failure of
 * either step as a LogFailure value.
 */
#include "features/log/log_repository.h"

#include "core/container/app_container.h"
#include "core/directories/app_directories.h"

#include <QDir>
#include <QFile>

namespace {
LogFailure unexpected(const QString &error) { return LogFailure(LogUnexpectedFailure(ErrorObject(error))); }
}  // namespace

Result<void, LogFailure> LogRepository::init() {
    if (!QDir().mkpath(m_paths.workingDir))
        return failure(unexpected(QStringLiteral("cannot create directory ") + m_paths.workingDir));
    // Opening with Truncate creates the file or empties it. The handle closes when init returns,
    // so nothing here holds the file afterwards.
    QFile core(m_paths.coreFile());
    if (!core.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failure(unexpected(core.errorString()));
    return {};
}

std::unique_ptr<LogRepository> LogRepository::create(AppContainer &container) {
    return std::make_unique<LogRepository>(LogPathResolver{container.get<AppDirectories>().workingDir});
}
