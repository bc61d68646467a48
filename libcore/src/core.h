// The core's state: set-up, the option set, the run of the service and the command
// clients. Every public call returns at once; starting and stopping happen on the
// lifecycle thread, which reports progress on the status port.
#pragma once

#include "command_hub.h"
#include "options.h"
#include "selection_cache.h"
#include "service.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace core {

enum class CoreState { notSetUp, ready, starting, started, stopping };

class Core {
public:
    static Core& instance();

    void setupOnce(const void* portApi);
    std::string setup(const std::string& baseDir, const std::string& workingDir, const std::string& tempDir,
                      int64_t statusPort);
    std::string parse(const std::string& configPath, const std::string& tempPath);
    std::string changeOptions(const ParsedJson& options);
    std::string start(const std::string& configPath);
    std::string stop();
    std::string restart(const std::string& configPath);
    std::string startCommandClient(int command, int64_t port);
    std::string stopCommandClient(int command);
    std::string selectOutbound(const std::string& group, const std::string& outbound);
    std::string urlTest(const std::string& group);

    // Test support.
    CoreState state();
    int64_t statusPort();
    void postToCommand(int command, const std::string& text) { hub_.postToCommand(command, text); }
    std::shared_ptr<Service> serviceForTests() {
        std::lock_guard lock(serviceMutex_);
        return service_;
    }
    // Waits until every queued start and stop has been carried out.
    void waitIdle();
    // Stops the service and every command client, joins the core's threads and forgets
    // the set-up, the options and the port API, as if the library had just been opened.
    void resetForTests();

private:
    Core();

    struct Request {
        enum Kind { start, stop, engineEnded } kind;
        std::string configPath;
        std::string message;  // engineEnded: what the v2ray child left
        uint64_t run = 0;     // engineEnded: the run it belonged to
    };

    void enqueue(Request request);
    void lifecycleLoop();
    void runStart(const std::string& configPath, bool restarting);
    void runStop();
    void runEngineEnded(uint64_t run, const std::string& message);
    // Hands the outbounds only v2ray carries to a child of their own; "" or why the start
    // fails, with `alert` set.
    std::string startEngine(const nlohmann::ordered_json& config, Router& router, LogLevel level, uint64_t run,
                            int mixedPort, std::unique_ptr<V2rayProcess>& engine, const char*& alert);
    // The selections kept for this profile, applied to the new run's groups.
    void restoreSelections(const std::string& workingDir, const std::string& profile, Router& router);
    void rememberSelection(const std::string& workingDir, const std::string& profile, const std::string& group,
                           const std::string& member);
    void postStatus(const std::string& status, const std::string& alert = {}, const std::string& message = {});
    StatsSample statsSample();
    std::string groupsMessage(bool activeOnly);

    std::mutex mutex_;
    CoreState state_ = CoreState::notSetUp;
    std::string workingDir_;
    int64_t statusPort_ = 0;
    CoreOptions options_;

    std::deque<Request> queue_;
    std::thread lifecycle_;
    bool lifecycleBusy_ = false;
    std::condition_variable idle_;

    std::mutex serviceMutex_;  // guards service_ and run_ only; never held while calling out
    std::shared_ptr<Service> service_;
    std::string serviceProfile_;  // the configuration path service_ runs
    uint64_t run_ = 0;

    std::mutex selectionMutex_;  // guards selections_ and the selection file
    Selections selections_;

    CommandHub hub_;
};

}  // namespace core
