#include "features/log/log_repository.h"

#include <QDir>
#include <QFile>

QString LogFailure::toString() const {
    return QStringLiteral("LogFailure.unexpected(error: %1, stackTrace: %2)")
        .arg(error.value_or(QStringLiteral("null")), stackTrace.isEmpty() ? QStringLiteral("null") : stackTrace);
}

Result<void, LogFailure> LogRepository::init() {
    if (!QDir().mkpath(m_paths.workingDir))
        return failure(LogFailure{QStringLiteral("cannot create directory ") + m_paths.workingDir, {}});
    QFile core(m_paths.coreFile());
    if (!core.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failure(LogFailure{core.errorString(), {}});
    return {};
}
