/*
 * Records calls to the core and replaces their answers from a script, both steered by environment
 * variables that are read on each call. lookup reloads the script when its file has changed and
 * returns the first rule that fits; deliver then sends that rule's messages, at once or from a
 * thread of its own. The rules and the trace file each have their own mutex. maskedOptions
 * prepares an option set so that it can be written to the trace.
 */
#include "test_hooks.h"

#include "core.h"
#include "port.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace core::hooks {

namespace {

struct Rule {
    std::string call;
    int command = -1;  // -1: any
    long remaining = -1;  // -1: every call
    // Kept apart from the text because an empty answer can be forced too. A rule without an answer
    // can still match and send posts.
    bool forceAnswer = false;
    std::string answer;
    std::vector<ScriptedPost> posts;
};

// The path, time, size and inode identify the file the rules came from; lookup compares them to
// notice a change. The mutex guards all of these fields, including the countdown in each rule.
struct Script {
    std::mutex mutex;
    std::string path;
    struct timespec mtime {};
    off_t size = -1;
    ino_t inode = 0;
    std::vector<Rule> rules;
};

Script& script() {
    // Never deleted, so the object outlives static destruction and a late call at process exit
    // still finds a valid mutex.
    static Script* s = new Script();
    return *s;
}

std::mutex& traceMutex() {
    static std::mutex* m = new std::mutex();
    return *m;
}

// The caller must hold the script's mutex. A line that is not a rule is reported and skipped, and
// the rules around it still load.
void loadRules(Script& s) {
    s.rules.clear();
    std::ifstream in(s.path);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counts blank and comment lines too, so the number in the message matches the file.
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
        const nlohmann::ordered_json j = parseJson(line, kSmallJsonBounds).value;
        if (!j.is_object() || !j.contains("call") || !j["call"].is_string()) {
            std::fprintf(stderr, "varcel core script: line %d is not a rule\n", number);
            continue;
        }
        Rule r;
        r.call = j["call"].get<std::string>();
        if (j.contains("command") && j["command"].is_number_integer()) r.command = j["command"].get<int>();
        if (j.contains("times") && j["times"].is_number_integer()) r.remaining = j["times"].get<long>();
        if (j.contains("answer") && j["answer"].is_string()) {
            r.forceAnswer = true;
            r.answer = j["answer"].get<std::string>();
        }
        if (j.contains("post") && j["post"].is_array()) {
            for (const auto& p : j["post"]) {
                if (!p.is_object() || !p.contains("text") || !p["text"].is_string()) continue;
                ScriptedPost post;
                // A post without a target goes to the status port.
                post.to = p.contains("to") && p["to"].is_string() ? p["to"].get<std::string>() : "status";
                post.text = p["text"].get<std::string>();
                if (p.contains("delay-ms") && p["delay-ms"].is_number_integer()) post.delayMs = p["delay-ms"].get<int>();
                r.posts.push_back(std::move(post));
            }
        }
        s.rules.push_back(std::move(r));
    }
}

void deliverOne(const ScriptedPost& p, int64_t argPort) {
    if (p.to == "status") {
        ports().post(Core::instance().statusPort(), p.text);
    } else if (p.to == "arg") {
        ports().post(argPort, p.text);
    } else if (p.to.rfind("command:", 0) == 0) {
        // The offset 8 is the length of "command:", so "command:7" reaches command 7. A target
        // that matches no branch is dropped.
        Core::instance().postToCommand(std::atoi(p.to.c_str() + 8), p.text);
    }
}

}  // namespace

bool tracing() {
    const char* path = std::getenv("VARCEL_CORE_TRACE");
    return path != nullptr && *path != '\0';
}

void trace(const char* function, const nlohmann::ordered_json& args, const std::string& answer) {
    if (!tracing()) return;
    const char* path = std::getenv("VARCEL_CORE_TRACE");
    nlohmann::ordered_json line;
    line["call"] = function;
    line["args"] = args;
    line["answer"] = answer;
    // Bytes that are not UTF-8 are replaced; with the default handler dump would throw and the
    // traced call would fail with it.
    std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(traceMutex());
    // One write of the whole line: a stream's buffer would let a reader find half a line.
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return;
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = write(fd, text.data() + written, text.size() - written);
        // An interrupted write is tried again and a partial one continues where it stopped. The
        // lock is held throughout, so lines from different threads do not mix.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        written += static_cast<size_t>(n);
    }
    close(fd);
}

ScriptedCall lookup(const char* function, int command) {
    ScriptedCall result;
    const char* path = std::getenv("VARCEL_CORE_SCRIPT");
    if (path == nullptr || *path == '\0') return result;
    Script& s = script();
    std::lock_guard lock(s.mutex);
    struct stat st {};
    if (stat(path, &st) != 0) {
        s.rules.clear();
        // No real file has this size, so a script that reappears is loaded again even if nothing
        // else about it changed.
        s.size = -1;
        return result;
    }
    // The test may rewrite the script between cases; a changed file starts afresh.
    if (s.path != path || st.st_size != s.size || st.st_ino != s.inode || st.st_mtim.tv_sec != s.mtime.tv_sec ||
        st.st_mtim.tv_nsec != s.mtime.tv_nsec) {
        s.path = path;
        s.size = st.st_size;
        s.inode = st.st_ino;
        s.mtime = st.st_mtim;
        // Reloading also restores every "times" count, even for rules whose text stayed the same.
        loadRules(s);
    }
    for (auto& r : s.rules) {
        if (r.call != function || r.remaining == 0) continue;
        if (r.command >= 0 && r.command != command) continue;
        // A spent rule stays in the list at 0 and is passed over. With a rule of "times" 1 ahead
        // of an unlimited one for the same call, the first call gets the former and later calls
        // the latter.
        if (r.remaining > 0) --r.remaining;
        result.matched = true;
        result.forceAnswer = r.forceAnswer;
        result.answer = r.answer;
        result.posts = r.posts;
        break;
    }
    return result;
}

void deliver(const std::vector<ScriptedPost>& posts, int64_t argPort) {
    if (posts.empty()) return;
    bool delayed = false;
    for (const auto& p : posts) delayed = delayed || p.delayMs > 0;
    if (!delayed) {
        for (const auto& p : posts) deliverOne(p, argPort);
        return;
    }
    // The posts are copied because the thread outlives this call. One thread sends them all, which
    // keeps their order and adds up the delays: 100 and 50 ms arrive after about 100 and 150 ms.
    std::thread([posts, argPort] {
        for (const auto& p : posts) {
            if (p.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(p.delayMs));
            deliverOne(p, argPort);
        }
    }).detach();
}

nlohmann::ordered_json maskedOptions(const ParsedJson& options) {
    // Options that could not be read cannot be masked, so a fixed text stands in for them.
    if (!options.ok()) return options.value.is_discarded() && options.problem == "is not valid JSON" ? "<not JSON>" : "<not read: too deep or too large>";
    nlohmann::ordered_json j = options.value;
    for (const char* warp : {"warp", "warp2"}) {
        if (!j.is_object() || !j.contains(warp) || !j[warp].is_object()) continue;
        for (const char* key : {"wireguard-config", "license-key", "account-id", "access-token"}) {
            auto& v = j[warp];
            // An empty string is left as it is, so the trace still shows whether a credential was
            // set.
            if (v.contains(key) && !(v[key].is_string() && v[key].get<std::string>().empty())) v[key] = "***";
        }
    }
    return j;
}

}  // namespace core::hooks
