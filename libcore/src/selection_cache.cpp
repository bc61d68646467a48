/*
 * Loads the user's selections from their file and stores them there, reporting trouble as text. On
 * a read the bytes go from readBounded through parseJson to a check of the shape, and a failure on
 * the way gives back empty selections, not the part read so far. A write fills a temporary file
 * beside the real one and renames it into place, so a reader meets either the old content or the
 * new. Both directions share the path and the size limit.
 */
#include "selection_cache.h"

#include "json_limits.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace core {

namespace {

std::string pathIn(const std::string& dir) { return dir + "/" + kSelectionFile; }

// Reads at most kMaxSelectionFileBytes of a regular file; "" or the problem.
std::string readBounded(const std::string& path, std::string& out, bool& missing) {
    missing = false;
    // A FIFO or a device at the path must not make the start wait.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // A missing file is told apart from an unreadable one, since readSelections reports no
        // problem for it.
        missing = errno == ENOENT;
        return std::string("cannot be read: ") + std::strerror(errno);
    }
    struct stat st {};
    // The open descriptor is examined, not the path, so the check holds for the very file that is
    // read.
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return "is not a regular file";
    }
    char buffer[16384];
    while (true) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int err = errno;
            close(fd);
            return std::string("cannot be read: ") + std::strerror(err);
        }
        if (n == 0) break;
        // Tested before appending, so out never outgrows the limit: 1048576 bytes pass, one more
        // is refused.
        if (out.size() + static_cast<size_t>(n) > kMaxSelectionFileBytes) {
            close(fd);
            out.clear();
            return "is larger than 1 MiB";
        }
        out.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return {};
}

}  // namespace

Selections readSelections(const std::string& workingDir, std::string& problem) {
    problem.clear();
    Selections none;
    std::string text;
    bool missing = false;
    if (std::string p = readBounded(pathIn(workingDir), text, missing); !p.empty()) {
        if (!missing) problem = p;
        return none;
    }
    ParsedJson parsed = parseJson(text, JsonBounds{4, 2 * kMaxSelections + 8, kMaxSelections});
    if (!parsed.ok()) {
        problem = parsed.problem;
        return none;
    }
    const auto& j = parsed.value;
    // For anything but an object both iterators stay at end(), and the test below stops before
    // dereferencing them.
    auto profile = j.is_object() ? j.find("profile") : j.end();
    auto chosen = j.is_object() ? j.find("selected") : j.end();
    if (!j.is_object() || profile == j.end() || !profile->is_string() || chosen == j.end() || !chosen->is_object()) {
        problem = "does not hold a profile and its selections";
        return none;
    }
    Selections out;
    out.profile = profile->get<std::string>();
    for (const auto& [group, member] : chosen->items()) {
        if (!member.is_string()) {
            problem = "holds a selection that is not a text";
            return none;
        }
        out.chosen[group] = member.get<std::string>();
    }
    return out;
}

std::string writeSelections(const std::string& workingDir, const Selections& selections) {
    nlohmann::ordered_json j;
    j["profile"] = selections.profile;
    j["selected"] = nlohmann::ordered_json::object();
    for (const auto& [group, member] : selections.chosen) j["selected"][group] = member;
    // Text that is not valid UTF-8 gets replacement characters; the default handler would throw.
    std::string text = j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    if (text.size() > kMaxSelectionFileBytes) return "the selections would be larger than 1 MiB";

    std::string path = pathIn(workingDir);
    // Same directory, because rename replaces a file atomically only within one file system.
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);  // created with mode 0600
    if (fd < 0) return std::strerror(errno);
    size_t written = 0;
    int err = 0;
    while (written < text.size() && err == 0) {
        ssize_t n = write(fd, text.data() + written, text.size() - written);
        // An interrupted write adds nothing and is tried again; a short one continues from
        // written.
        if (n < 0 && errno != EINTR) err = errno;
        if (n > 0) written += static_cast<size_t>(n);
    }
    // No fsync: selectOutbound answers at once, and a selection lost to a power cut is harmless.
    if (close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && rename(name.data(), path.c_str()) != 0) err = errno;
    if (err != 0) {
        unlink(name.data());
        return std::strerror(err);
    }
    return {};
}

}  // namespace core
