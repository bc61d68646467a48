// The core's log file "box.log" in the working directory, filtered by the option
// set's log level. Lines carry no options, credentials, links or file contents.
#pragma once

#include "options.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>

namespace core {

class BoxLog {
public:
    static BoxLog& instance();

    void open(const std::string& workingDirectory);  // "box.log", opened for appending
    void setLevel(LogLevel level);
    void write(LogLevel level, const std::string& message);

    void debug(const std::string& m) { write(LogLevel::debug, m); }
    void info(const std::string& m) { write(LogLevel::info, m); }
    void warn(const std::string& m) { write(LogLevel::warn, m); }
    void error(const std::string& m) { write(LogLevel::error, m); }

private:
    std::mutex mutex_;
    int fd_ = -1;
    std::string path_;
    LogLevel level_ = LogLevel::warn;
};

inline BoxLog& boxLog() { return BoxLog::instance(); }

// Warnings that come at a peer's pace (refused connections): at most one line per
// interval; the next line says how many were left out, and so does flush().
class ThrottledWarnings {
public:
    explicit ThrottledWarnings(std::chrono::milliseconds interval = std::chrono::seconds(1)) : interval_(interval) {}
    void warn(const std::string& message);
    void flush();

private:
    std::mutex mutex_;
    std::chrono::milliseconds interval_;
    std::chrono::steady_clock::time_point last_{};
    bool written_ = false;
    uint64_t leftOut_ = 0;
};

}  // namespace core
