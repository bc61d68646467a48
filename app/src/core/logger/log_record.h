#pragma once

#include "core/logger/log_level.h"

#include <QString>
#include <chrono>
#include <memory>
#include <optional>

class ErrorObject;

struct LogRecord {
    LogLevel level = LogLevel::Info;
    QString message;
    QString loggerName;
    std::optional<QString> error;
    // The error itself, where the caller had one (crash reporting classifies by it).
    std::shared_ptr<const ErrorObject> errorObject;
    QString stackTrace;
    std::chrono::system_clock::time_point time;
    quint64 sequence = 0;
};

// Fixed renderings of a record, shared by the printers and their tests.
namespace LogFormat {
QString timeOfDay(std::chrono::system_clock::time_point time);  // 09:05:03.120 or 09:05:03.120045
QString consoleLines(const LogRecord &record);
QString fileLines(const LogRecord &record);
}  // namespace LogFormat
