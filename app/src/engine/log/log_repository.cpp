/*
 * Prepares the working directory and its log files before a run writes to them. The steps of
 * init() build on each other, since opening a file does not create its folder, and the first one
 * that fails ends it with a failure naming the path or the cause.
 */
#include "engine/log/log_repository.h"

#include "core/container/app_container.h"
#include "core/directories/app_directories.h"
#include "core/logger/logger_controller.h"

#include "core/utils/owner_only.h"

#include <QDir>
#include <QFile>

Result<void, LogFailure> LogRepository::init() {
    if (!makeOwnerOnlyPath(m_paths.workingDir))
        return failure(LogFailure::unexpected(QStringLiteral("cannot create directory ") + m_paths.workingDir));
    // The core appends to box.log; it holds destinations, so only its owner may read it.
    QFile core(m_paths.coreFile());
    // Truncate drops the last run's lines. The permissions given here take effect only when open()
    // creates the file.
    if (!core.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnly))
        return failure(LogFailure::unexpected(QStringLiteral("cannot open %1: %2").arg(core.fileName(), core.errorString())));
    // A box.log left by an earlier run keeps its old permissions through open(), so they are set
    // again here.
    if (!core.setPermissions(kOwnerOnly))
        return failure(LogFailure::unexpected(QStringLiteral("cannot restrict %1: %2").arg(core.fileName(), core.errorString())));
    if (auto error = LoggerController::openAppLog())
        return failure(LogFailure::unexpected(*error));
    return {};
}

std::unique_ptr<LogRepository> LogRepository::create(AppContainer &container) {
    return std::make_unique<LogRepository>(LogPathResolver{container.get<AppDirectories>().workingDir});
}
