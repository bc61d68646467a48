// One run of the core: the mixed inbound (HTTP proxy and SOCKS5 on one port), the
// routing table, traffic counters and latency tests. halt() ends the run at once; every
// thread it started is joined by shutdown().
#pragma once

#include "box_log.h"
#include "dialer.h"
#include "net.h"
#include "options.h"
#include "router.h"
#include "v2ray_process.h"

#include <atomic>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace core {

struct TrafficCounters {
    std::atomic<int64_t> uplink{0};    // bytes from the inbound's clients towards their destinations
    std::atomic<int64_t> downlink{0};  // bytes back to the clients
    std::atomic<int64_t> connectionsIn{0};
    std::atomic<int64_t> connectionsOut{0};
};

// How many clients the mixed inbound serves at once.
struct InboundLimits {
    int tunnels = 1024;      // connections past their request; each holds up to two descriptors
    int handshakes = 256;    // connections still sending their request; a new one beyond
                             // this closes the one that has waited longest
    int handshakeMs = 5000;  // time a client has to send its whole request

    // Sized so that every connection can open its upstream within the soft open-file
    // limit, leaving what the process already holds and a margin for the rest.
    static InboundLimits forOpenFiles(long softLimit, long openNow);
    static InboundLimits forThisProcess();
};

class Service {
public:
    Service(CoreOptions options, std::unique_ptr<Router> router, std::function<void()> groupsChanged,
            InboundLimits limits = InboundLimits::forThisProcess());
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    std::string listen();  // binds the mixed port; "" or the reason
    void run();            // starts accepting
    // Stops accepting, releases the port, shuts every client connection and ends the v2ray
    // child, without waiting for the connections' threads: with hundreds of tunnels they
    // take a while to end.
    void halt();
    void shutdown();       // halts, then joins every thread (connections and tests)

    // The v2ray child carrying some of the outbounds; it ends with this run.
    void attachEngine(std::unique_ptr<V2rayProcess> engine) { engine_ = std::move(engine); }

    Router& router() { return *router_; }
    const TrafficCounters& counters() const { return counters_; }
    int port() const { return boundPort_; }

    // Starts a latency test of the group's members; "" when accepted. Every test shares
    // one queue and at most kMaxParallelTests probes; a group already under test is left
    // to the test under way.
    std::string urlTest(const std::string& group);
    // One latency measurement through an outbound, in milliseconds; kDelayFailed on failure.
    int measure(const OutboundSpec& outbound);

private:
    struct Worker {
        std::thread thread;
        std::atomic<bool> done{false};
    };

    // A client connection, in connections_ until it is closed; while it is still sending
    // its request also in handshakes_, oldest first.
    struct Handshake {
        int fd = -1;
        std::atomic<bool> evicted{false};
        bool listed = false;  // in handshakes_, at `place`
        std::list<std::shared_ptr<Handshake>>::iterator place;
        std::list<std::shared_ptr<Handshake>>::iterator open;  // in connections_
    };
    struct Request;

    void acceptLoop();
    void admit(int fd);
    bool spawn(std::function<void()> work);
    void reap(bool all);
    void handleConnection(Handshake& handshake);
    bool leaveHandshakes(Handshake& handshake);  // false when it was evicted
    void closeConnection(Handshake& handshake);
    bool readRequest(int fd, Request& request);  // false: closed, timed out or answered already
    bool readSocks5(int fd, Request& request, const Deadline& deadline);
    bool readHttpHead(int fd, Request& request, const Deadline& deadline);
    void refuseBusy(int fd, const Request& request);
    void serveHttp(int fd, const std::string& head, const std::string& rest);
    void serveSocks(int fd, const Request& request);
    DialOutcome dial(const std::string& host, int port);
    void pipe(int client, DialOutcome& upstream, const std::string& toUpstream);
    void probeLoop();

    CoreOptions options_;
    InboundLimits limits_;
    std::unique_ptr<Router> router_;
    std::function<void()> groupsChanged_;
    TrafficCounters counters_;
    StopSignal stop_;        // connections, dials and latency tests
    StopSignal acceptStop_;  // the accept loop
    int listenFd_ = -1;
    int boundPort_ = 0;
    std::thread acceptThread_;
    std::mutex workersMutex_;
    std::list<Worker> workers_;
    std::mutex handshakesMutex_;  // guards handshakes_ and connections_, and every close of a client socket
    std::list<std::shared_ptr<Handshake>> handshakes_;
    std::list<std::shared_ptr<Handshake>> connections_;
    std::atomic<int> tunnels_{0};
    std::mutex testsMutex_;
    std::deque<const OutboundSpec*> testQueue_;
    std::map<const OutboundSpec*, std::vector<std::string>> testWaiters_;  // queued or measured now -> groups awaiting it
    std::map<std::string, size_t> groupsUnderTest_;                        // group -> members not measured yet
    int probes_ = 0;
    ThrottledWarnings refusals_;  // refused connections, at most one line a second
    std::unique_ptr<V2rayProcess> engine_;
    bool halted_ = false;
    bool shutDown_ = false;
};

}  // namespace core
