/*
 * Appends time-stamped lines to a log file and thins out warnings that repeat too fast. Lines are
 * dropped until open() has succeeded, and those below the set level are dropped too. One mutex
 * guards the descriptor, path and level; the throttle has its own and lets go of it before it
 * writes through the shared log.
 */
#include "box_log.h"

#include "text.h"

#include <cctype>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace core {

BoxLog& BoxLog::instance() {
    static BoxLog* log = new BoxLog();  // never destroyed: core threads may log during exit
    return *log;
}

void BoxLog::open(const std::string& workingDirectory) {
    std::lock_guard lock(mutex_);
    std::string path = workingDirectory + (workingDirectory.empty() || workingDirectory.back() == '/' ? "" : "/") + "box.log";
    if (path == path_ && fd_ >= 0) return;
    if (fd_ >= 0) close(fd_);
    // On failure fd_ is -1, so write() drops lines until a later open() succeeds.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    path_ = fd_ >= 0 ? path : std::string();
}

void BoxLog::setLevel(LogLevel level) {
    std::lock_guard lock(mutex_);
    level_ = level;
}

void BoxLog::write(LogLevel level, const std::string& message) {
    std::lock_guard lock(mutex_);
    if (fd_ < 0 || level < level_) return;
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    localtime_r(&seconds, &tm);
    char stamp[40];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    std::string name = logLevelName(level);
    for (auto& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    char ms[8];
    std::snprintf(ms, sizeof ms, ".%03d", static_cast<int>(millis));
    std::string line = std::string(stamp) + ms + " " + name + " " + sanitizeUtf8(message) + "\n";
    ssize_t ignored = ::write(fd_, line.data(), line.size());
    (void)ignored;
}

namespace {
std::string leftOutText(uint64_t n) {
    return std::to_string(n) + (n == 1 ? " similar warning" : " similar warnings") + " left out since the last one";
}
}  // namespace

void ThrottledWarnings::warn(const std::string& message) {
    uint64_t leftOut;
    {
        std::lock_guard lock(mutex_);
        auto now = std::chrono::steady_clock::now();
        // With a one-second interval, warnings at 0, 0.2, 0.5 and 1.1 seconds give two lines, the
        // second saying that 2 were left out. written_ lets the first one through whatever the
        // clock reads.
        if (written_ && now - last_ < interval_) {
            ++leftOut_;
            return;
        }
        written_ = true;
        last_ = now;
        leftOut = leftOut_;
        leftOut_ = 0;
    }
    boxLog().warn(leftOut == 0 ? message : message + " (" + leftOutText(leftOut) + ")");
}

// Leaves last_ alone, so a warning right after a flush is still held to the interval.
void ThrottledWarnings::flush() {
    uint64_t leftOut;
    {
        std::lock_guard lock(mutex_);
        leftOut = leftOut_;
        leftOut_ = 0;
    }
    if (leftOut > 0) boxLog().warn(leftOutText(leftOut));
}

}  // namespace core
