#pragma once

#include "core/logger/log_record.h"

#include <QFile>
#include <QString>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class LogPrinter {
public:
    virtual ~LogPrinter() = default;
    virtual void onLog(const LogRecord &record) = 0;
};

class ConsolePrinter : public LogPrinter {
public:
    void onLog(const LogRecord &record) override;
};

// Writes "app.log", readable by its owner only. The file is opened, and emptied, when the
// first record arrives (or open() is called); a file that cannot be opened is not retried.
class FileLogPrinter : public LogPrinter {
public:
    explicit FileLogPrinter(QString path);
    void onLog(const LogRecord &record) override;
    // Opens the file once; answers why it cannot be written, or nothing.
    std::optional<QString> open();
    void dispose();
    const QString &path() const { return m_path; }

private:
    QString m_path;
    QFile m_file;
    bool m_opened = false;
    std::optional<QString> m_openError;
};

// The root printer: the console first, then each named printer in registration order.
// Until init() only the console prints; preInit() installs it and routes Qt's own messages here.
class LoggerController {
public:
    static void preInit();
    static void init(const QString &appLogPath);
    static void postInit(bool debug);
    static LoggerController *instance();
    // Opens "app.log" now if no record has yet; answers why it cannot be written, or nothing.
    static std::optional<QString> openAppLog();

    static void setMinimumLevel(LogLevel level);
    static LogLevel minimumLevel();

    // Entry point of every record; safe to call from any thread.
    static void dispatch(LogRecord record);

    void onLog(const LogRecord &record);
    void addPrinter(const QString &name, std::shared_ptr<LogPrinter> printer);
    void removePrinter(const QString &name);
    QStringList printerNames() const;

    // Test hook: replace the console with another printer.
    static void setConsolePrinterForTesting(std::shared_ptr<LogPrinter> printer);
    static void resetForTesting();

private:
    LoggerController(std::shared_ptr<LogPrinter> console,
                     std::vector<std::pair<QString, std::shared_ptr<LogPrinter>>> printers);

    std::shared_ptr<LogPrinter> m_console;
    std::vector<std::pair<QString, std::shared_ptr<LogPrinter>>> m_printers;
};
