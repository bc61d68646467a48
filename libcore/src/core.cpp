/*
 * Runs the proxy core's life cycle and answers the calls made on it. start and stop only queue a
 * request; a single lifecycle thread takes the requests in order, so a start, a stop and the end
 * of the v2ray process never overlap. Results of those requests reach the client through
 * postStatus, while direct calls return an empty string for success or the problem as text. mutex_
 * guards the state, options and queue, serviceMutex_ the running service with its profile and run
 * number, and selectionMutex_ the remembered choices; where two are nested, mutex_ is taken first.
 */
#include "core.h"

#include "box_log.h"
#include "port.h"
#include "dialer.h"
#include "profile_parse.h"
#include "v2ray_config.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace core {

namespace {
std::string quoted(const std::string& s) { return "\"" + s + "\""; }

constexpr const char* kV2rayNeeded = "v2ray is needed for VMess, VLESS, Trojan and Shadowsocks servers";
constexpr int kEngineReadyMs = 10000;
constexpr size_t kRefusalsLogged = 20;  // outbounds v2ray cannot carry, one line each
}  // namespace

Core& Core::instance() {
    static Core* core = new Core();  // never destroyed: its threads may outlive static destruction
    return *core;
}

// The hub calls both functions from its own thread. They take serviceMutex_ but not mutex_.
Core::Core()
    : hub_(CommandHub::Sources{[this] { return statsSample(); }, [this](bool active) { return groupsMessage(active); }}) {}

// Has to come before setup, which refuses to go on while the ports report a problem.
void Core::setupOnce(const void* portApi) { ports().install(portApi); }

// May be called again: the directory and status port are replaced, but only a core not yet set up
// changes state, so a running one stays started. Nothing is stored until every check has passed.
std::string Core::setup(const std::string& baseDir, const std::string& workingDir, const std::string& tempDir,
                        int64_t statusPort) {
    (void)baseDir;
    (void)tempDir;
    if (std::string problem = ports().problem(); !problem.empty()) return problem;
    if (workingDir.empty() || workingDir.front() != '/') return "the working directory must be an absolute path";
    struct stat st {};
    if (stat(workingDir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "the working directory does not exist";
    LogLevel level;
    {
        std::lock_guard lock(mutex_);
        workingDir_ = workingDir;
        statusPort_ = statusPort;
        if (state_ == CoreState::notSetUp) state_ = CoreState::ready;
        // Options may have been changed before setup; their level is copied here so that the log
        // is opened and set without the lock.
        level = options_.logLevel;
    }
    // Each tunnel holds two descriptors: the usual soft limit of 1,024 would cap far below
    // what the hard limit allows.
    raiseOpenFileLimit();
    boxLog().open(workingDir);
    boxLog().setLevel(level);
    boxLog().info("core set up");
    return {};
}

// Converts the profile at tempPath into a configuration at configPath. The caller gets
// outcome.error, while the log gets a reason of its own.
std::string Core::parse(const std::string& configPath, const std::string& tempPath) {
    std::string content;
    if (std::string problem = readProfileFile(tempPath, content); !problem.empty()) return problem;
    ProfileOutcome outcome = convertProfile(content);
    if (!outcome.ok) {
        boxLog().warn("profile refused: " + outcome.logReason);
        return outcome.error;
    }
    // Reached only after a successful conversion, so a refused profile leaves the earlier
    // configuration in place.
    if (std::string problem = writeFileAtomically(configPath, configText(outcome.config)); !problem.empty()) return problem;
    boxLog().info("profile read (" + outcome.format + "): " + std::to_string(outcome.config["outbounds"].size()) +
                  " outbounds" + (outcome.refused ? ", " + std::to_string(outcome.refused) + " entries left out" : ""));
    return {};
}

std::string Core::changeOptions(const ParsedJson& options) {
    // Read into a local first, so that refused options leave the current ones whole.
    CoreOptions parsed;
    if (std::string problem = readOptions(options, parsed); !problem.empty()) return problem;
    {
        std::lock_guard lock(mutex_);
        options_ = parsed;
    }
    // The log level is the exception: it takes effect at once, while runStart copies the rest when
    // it begins.
    boxLog().setLevel(parsed.logLevel);
    boxLog().info("options changed; they apply from the next start");
    return {};
}

// An empty result means only that the request was queued. A bad path or configuration shows up
// later, as a Stopped status with an alert.
std::string Core::start(const std::string& configPath) {
    {
        std::lock_guard lock(mutex_);
        if (state_ == CoreState::notSetUp) return "the core is not set up: call setup first";
    }
    enqueue({Request::start, configPath, {}, 0});
    return {};
}

// The same request serves both, because runStart replaces a service that is already running.
std::string Core::restart(const std::string& configPath) { return start(configPath); }

// Accepted even when nothing runs; runStop then still reports Stopped.
std::string Core::stop() {
    {
        std::lock_guard lock(mutex_);
        if (state_ == CoreState::notSetUp) return "the core is not set up: call setup first";
    }
    enqueue({Request::stop, {}, {}, 0});
    return {};
}

std::string Core::startCommandClient(int command, int64_t port) { return hub_.start(command, port); }

std::string Core::stopCommandClient(int command) { return hub_.stop(command); }

std::string Core::selectOutbound(const std::string& group, const std::string& outbound) {
    std::shared_ptr<Service> service;
    std::string workingDir, profile;
    {
        std::lock_guard lock(mutex_);
        if (state_ != CoreState::started) return "the core is not running";
        workingDir = workingDir_;
        // The service and its profile are read together, so the choice is filed under the profile
        // it was made in even if a restart follows at once. The shared pointer keeps the service
        // alive after the locks are gone.
        std::lock_guard serviceLock(serviceMutex_);
        service = service_;
        profile = serviceProfile_;
    }
    // Can happen although the state said started: runEngineEnded takes the service away before it
    // changes the state.
    if (!service) return "the core is not running";
    if (std::string problem = service->router().select(group, outbound); !problem.empty()) return problem;
    boxLog().info("outbound " + quoted(outbound) + " selected in " + quoted(group));
    hub_.groupsChanged();
    // Only a choice the router accepted is recorded.
    rememberSelection(workingDir, profile, group, outbound);
    return {};
}

// Called by runStart while no other thread can reach the new router. The record on disk replaces
// the one in memory, even when it belongs to another profile and nothing is applied.
void Core::restoreSelections(const std::string& workingDir, const std::string& profile, Router& router) {
    std::lock_guard lock(selectionMutex_);
    std::string problem;
    selections_ = readSelections(workingDir, problem);
    if (!problem.empty()) boxLog().warn(std::string(kSelectionFile) + " is left aside: it " + problem);
    if (selections_.profile != profile) return;
    size_t restored = 0;
    for (const auto& [group, member] : selections_.chosen) {
        // A group or member the profile no longer has keeps its default.
        if (router.select(group, member).empty()) ++restored;
    }
    if (restored > 0) boxLog().info("selections of the last run restored in " + std::to_string(restored) + " groups");
}

void Core::rememberSelection(const std::string& workingDir, const std::string& profile, const std::string& group,
                             const std::string& member) {
    std::lock_guard lock(selectionMutex_);
    // The record covers one profile at a time: the first choice made under another profile
    // discards the earlier ones.
    if (selections_.profile != profile) selections_ = Selections{profile, {}};
    // The limit counts groups, so a group already on record can still change its member when the
    // record is full.
    if (selections_.chosen.size() >= kMaxSelections && selections_.chosen.count(group) == 0) {
        boxLog().warn("the selection in " + quoted(group) + " is not kept for the next start: " +
                      std::to_string(kMaxSelections) + " groups are on record");
        return;
    }
    selections_.chosen[group] = member;
    // A failed write leaves the choice in memory and in force for this run, and the next
    // successful write includes it; a start before that reads the older file.
    if (std::string problem = writeSelections(workingDir, selections_); !problem.empty())
        boxLog().warn("the selection in " + quoted(group) + " is not kept for the next start: " + problem);
}

std::string Core::urlTest(const std::string& group) {
    std::lock_guard lock(mutex_);  // held so that a stop cannot begin while the test is being set off
    if (state_ != CoreState::started) return "the core is not running";
    std::shared_ptr<Service> service;
    {
        std::lock_guard serviceLock(serviceMutex_);
        service = service_;
    }
    if (!service) return "the core is not running";
    return service->urlTest(group);
}

CoreState Core::state() {
    std::lock_guard lock(mutex_);
    return state_;
}

int64_t Core::statusPort() {
    std::lock_guard lock(mutex_);
    return statusPort_;
}

// Called by the public methods and by v2ray's exit callback. A thread is started only when none is
// at work; otherwise the request waits its turn in the queue.
void Core::enqueue(Request request) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(request));
    if (!lifecycleBusy_) {
        // The previous lifecycle thread has finished its last request and is ending.
        if (lifecycle_.joinable()) lifecycle_.join();
        lifecycleBusy_ = true;
        lifecycle_ = std::thread([this] { lifecycleLoop(); });
    }
}

void Core::lifecycleLoop() {
    while (true) {
        Request request;
        {
            std::lock_guard lock(mutex_);
            // The empty check and the flag change share one hold of the lock: a new request is
            // either seen here or finds the flag down and starts a new thread. Apart, a request
            // could be left in the queue with nobody to run it.
            if (queue_.empty()) {
                lifecycleBusy_ = false;
                idle_.notify_all();
                return;
            }
            request = std::move(queue_.front());
            queue_.pop_front();
        }
        // Requests run without the lock, since each of these methods takes it for its own state
        // changes.
        if (request.kind == Request::start) {
            runStart(request.configPath, true);
        } else if (request.kind == Request::stop) {
            runStop();
        } else {
            runEngineEnded(request.run, request.message);
        }
    }
}

// Must not be called on the lifecycle thread, which would then wait for itself.
void Core::waitIdle() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return queue_.empty() && !lifecycleBusy_; });
    // The finished lifecycle thread needs the lock no more; joining it leaves no thread behind.
    if (lifecycle_.joinable()) lifecycle_.join();
}

void Core::resetForTests() {
    bool setUp;
    {
        std::lock_guard lock(mutex_);
        setUp = state_ != CoreState::notSetUp;
    }
    // A core that was never set up has nothing to stop and would only post a needless status.
    if (setUp) {
        enqueue({Request::stop, {}, {}, 0});
        waitIdle();
    }
    // The hub's thread posts through the ports, so it is ended before they are reset below.
    hub_.stopAll();
    std::lock_guard lock(mutex_);
    if (lifecycle_.joinable()) lifecycle_.join();
    state_ = CoreState::notSetUp;
    options_ = CoreOptions{};
    workingDir_.clear();
    statusPort_ = 0;
    ports().resetForTests();
    std::lock_guard selectionLock(selectionMutex_);
    selections_ = Selections{};
}

// Takes mutex_ through statusPort(), so callers release it first. Without an alert, the message is
// left out.
void Core::postStatus(const std::string& status, const std::string& alert, const std::string& message) {
    nlohmann::ordered_json j;
    j["status"] = status;
    if (!alert.empty()) {
        j["alert"] = alert;
        j["message"] = message;
    }
    // By default dump throws on invalid UTF-8, which a path or an error text may contain; here
    // such bytes are replaced.
    ports().post(statusPort(), j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

// Builds a run step by step and publishes the service only at the end. The previous run is taken
// down first, so a restart that fails leaves the core ready with nothing running; there is no
// return to the old run.
void Core::runStart(const std::string& configPath, bool restarting) {
    CoreOptions options;
    {
        std::lock_guard lock(mutex_);
        // A copy, so that options changed during the start cannot mix with those already used.
        options = options_;
    }
    bool running;
    {
        std::lock_guard lock(serviceMutex_);
        running = service_ != nullptr;
    }
    // The previous run, halted here; its threads are joined when it is destroyed, at the
    // end of this start, so that the new run does not wait for them.
    std::shared_ptr<Service> old;
    if (running && restarting) {
        {
            std::lock_guard lock(mutex_);
            state_ = CoreState::stopping;
        }
        postStatus("Stopping");
        {
            std::lock_guard lock(serviceMutex_);
            // Taken out of service_ before it is halted, so the hub's statistics and groups stop
            // reporting it. The halt comes before the new service listens, possibly on the same
            // mixed port.
            old = std::move(service_);
        }
        old->halt();
        boxLog().info("stopped for a restart");
    }
    {
        std::lock_guard lock(mutex_);
        state_ = CoreState::starting;
    }
    postStatus("Starting");
    auto fail = [&](const char* alert, const std::string& message) {
        boxLog().error(message);
        {
            std::lock_guard lock(mutex_);
            // The state changes before the status goes out, so a client that reacts to Stopped
            // finds the core ready.
            state_ = CoreState::ready;
        }
        postStatus("Stopped", alert, message);
        hub_.groupsChanged();
    };

    std::string content;
    // A missing path, an unreadable file and a file of nothing but blanks share one alert; content
    // that is there but cannot be used gets CreateService.
    if (configPath.empty()) return fail("EmptyConfiguration", "no configuration file was given");
    if (std::string problem = readProfileFile(configPath, content, "the configuration file"); !problem.empty())
        return fail("EmptyConfiguration", problem);
    if (content.find_first_not_of(" \t\r\n") == std::string::npos)
        return fail("EmptyConfiguration", "the configuration file is empty");
    ParsedJson parsed = parseJson(content, kConfigJsonBounds);
    if (!parsed.ok()) return fail("CreateService", "the configuration " + parsed.problem);
    nlohmann::ordered_json& config = parsed.value;
    auto router = std::make_unique<Router>();
    if (std::string problem = router->load(config); !problem.empty())
        return fail("CreateService", "the configuration is not valid: " + problem);
    std::string workingDir;
    {
        std::lock_guard lock(mutex_);
        workingDir = workingDir_;
    }
    restoreSelections(workingDir, configPath, *router);
    for (auto [name, path] : {std::pair{"geoip", options.geoipPath}, std::pair{"geosite", options.geositePath}}) {
        if (path.empty()) continue;
        // A relative path counts from the working directory: "geo/ip.db" under "/data" becomes
        // "/data/geo/ip.db". Only readability is checked here, and the message names the path as
        // configured.
        std::string full = path.front() == '/' ? path : workingDir + "/" + path;
        if (access(full.c_str(), R_OK) != 0)
            return fail("CreateService", std::string(name) + " database not found: " + path);
    }
    if (options.setSystemProxy)
        boxLog().warn("set-system-proxy: the development core leaves the system proxy unchanged (the real core would point it at 127.0.0.1:" +
                      std::to_string(options.mixedPort) + ")");
    if (options.enableTun || options.enableTunService)
        boxLog().warn("enable-tun: the development core creates no TUN device and changes no routes or DNS");

    uint64_t run;
    {
        std::lock_guard lock(serviceMutex_);
        // The number this run will have once published. run_ itself moves only on success, and
        // only on this thread, so with run_ at 4 the engine is tagged 5 and the increment below
        // makes run_ 5 too.
        run = run_ + 1;
    }
    std::unique_ptr<V2rayProcess> engine;
    const char* alert = nullptr;
    if (std::string problem = startEngine(config, *router, options.logLevel, run, options.mixedPort, engine, alert); !problem.empty())
        return fail(alert, problem);

    auto service = std::make_shared<Service>(options, std::move(router), [this] { hub_.groupsChanged(); });
    // The service takes ownership of the engine, which is null when no outbound was handed to
    // v2ray or v2ray is not installed. If listening then fails, both go when the service is
    // destroyed.
    service->attachEngine(std::move(engine));
    if (std::string problem = service->listen(); !problem.empty()) return fail("StartService", problem);
    service->run();
    {
        std::lock_guard lock(serviceMutex_);
        // Published before the state becomes started, so callers that see started find the service
        // in place.
        service_ = service;
        serviceProfile_ = configPath;
        ++run_;
    }
    {
        std::lock_guard lock(mutex_);
        state_ = CoreState::started;
    }
    boxLog().info(std::string("started; mixed port ") + (options.allowConnectionFromLan ? "0.0.0.0:" : "127.0.0.1:") +
                  std::to_string(service->port()));
    postStatus("Started");
    hub_.groupsChanged();
}

void Core::runStop() {
    std::shared_ptr<Service> service;
    {
        std::lock_guard lock(serviceMutex_);
        service = service_;
    }
    // A repeated stop still gets its answer, and the state is left as it was.
    if (!service) {
        postStatus("Stopped");
        return;
    }
    {
        std::lock_guard lock(mutex_);
        state_ = CoreState::stopping;
    }
    postStatus("Stopping");
    {
        std::lock_guard lock(serviceMutex_);
        // Cleared first so that the hub reports no service during the halt; the local pointer
        // keeps it alive until the shutdown below.
        service_.reset();
    }
    service->halt();
    {
        std::lock_guard lock(mutex_);
        state_ = CoreState::ready;
    }
    boxLog().info("stopped");
    postStatus("Stopped");
    hub_.groupsChanged();
    // The connections' threads end after Stopped, before the next request is taken.
    service->shutdown();
}

// Starts v2ray for the outbounds that need it and tells the router which relay carries each. An
// empty result with a null engine is a valid outcome: the start goes on without v2ray. When a
// problem is returned, alert has been set to go with it.
std::string Core::startEngine(const nlohmann::ordered_json& config, Router& router, LogLevel level, uint64_t run, int mixedPort,
                              std::unique_ptr<V2rayProcess>& engine, const char*& alert) {
    V2rayPlan plan = planV2ray(config);
    for (size_t i = 0; i < plan.refused.size(); ++i) {
        const auto& r = plan.refused[i];
        // The router is told of every refused outbound, but the log is capped: 25 of them give 20
        // lines and one saying 5 more.
        router.refuse(r.tag, r.reason);
        if (i < kRefusalsLogged) boxLog().warn("outbound " + quoted(r.tag) + " (" + r.type + ") cannot carry traffic: " + r.reason);
    }
    if (plan.refused.size() > kRefusalsLogged)
        boxLog().warn(std::to_string(plan.refused.size() - kRefusalsLogged) + " more outbounds cannot carry traffic through v2ray");
    if (plan.handed.empty()) return {};

    std::string executable = findV2ray();
    if (executable.empty()) {
        boxLog().warn("v2ray is not installed (Debian package \"v2ray\"): " + std::to_string(plan.handed.size()) +
                      " Shadowsocks, VMess, VLESS and Trojan outbounds cannot carry traffic");
        bool anyCarrier = false;
        // Without v2ray the start fails only if none of the leaves under "select" can be forwarded
        // directly; one that can is enough to go on.
        for (const OutboundSpec* leaf : router.leavesOf("select")) anyCarrier = anyCarrier || canForward(*leaf);
        alert = "CreateService";
        return anyCarrier ? std::string() : kV2rayNeeded;
    }
    alert = "StartService";
    std::vector<Relay> relays;
    // The ports were free when chosen; another program may take one before the child binds
    // it: then once more with fresh ones.
    for (int attempt = 0;; ++attempt) {
        std::vector<int> ports;
        // One port for each handed outbound, in the same order. The service binds mixedPort only
        // after v2ray is up, so it may still look free here and is passed along for the choice.
        if (std::string problem = freeLoopbackPorts(plan.handed.size(), ports, {mixedPort}); !problem.empty())
            return "cannot find free ports for v2ray: " + problem;
        relays.clear();
        // Built anew for each attempt, because each relay gets a fresh random user and password
        // along with its port.
        std::vector<std::string> secrets = plan.secrets;
        for (int port : ports) {
            relays.push_back({port, randomToken(), randomToken()});
            secrets.push_back(relays.back().user);
            secrets.push_back(relays.back().password);
        }
        V2rayProcess::Launch launch;
        launch.executable = executable;
        launch.config = v2rayConfig(plan, relays, level).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        launch.secrets = std::move(secrets);
        launch.listenPorts = ports;
        // The callback only queues a request, so the teardown runs on the lifecycle thread and not
        // inside the engine's own callback. The run number shows later which run the exit belongs
        // to.
        launch.onExit = [this, run](const std::string& message) { enqueue({Request::engineEnded, {}, message, run}); };
        engine = std::make_unique<V2rayProcess>();
        std::string problem = engine->start(std::move(launch), kEngineReadyMs);
        if (problem.empty()) break;
        engine.reset();
        // Only a port clash on the first attempt is tried again, and it is recognised by this text
        // in the problem. Any other failure, or a second clash, is returned with the engine
        // already reset.
        if (attempt > 0 || problem.find("address already in use") == std::string::npos) return problem;
    }
    // relays now holds the successful attempt's entries, and index i means the same outbound in
    // both lists.
    for (size_t i = 0; i < plan.handed.size(); ++i) router.carryThrough(plan.handed[i].tag, relays[i]);
    boxLog().info("v2ray carries " + std::to_string(plan.handed.size()) + " outbounds");
    return {};
}

// The exit may have waited in the queue behind a stop or restart. If run 5's exit is read when run
// 6 is current, it is dropped, so it cannot take down the new run.
void Core::runEngineEnded(uint64_t run, const std::string& message) {
    std::shared_ptr<Service> service;
    {
        std::lock_guard lock(serviceMutex_);
        if (!service_ || run_ != run) return;  // that run has ended already
        service = std::move(service_);
    }
    {
        std::lock_guard lock(mutex_);
        state_ = CoreState::stopping;
    }
    // Finished before Stopped is posted, unlike in runStop, which reports first and shuts down
    // afterwards.
    service->shutdown();
    service.reset();
    {
        std::lock_guard lock(mutex_);
        state_ = CoreState::ready;
    }
    boxLog().error("stopped: " + message);
    postStatus("Stopped", "StartService", message);
    hub_.groupsChanged();
}

// With no service the totals are zero but the run number stays. The counters are loaded one by
// one, so they need not belong to the same instant.
StatsSample Core::statsSample() {
    std::lock_guard lock(serviceMutex_);
    StatsSample s;
    s.run = run_;
    if (service_) {
        const auto& c = service_->counters();
        s.connectionsIn = c.connectionsIn.load();
        s.connectionsOut = c.connectionsOut.load();
        s.uplinkTotal = c.uplink.load();
        s.downlinkTotal = c.downlink.load();
    }
    return s;
}

std::string Core::groupsMessage(bool activeOnly) {
    std::shared_ptr<Service> service;
    {
        std::lock_guard lock(serviceMutex_);
        // The pointer is copied and the lock released before the router builds its text, so a slow
        // message does not hold up a start or stop.
        service = service_;
    }
    return service ? service->router().groupsMessage(activeOnly) : std::string("[]");
}

}  // namespace core
