// One run of the core: the mixed inbound (HTTP proxy and SOCKS5 on one port), the
// routing table, traffic counters and latency tests. Every thread it starts is joined
// by shutdown().
#pragma once

#include "box_log.h"
#include "dialer.h"
#include "net.h"
#include "options.h"
#include "router.h"

#include <atomic>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace core {

struct TrafficCounters {
    std::atomic<int64_t> uplink{0};    // bytes from the inbound's clients towards their destinations
    std::atomic<int64_t> downlink{0};  // bytes back to the clients
    std::atomic<int64_t> connectionsIn{0};
    std::atomic<int64_t> connectionsOut{0};
};

class Service {
public:
    Service(CoreOptions options, std::unique_ptr<Router> router, std::function<void()> groupsChanged);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    std::string listen();  // binds the mixed port; "" or the reason
    void run();            // starts accepting
    void shutdown();       // stops accepting, ends every connection and test, joins all threads

    Router& router() { return *router_; }
    const TrafficCounters& counters() const { return counters_; }
    int port() const { return boundPort_; }

    // Starts a latency test of the group's members; "" when accepted.
    std::string urlTest(const std::string& group);
    // One latency measurement through an outbound, in milliseconds; kDelayFailed on failure.
    int measure(const OutboundSpec& outbound);

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    void acceptLoop();
    void spawn(std::function<void()> work);
    void reap(bool all);
    void handleConnection(int fd);
    void serveHttp(int fd, const std::string& head, const std::string& rest);
    void serveSocks(int fd);
    DialOutcome dial(const std::string& host, int port);
    void pipe(int client, DialOutcome& upstream, const std::string& toUpstream);

    CoreOptions options_;
    std::unique_ptr<Router> router_;
    std::function<void()> groupsChanged_;
    TrafficCounters counters_;
    StopSignal stop_;
    int listenFd_ = -1;
    int boundPort_ = 0;
    std::thread acceptThread_;
    std::mutex workersMutex_;
    std::list<Worker> workers_;
    std::atomic<int> activeConnections_{0};
    ThrottledWarnings refusals_;  // refused connections, at most one line a second
    bool shutDown_ = false;
};

}  // namespace core
