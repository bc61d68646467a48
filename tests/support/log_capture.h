#pragma once

#include "core/logger/logger_controller.h"

#include <QStringList>
#include <memory>
#include <vector>

// Collects every record that reaches the console, for assertions on log lines.
class LogCapture : public LogPrinter {
public:
    void onLog(const LogRecord &record) override { records.push_back(record); }

    QStringList messages(const QString &logger = {}) const {
        QStringList out;
        for (const auto &r : records)
            if (logger.isEmpty() || r.loggerName == logger)
                out << r.message;
        return out;
    }
    int count(LogLevel level) const {
        int n = 0;
        for (const auto &r : records)
            n += r.level == level;
        return n;
    }
    std::vector<LogRecord> records;
};

// Installs a capture as the console for the lifetime of the guard.
struct ScopedLogCapture {
    ScopedLogCapture() : capture(std::make_shared<LogCapture>()) {
        LoggerController::resetForTesting();
        LoggerController::setConsolePrinterForTesting(capture);
    }
    ~ScopedLogCapture() { LoggerController::resetForTesting(); }
    LogCapture *operator->() { return capture.get(); }
    std::shared_ptr<LogCapture> capture;
};
