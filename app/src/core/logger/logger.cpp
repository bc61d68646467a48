/*
 * Turns a log call into a LogRecord and hands it to LoggerController::dispatch(). The level
 * shorthands lead to one of the two log() overloads, and both end in dispatchRecord(), which drops
 * a filtered record before it builds anything. The error hooks at the end log through the shared
 * "app" logger.
 */
#include "core/logger/logger.h"

#include "core/failure/failure.h"
#include "core/logger/logger_controller.h"

#include <atomic>

namespace {
std::atomic<quint64> g_sequence{0};
}

Logger::Logger(QString name, Layer layer) : m_name(std::move(name)), m_layer(layer) {}

const Logger &Logger::bootstrap() {
    static const Logger logger(QStringLiteral("bootstrap"));
    return logger;
}

const Logger &Logger::app() {
    static const Logger logger(QStringLiteral("app"));
    return logger;
}

bool Logger::isEnabled(LogLevel level) const {
    // The enum values are compared as numbers: with a minimum of Info (4), Warning (8) passes and
    // Debug (2) does not. Off (100) as the minimum stops every real level; the second test also
    // stops a record logged at Off itself, since 100 >= 100 would let it through.
    return int(level) >= int(LoggerController::minimumLevel()) && level != LogLevel::Off;
}

namespace {
void dispatchRecord(const Logger &logger, LogLevel level, const QString &message, const std::optional<QString> &error,
                    const QString &stack, std::shared_ptr<const ErrorObject> errorObject) {
    if (!logger.isEnabled(level))
        return;
    LogRecord record;
    record.level = level;
    record.message = message;
    record.loggerName = logger.name();
    record.error = error;
    record.errorObject = std::move(errorObject);
    record.stackTrace = stack;
    record.time = std::chrono::system_clock::now();
    // Numbers start at 0 and are used up only by records that pass the filter. The number is taken
    // before the controller's lock, so with several threads the printing order can differ from the
    // numbering.
    record.sequence = g_sequence.fetch_add(1);
    LoggerController::dispatch(std::move(record));
}
}  // namespace

void Logger::log(LogLevel level, const QString &message, const std::optional<QString> &error, const QString &stack) const {
    dispatchRecord(*this, level, message, error, stack, nullptr);
}

void Logger::log(LogLevel level, const QString &message, const ErrorObject &error, const QString &stack) const {
    // The record gets its own copy of the error, so it does not depend on how long the caller's
    // object lives.
    dispatchRecord(*this, level, message, error.toString(), stack, std::make_shared<const ErrorObject>(error));
}

void Logger::warning(const QString &m, const ErrorObject &e, const QString &s) const { log(LogLevel::Warning, m, e, s); }
void Logger::error(const QString &m, const ErrorObject &e, const QString &s) const { log(LogLevel::Error, m, e, s); }

void Logger::debug(const QString &m, const std::optional<QString> &e, const QString &s) const { log(LogLevel::Debug, m, e, s); }
void Logger::info(const QString &m, const std::optional<QString> &e, const QString &s) const { log(LogLevel::Info, m, e, s); }
void Logger::warning(const QString &m, const std::optional<QString> &e, const QString &s) const { log(LogLevel::Warning, m, e, s); }
void Logger::error(const QString &m, const std::optional<QString> &e, const QString &s) const { log(LogLevel::Error, m, e, s); }

void Logger::logUiError(const QString &label, const QString &exceptionText, const QString &stack) {
    app().error(label + QStringLiteral(": ") + exceptionText, exceptionText, stack);
}

bool Logger::logPlatformError(const QString &errorText, const QString &stack) {
    app().error(QStringLiteral("PlatformDispatcher.onError: ") + errorText, errorText, stack);
    // The answer is the same whether or not the record passed the level filter.
    return true;
}
