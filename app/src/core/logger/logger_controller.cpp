/*
 * Sends each record that passed the level filter to the console and to the named printers. Before
 * init() dispatch() uses the lone console printer; afterwards it goes through the controller,
 * which shares that console and adds the "app" file printer. Qt's messages enter by the installed
 * handler, become Logger calls and take the same path. One global mutex covers dispatching and
 * changes to the printers, while the minimum level is an atomic beside it.
 */
#include "core/logger/logger_controller.h"

#include "core/logger/logger.h"
#include "core/utils/owner_only.h"

#include <QLoggingCategory>
#include <QTextStream>
#include <cstdio>

namespace {

// Recursive because printers run under this lock, and whatever a printer logs in turn comes back
// through dispatch() on the same thread.
std::recursive_mutex g_mutex;
// Atomic so that a log call can test its level without taking the mutex.
std::atomic<int> g_minimumLevel{int(LogLevel::All)};
std::shared_ptr<LogPrinter> g_console;          // the root printer before init()
std::unique_ptr<LoggerController> g_controller;  // after init()
bool g_handlerInstalled = false;

LogLevel levelOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg: return LogLevel::Debug;
    case QtInfoMsg: return LogLevel::Info;
    case QtWarningMsg: return LogLevel::Warning;
    case QtCriticalMsg:
    case QtFatalMsg: return LogLevel::Error;
    }
    return LogLevel::Info;
}

// Qt's own messages (QML warnings, plugin errors, ...) land in the same log.
void qtMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    const QString category = QString::fromLatin1(context.category ? context.category : "default");
    // Qt's unnamed category is shown as "qt"; a named one such as "qml" keeps its name as the
    // logger name.
    const Logger logger(category == QLatin1String("default") ? QStringLiteral("qt") : category);
    logger.log(levelOf(type), message);
    // The record has been handled by now, and both printer classes flush after each record, so a
    // fatal message is not left in a buffer when the process ends.
    if (type == QtFatalMsg)
        std::abort();
}

// Call with g_mutex held. The printer is made on first use, so a record that arrives before
// preInit() or after resetForTesting() still has a console.
std::shared_ptr<LogPrinter> consolePrinter() {
    if (!g_console)
        g_console = std::make_shared<ConsolePrinter>();
    return g_console;
}

}  // namespace

void ConsolePrinter::onLog(const LogRecord &record) {
    // The record and its newline go out in one write.
    const QByteArray line = LogFormat::consoleLines(record).toUtf8() + '\n';
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

FileLogPrinter::FileLogPrinter(QString path) : m_path(std::move(path)), m_file(m_path) {}

std::optional<QString> FileLogPrinter::open() {
    if (m_opened)
        return m_openError;
    // Marks that opening was tried, not that it worked. Later calls return the stored answer:
    // nothing after a success, the same error text after a failure.
    m_opened = true;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text, kOwnerOnly))
        m_openError = QStringLiteral("cannot open %1: %2").arg(m_path, m_file.errorString());
    else
        m_file.setPermissions(kOwnerOnly);  // also a file left by an older run
    return m_openError;
}

void FileLogPrinter::onLog(const LogRecord &record) {
    open();
    if (!m_file.isOpen())
        return;  // a log that cannot be written must not break the caller; "logs repository" reports it
    m_file.write(LogFormat::fileLines(record).toUtf8() + '\n');
    m_file.flush();
}

// Once the file has been opened, m_opened stays true. A record that comes after this is dropped by
// the isOpen() test instead of opening and emptying the file again.
void FileLogPrinter::dispose() { m_file.close(); }

LoggerController::LoggerController(std::shared_ptr<LogPrinter> console,
                                   std::vector<std::pair<QString, std::shared_ptr<LogPrinter>>> printers)
    : m_console(std::move(console)), m_printers(std::move(printers)) {}

void LoggerController::preInit() {
    std::lock_guard lock(g_mutex);
    consolePrinter();
    // resetForTesting() leaves this flag alone, because the handler stays installed in Qt.
    if (!g_handlerInstalled) {
        qInstallMessageHandler(qtMessageHandler);
        g_handlerInstalled = true;
    }
}

void LoggerController::init(const QString &appLogPath) {
    std::lock_guard lock(g_mutex);
    std::vector<std::pair<QString, std::shared_ptr<LogPrinter>>> printers;
    // Making the printer does not touch the disk; the file is opened by the first record or by
    // openAppLog().
    printers.emplace_back(QStringLiteral("app"), std::make_shared<FileLogPrinter>(appLogPath));
    // Plain new, because the constructor is private and std::make_unique could not reach it. A
    // second init() replaces the controller and its printers.
    g_controller.reset(new LoggerController(consolePrinter(), std::move(printers)));
}

// Without debug the minimum is Info (4), so Debug (2) records are dropped.
void LoggerController::postInit(bool debug) { setMinimumLevel(debug ? LogLevel::All : LogLevel::Info); }

LoggerController *LoggerController::instance() { return g_controller.get(); }

std::optional<QString> LoggerController::openAppLog() {
    std::lock_guard lock(g_mutex);
    if (!g_controller)
        return std::nullopt;  // no file logger (yet): nothing to open
    // The first file printer in registration order answers, which after init() is "app" unless it
    // was removed.
    for (auto &entry : g_controller->m_printers)
        if (auto file = std::dynamic_pointer_cast<FileLogPrinter>(entry.second))
            return file->open();
    return std::nullopt;
}

void LoggerController::setMinimumLevel(LogLevel level) { g_minimumLevel = int(level); }
LogLevel LoggerController::minimumLevel() { return LogLevel(g_minimumLevel.load()); }

void LoggerController::dispatch(LogRecord record) {
    // Held while printing, so records from different threads do not mix and the printer list
    // cannot change during the loop in onLog().
    std::lock_guard lock(g_mutex);
    if (g_controller)
        g_controller->onLog(record);
    else
        consolePrinter()->onLog(record);
}

void LoggerController::onLog(const LogRecord &record) {
    m_console->onLog(record);
    for (auto &entry : m_printers)
        entry.second->onLog(record);
}

void LoggerController::addPrinter(const QString &name, std::shared_ptr<LogPrinter> printer) {
    static const Logger logger(QStringLiteral("LoggerController"), Logger::Layer::Infrastructure);
    // Logged before the printer joins the list, so the new printer does not receive its own
    // announcement.
    logger.debug(QStringLiteral("adding [%1] printer").arg(name));
    std::lock_guard lock(g_mutex);
    // A name already in use keeps its printer, and the new one is let go.
    for (const auto &entry : m_printers)
        if (entry.first == name)
            return;
    m_printers.emplace_back(name, std::move(printer));
}

void LoggerController::removePrinter(const QString &name) {
    static const Logger logger(QStringLiteral("LoggerController"), Logger::Layer::Infrastructure);
    // Logged while the printer is still listed, so it can receive this line as its last.
    logger.debug(QStringLiteral("removing [%1] printer").arg(name));
    std::lock_guard lock(g_mutex);
    for (auto it = m_printers.begin(); it != m_printers.end(); ++it) {
        if (it->first != name)
            continue;
        // Closed explicitly, since another holder of the shared pointer could keep the printer
        // alive after the erase.
        if (auto file = std::dynamic_pointer_cast<FileLogPrinter>(it->second))
            file->dispose();
        m_printers.erase(it);
        // The erase invalidates the iterator, and addPrinter() keeps names unique, so there is
        // nothing more to look for.
        return;
    }
}

QStringList LoggerController::printerNames() const {
    QStringList names;
    for (const auto &entry : m_printers)
        names << entry.first;
    return names;
}

void LoggerController::setConsolePrinterForTesting(std::shared_ptr<LogPrinter> printer) {
    std::lock_guard lock(g_mutex);
    g_console = std::move(printer);
    // The controller holds its own pointer to the console, so both have to change.
    if (g_controller)
        g_controller->m_console = g_console;
}

void LoggerController::resetForTesting() {
    std::lock_guard lock(g_mutex);
    g_controller.reset();
    g_console.reset();
    g_minimumLevel = int(LogLevel::All);
}
