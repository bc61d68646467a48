// The v2ray child process that carries the outbounds the core cannot carry itself. Its
// configuration goes in on its standard input, never into a file; its output comes to
// box.log, its secrets masked. It never outlives the client (PR_SET_PDEATHSIG) and
// stop() ends it within two seconds, however it behaves.
#pragma once

#include "box_log.h"
#include "options.h"

#include <sys/types.h>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace core {

// The v2ray executable on the PATH; "" when there is none.
std::string findV2ray();

class V2rayProcess {
public:
    struct Launch {
        std::string executable;
        std::string config;                // JSON, written to its standard input
        std::vector<std::string> secrets;  // masked in every line it logs
        // The ports its inbounds listen on at 127.0.0.1. It runs once it says so, or once it
        // listens on every one of them: v2ray's logger drops lines when its queue of 16 is
        // full, and the "started" line is lost that way on a busy machine.
        std::vector<int> listenPorts;
        // Called once, on the child's own thread, when it ends after it had started and
        // before stop(): with its last error lines.
        std::function<void(const std::string&)> onExit;
    };

    V2rayProcess() = default;
    ~V2rayProcess();
    V2rayProcess(const V2rayProcess&) = delete;
    V2rayProcess& operator=(const V2rayProcess&) = delete;

    // Starts the child and waits until it reports that it runs: "" then, else why not (its
    // last error lines, or the time-out, after which it is stopped).
    std::string start(Launch launch, int readyTimeoutMs);
    // SIGTERM, then SIGKILL when it has not ended after a short wait; joins its thread.
    void stop();
    pid_t pid() const;

    // How long stop() waits after SIGTERM before SIGKILL.
    static constexpr int kTermWaitMs = 800;

private:
    void run(int childIn, int childOut, int toChild, int fromChild);
    void onLine(const std::string& line);
    std::string mask(std::string line) const;
    std::string lastErrors() const;
    bool waitUntilRunning(std::unique_lock<std::mutex>& lock, int timeoutMs);

    Launch launch_;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    pid_t pid_ = -1;
    bool ready_ = false;
    bool exited_ = false;    // reaped; pid_ may belong to another process now
    bool stopping_ = false;  // stop() has begun: no onExit
    std::deque<std::string> errors_;  // its last warning and error lines, masked
    // Once it runs, its warnings come at the pace of failing connections.
    ThrottledWarnings warnings_;
};

}  // namespace core
