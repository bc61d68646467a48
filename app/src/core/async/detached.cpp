/*
 * Awaits the work inside a wrapper coroutine that catches whatever it throws, so a failure ends as
 * one log entry, "what: error", and success logs nothing.
 */
#include "core/async/detached.h"

#include "core/failure/failure.h"
#include "core/logger/logger.h"

namespace {
QCoro::Task<void> guarded(QCoro::Task<void> work, QString what) {
    QString error;
    try {
        co_await std::move(work);
        co_return;
    } catch (...) {
        error = ErrorObject::fromCurrentException().toString();
    }
    Logger::logPlatformError(what + QStringLiteral(": ") + error);
}
}  // namespace

void runDetached(QCoro::Task<void> work, QString what) {
    guarded(std::move(work), std::move(what));
}
