#include "features/log/log_repository.h"

#include <QDir>
#include <QFile>

Result<void, LogFailure> LogRepository::init() {
    if (!QDir().mkpath(m_paths.workingDir))
        return failure(LogFailure::unexpected(QStringLiteral("cannot create directory ") + m_paths.workingDir));
    QFile core(m_paths.coreFile());
    if (!core.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return failure(LogFailure::unexpected(core.errorString()));
    return {};
}
