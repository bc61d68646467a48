#include "v2ray_process.h"

#include "box_log.h"
#include "text.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <unordered_set>

extern char** environ;

namespace core {

namespace {

constexpr size_t kMaxLineBytes = 8 * 1024;
constexpr size_t kErrorLinesKept = 5;
constexpr int kKillWaitMs = 1000;

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// In the child between fork and exec: only calls that are safe after fork in a threaded
// process.
[[noreturn]] void execChild(pid_t parent, int in, int out, const char* path, char* const* argv, char* const* envp) {
    // Killed with the thread that started it, which lives as long as the child does: a
    // client that crashes or is killed takes it along.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(127);
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0) _exit(127);
#ifdef SYS_close_range
    if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0)
#endif
    {
        for (int fd = 3; fd < 65536; ++fd) close(fd);
    }
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int s = 1; s < NSIG; ++s) {
        if (s != SIGKILL && s != SIGSTOP) sigaction(s, &dfl, nullptr);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(path, argv, envp);
    _exit(127);
}

// "2024/01/02 03:04:05 [Warning] message": the level and the message; level "" for other
// lines (the banner, a panic, a failure to start).
std::pair<std::string, std::string> splitLogLine(const std::string& line) {
    if (line.size() > 21 && line[4] == '/' && line[19] == ' ' && line[20] == '[') {
        size_t close = line.find(']', 21);
        if (close != std::string::npos) {
            size_t text = std::min(line.size(), close + 2);
            return {line.substr(21, close - 21), line.substr(text)};
        }
    }
    return {{}, line};
}

// The child's environment: ours, plus GOMAXPROCS=2 when this process may run on one CPU
// only and nobody chose a value: with a single scheduler slot its relays and its logger
// wait on each other.
std::vector<std::string> childEnvironment() {
    std::vector<std::string> env;
    bool chosen = false;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        env.emplace_back(*e);
        if (startsWith(env.back(), "GOMAXPROCS=")) chosen = true;
    }
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (!chosen && sched_getaffinity(0, sizeof(cpus), &cpus) == 0 && CPU_COUNT(&cpus) < 2) env.emplace_back("GOMAXPROCS=2");
    return env;
}

// The inodes of the sockets process `pid` holds open ("socket:[123]" in /proc/<pid>/fd);
// nothing when they cannot be read (a v2ray given file capabilities is not ours to look into).
std::optional<std::unordered_set<unsigned long>> socketInodes(pid_t pid) {
    std::unordered_set<unsigned long> inodes;
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* fds = opendir(dir.c_str());
    if (fds == nullptr) return std::nullopt;
    while (dirent* entry = readdir(fds)) {
        char target[64] = {};
        const std::string link = dir + "/" + entry->d_name;
        ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        unsigned long inode = 0;
        if (n > 0 && std::sscanf(target, "socket:[%lu]", &inode) == 1) inodes.insert(inode);
    }
    closedir(fds);
    return inodes;
}

// How many of `ports` process `pid` listens on at 127.0.0.1, read from /proc/net/tcp
// ("0: 0100007F:D5AB 00000000:0000 0A ... <uid> <timeout> <inode>") and its own sockets:
// nothing connects to them to find out, and a port another program took does not count.
// Where its sockets cannot be read, a listener of this user counts.
size_t listeningCount(pid_t pid, const std::vector<int>& ports) {
    const std::optional<std::unordered_set<unsigned long>> own = socketInodes(pid);
    const unsigned long user = getuid();
    char loopback[16];
    std::snprintf(loopback, sizeof loopback, "%08X", static_cast<unsigned>(htonl(INADDR_LOOPBACK)));
    std::unordered_set<int> wanted(ports.begin(), ports.end()), found;
    std::ifstream table("/proc/net/tcp");
    std::string line;
    std::getline(table, line);  // the heading
    while (std::getline(table, line) && found.size() < wanted.size()) {
        char local[64] = {};
        unsigned state = 0;
        unsigned long uid = 0, inode = 0;
        // sl local remote st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode
        if (std::sscanf(line.c_str(), "%*s %63s %*s %x %*s %*s %*s %lu %*s %lu", local, &state, &uid, &inode) != 4 ||
            state != 0x0A)
            continue;
        const char* colon = std::strchr(local, ':');
        const bool ours = own ? own->count(inode) != 0 : uid == user;
        if (colon == nullptr || std::string(static_cast<const char*>(local), colon) != loopback || !ours) continue;
        int port = static_cast<int>(std::strtol(colon + 1, nullptr, 16));
        if (wanted.count(port) != 0) found.insert(port);
    }
    return found.size();
}

}  // namespace

std::string findV2ray() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    for (auto dir : split(path, ':')) {
        if (dir.empty()) continue;
        std::string candidate = std::string(dir) + "/v2ray";
        if (isExecutableFile(candidate)) return candidate;
    }
    return {};
}

V2rayProcess::~V2rayProcess() { stop(); }

pid_t V2rayProcess::pid() const {
    std::lock_guard lock(mutex_);
    return exited_ ? -1 : pid_;
}

std::string V2rayProcess::start(Launch launch, int readyTimeoutMs) {
    launch_ = std::move(launch);
    // Longest first, so that a secret holding a shorter one is masked whole.
    std::sort(launch_.secrets.begin(), launch_.secrets.end(), [](const auto& a, const auto& b) { return a.size() > b.size(); });
    launch_.secrets.erase(std::remove(launch_.secrets.begin(), launch_.secrets.end(), std::string()), launch_.secrets.end());
    // Its standard input is a socket, so that writing to a child that has ended raises no
    // SIGPIPE in the client.
    int in[2], out[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, in) != 0) return std::string("cannot start v2ray: ") + std::strerror(errno);
    if (pipe2(out, O_CLOEXEC) != 0) {
        int err = errno;
        close(in[0]);
        close(in[1]);
        return std::string("cannot start v2ray: ") + std::strerror(err);
    }
    std::unique_lock lock(mutex_);
    try {
        // The thread that forks the child lives exactly as long as the child: the child's
        // PR_SET_PDEATHSIG follows that thread, not the process.
        thread_ = std::thread([this, in, out] { run(in[0], out[1], in[1], out[0]); });
    } catch (const std::system_error& e) {
        for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
        return std::string("cannot start v2ray: ") + e.what();
    }
    bool settled = waitUntilRunning(lock, readyTimeoutMs);
    if (settled && ready_) return {};
    std::string why = settled ? lastErrors() : std::string();
    lock.unlock();
    stop();
    if (!settled) return "v2ray did not start within " + std::to_string(readyTimeoutMs / 1000) + " s";
    return "v2ray could not start" + (why.empty() ? std::string() : ": " + why);
}

bool V2rayProcess::waitUntilRunning(std::unique_lock<std::mutex>& lock, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const std::vector<int> ports = launch_.listenPorts;
    while (true) {
        auto slice = std::min<Clock::duration>(std::chrono::milliseconds(ports.empty() ? timeoutMs : 100), deadline - Clock::now());
        if (changed_.wait_for(lock, std::max<Clock::duration>(slice, Clock::duration::zero()), [this] { return ready_ || exited_; }))
            return true;
        if (!ports.empty()) {
            const pid_t child = pid_;
            lock.unlock();
            bool listening = child > 0 && listeningCount(child, ports) == ports.size();
            lock.lock();
            if (exited_ || ready_) return true;
            if (listening) {
                boxLog().info("v2ray listens on its " + std::to_string(ports.size()) + " ports");
                ready_ = true;
                errors_.clear();
                return true;
            }
        }
        if (Clock::now() >= deadline) return false;
    }
}

void V2rayProcess::stop() {
    {
        std::unique_lock lock(mutex_);
        if (!thread_.joinable()) return;
        stopping_ = true;
        if (!exited_ && pid_ > 0) {
            kill(pid_, SIGTERM);
            if (!changed_.wait_for(lock, std::chrono::milliseconds(kTermWaitMs), [this] { return exited_; })) {
                boxLog().warn("v2ray did not end within " + std::to_string(kTermWaitMs) + " ms of SIGTERM; killed");
                if (!exited_) kill(pid_, SIGKILL);
                changed_.wait_for(lock, std::chrono::milliseconds(kKillWaitMs), [this] { return exited_; });
            }
        }
    }
    thread_.join();
}

void V2rayProcess::run(int childIn, int childOut, int toChild, int fromChild) {
    const char* path = launch_.executable.c_str();
    std::string configFlag = "-config", stdinName = "stdin:";
    char* argv[] = {const_cast<char*>(path), configFlag.data(), stdinName.data(), nullptr};
    std::vector<std::string> environment = childEnvironment();
    std::vector<char*> envp;
    for (auto& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) execChild(parent, childIn, childOut, path, argv, envp.data());
    int forkError = errno;
    close(childIn);
    close(childOut);
    if (pid < 0) {
        close(toChild);
        close(fromChild);
        std::lock_guard lock(mutex_);
        errors_.push_back(std::string("cannot start a process: ") + std::strerror(forkError));
        exited_ = true;
        changed_.notify_all();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        pid_ = pid;
        if (stopping_) kill(pid, SIGKILL);  // stop() came before the child existed
    }
    boxLog().info("v2ray started (process " + std::to_string(pid) + ")");
    fcntl(toChild, F_SETFL, fcntl(toChild, F_GETFL) | O_NONBLOCK);
    fcntl(fromChild, F_SETFL, fcntl(fromChild, F_GETFL) | O_NONBLOCK);

    const std::string& config = launch_.config;
    size_t written = 0;
    std::string pending;  // output not yet ended by a line feed
    auto takeLines = [&](bool all) {
        size_t from = 0;
        for (size_t nl; (nl = pending.find('\n', from)) != std::string::npos; from = nl + 1) {
            std::string line = pending.substr(from, nl - from);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            onLine(line);
        }
        pending.erase(0, from);
        if (pending.size() > kMaxLineBytes || (all && !pending.empty())) {
            onLine(pending.substr(0, kMaxLineBytes));
            pending.clear();
        }
    };
    auto hasEnded = [&] {
        siginfo_t info{};
        return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
    };
    bool outputOpen = true;
    while (outputOpen) {
        pollfd fds[2] = {{fromChild, POLLIN, 0}, {toChild, POLLOUT, 0}};
        int n = poll(fds, toChild >= 0 ? 2 : 1, 200);
        if (n < 0 && errno != EINTR) break;
        if (toChild >= 0 && fds[1].revents) {
            ssize_t w = send(toChild, config.data() + written, config.size() - written, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (w > 0) written += static_cast<size_t>(w);
            if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == config.size()) {
                close(toChild);  // end of the configuration
                toChild = -1;
            }
        }
        char buffer[16 * 1024];
        while (true) {
            ssize_t r = read(fromChild, buffer, sizeof buffer);
            if (r > 0) {
                pending.append(buffer, static_cast<size_t>(r));
                takeLines(false);
                continue;
            }
            if (r == 0 || (errno != EAGAIN && errno != EINTR)) outputOpen = false;
            break;
        }
        // A child that has ended while something else still holds its output.
        if (outputOpen && n == 0 && hasEnded()) outputOpen = false;
    }
    takeLines(true);
    warnings_.flush();
    if (toChild >= 0) close(toChild);
    close(fromChild);

    siginfo_t info{};
    while (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
    }
    std::string message;
    bool report;
    {
        // Reaped under the lock, so that stop() never signals a process id already reused.
        std::lock_guard lock(mutex_);
        int status = 0;
        waitpid(pid, &status, 0);
        exited_ = true;
        report = ready_ && !stopping_;
        std::string how = WIFSIGNALED(status) ? "was ended by signal " + std::to_string(WTERMSIG(status))
                                              : "exited with code " + std::to_string(WEXITSTATUS(status));
        std::string errors;
        for (const auto& e : errors_) errors += (errors.empty() ? "" : "\n") + e;
        message = "v2ray " + how + (errors.empty() ? std::string() : ": " + errors);
        if (!ready_) errors_.push_back("v2ray " + how);
        changed_.notify_all();
    }
    if (report) {
        boxLog().error(message);
        if (launch_.onExit) launch_.onExit(message);
    } else {
        boxLog().info("v2ray ended");
    }
}

void V2rayProcess::onLine(const std::string& raw) {
    if (raw.empty()) return;
    auto [level, text] = splitLogLine(mask(sanitizeUtf8(raw)));
    LogLevel at;
    bool started = false;
    if (level == "Debug" || level == "Info") {
        // Its information lines name the destinations of connections: debug level here.
        at = LogLevel::debug;
    } else if (level == "Warning") {
        at = LogLevel::warn;
        started = startsWith(text, "v2ray.com/core: V2Ray ") && text.size() > 8 && text.compare(text.size() - 8, 8, " started") == 0;
        if (started) at = LogLevel::info;
    } else if (level == "Error") {
        at = LogLevel::error;
    } else {
        bool banner = startsWith(text, "V2Ray ") || startsWith(text, "A unified platform");
        at = banner ? LogLevel::debug : LogLevel::error;
    }
    bool running;
    {
        std::lock_guard lock(mutex_);
        running = ready_;
    }
    if (running && at == LogLevel::warn) warnings_.warn("v2ray: " + text);
    else boxLog().write(at, "v2ray: " + text);
    std::lock_guard lock(mutex_);
    if (at >= LogLevel::warn) {
        errors_.push_back(text);
        if (errors_.size() > kErrorLinesKept) errors_.pop_front();
    }
    if (started && !ready_) {
        ready_ = true;
        errors_.clear();
        changed_.notify_all();
    }
}

std::string V2rayProcess::mask(std::string line) const {
    for (const auto& secret : launch_.secrets) {
        for (size_t at = 0; (at = line.find(secret, at)) != std::string::npos;) {
            line.replace(at, secret.size(), "***");
            at += 3;
        }
    }
    return line;
}

std::string V2rayProcess::lastErrors() const {
    std::string out;
    for (const auto& e : errors_) out += (out.empty() ? "" : "\n") + e;
    return out;
}

}  // namespace core
