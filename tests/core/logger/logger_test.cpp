/*
 * Pins down the text of a log line and the path records take. The LogFormat tests build records by
 * hand and compare the lines made from them. The LoggerController tests go through static calls
 * and one shared controller: each starts a ScopedLogCapture before it logs, then reads messages
 * back from that capture, from the log file or from another printer.
 */
#include "core/logger/logger.h"
#include "core/logger/logger_controller.h"
#include "support/log_capture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// With no error and no stack given, the error stays nullopt and the stack empty, so the record
// formats to a single line.
LogRecord record(LogLevel level, const QString &logger, const QString &message, std::optional<QString> error = {},
                 QString stack = {}) {
    LogRecord r;
    r.level = level;
    r.loggerName = logger;
    r.message = message;
    r.error = std::move(error);
    r.stackTrace = std::move(stack);
    r.time = std::chrono::system_clock::now();
    return r;
}

// An unopened file reads as empty text; the caller also expects one line to be present, so its
// checks for absent text cannot pass on a file that was not read.
QString readAll(const QString &path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QString::fromUtf8(f.readAll());
}

}  // namespace

TEST(LogFormat, ConsoleAndFileLinesForEveryLevel) {
    struct Case { LogLevel level; const char *console; const char *file; };
    // Console labels are padded to ten characters, [INFO] with four spaces and [WARNING] with one,
    // so the logger names line up.
    const Case cases[] = {{LogLevel::Debug, "[DEBUG]   ", "[D]"},
                          {LogLevel::Info, "[INFO]    ", "[I]"},
                          {LogLevel::Warning, "[WARNING] ", "[W]"},
                          {LogLevel::Error, "[ERROR]   ", "[E]"}};
    for (const auto &c : cases) {
        const auto r = record(c.level, "PreferencesMigration", "hello");
        const QString time = LogFormat::timeOfDay(r.time);
        EXPECT_EQ(LogFormat::consoleLines(r), time + " " + c.console + " [PreferencesMigration] hello");
        EXPECT_EQ(LogFormat::fileLines(r), time + " - " + c.file + " PreferencesMigration: hello");
    }
}

TEST(LogFormat, ErrorAndStackLines) {
    const auto r = record(LogLevel::Error, "app", "boom", QString("the error"), "#0 frame");
    const QStringList console = LogFormat::consoleLines(r).split('\n');
    ASSERT_EQ(console.size(), 2);  // the error itself is not printed on the console
    EXPECT_EQ(console[1], "#0 frame");
    const QStringList file = LogFormat::fileLines(r).split('\n');
    ASSERT_EQ(file.size(), 3);
    EXPECT_EQ(file[1], "the error");
    EXPECT_EQ(file[2], "#0 frame");
}

TEST(LogFormat, TimeOfDayAddsMicrosecondsOnlyWhenPresent) {
    using namespace std::chrono;
    // The milliseconds end in 120, which gives .120; the clock digits are left open so that the
    // test holds in every time zone.
    const auto whole = system_clock::time_point(milliseconds(1'700'000'000'120));
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.120$").match(LogFormat::timeOfDay(whole)).hasMatch());
    // 120 ms and 45 µs make 120045 µs, so the fraction grows to six digits.
    const auto micro = whole + microseconds(45);
    EXPECT_TRUE(QRegularExpression("^\\d\\d:\\d\\d:\\d\\d\\.120045$").match(LogFormat::timeOfDay(micro)).hasMatch());
}

TEST(LoggerController, LevelsFollowDebugFlag) {
    ScopedLogCapture capture;
    const Logger log("Test");
    LoggerController::postInit(false);
    log.debug("hidden");
    log.info("shown");
    // The same Logger follows the new level, though it was built before either postInit call.
    LoggerController::postInit(true);
    log.debug("now shown");
    EXPECT_EQ(capture->messages(), (QStringList{"shown", "now shown"}));
}

TEST(LoggerController, FileReceivesOnlyRecordsAfterInitAndIsEmptiedOnOpen) {
    ScopedLogCapture capture;
    QTemporaryDir dir;
    const QString path = dir.filePath("app.log");
    {
        QFile old(path);
        old.open(QIODevice::WriteOnly);
        old.write("previous run\n");
    }
    const Logger log("bootstrap");
    log.info("before init");
    LoggerController::init(path);
    log.info("after init", QString("why"));
    // Logging is still set up here, so the record must have reached the file by the time info()
    // returned.
    const QString text = readAll(path);
    EXPECT_FALSE(text.contains("previous run"));
    EXPECT_FALSE(text.contains("before init"));
    EXPECT_TRUE(text.contains(" - [I] bootstrap: after init\nwhy\n"));
    EXPECT_EQ(capture->messages(), (QStringList{"before init", "after init"}));  // console: every record, once
}

TEST(LoggerController, PrinterRegistryKeepsFirstAndIgnoresUnknownRemoval) {
    ScopedLogCapture capture;
    QTemporaryDir dir;
    LoggerController::init(dir.filePath("app.log"));
    auto *controller = LoggerController::instance();
    auto first = std::make_shared<LogCapture>();
    controller->addPrinter("analytics", first);
    controller->addPrinter("analytics", std::make_shared<LogCapture>());
    controller->removePrinter("missing");
    EXPECT_EQ(controller->printerNames(), (QStringList{"app", "analytics"}));
    Logger("x").warning("to all");
    EXPECT_EQ(first->messages().last(), "to all");
    // Both addPrinter calls log this text, the ignored one included.
    EXPECT_EQ(capture->messages().filter("adding [analytics] printer").size(), 2);
    controller->removePrinter("analytics");
    EXPECT_EQ(controller->printerNames(), QStringList{"app"});
}

TEST(LoggerController, QtMessagesLandInTheSameLog) {
    ScopedLogCapture capture;
    LoggerController::preInit();
    qWarning("a Qt warning");
    // Stops the test here, since back() on an empty container is undefined.
    ASSERT_FALSE(capture->records.empty());
    EXPECT_EQ(capture->records.back().message, "a Qt warning");
    EXPECT_EQ(capture->records.back().level, LogLevel::Warning);
}
