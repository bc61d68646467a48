// The core under hostile or heavy use: stalled handshakes, the open-file limit, stalled
// name look-ups, many latency tests at once, destinations it must not dial and the
// warnings it writes about refused connections.
#include "core.h"
#include "core_api.h"
#include "net.h"
#include "service.h"
#include "support/core_session.h"
#include "support/port_harness.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using fixtures::ojson;
using session::Clock;
using namespace std::chrono_literals;

class Inbound : public session::CoreSession {};

// Sends the bytes and reads until the core closes, at most `waitMs`.
std::string exchange(int port, const std::string& bytes, int waitMs = 3000) {
    int fd = peers::connectLoopback(port);
    if (fd < 0) return "<no connection>";
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string out;
    auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    char buf[4096];
    while (Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return out;
}


std::string socks5Connect(const std::string& host, int port) {
    std::string req("\x05\x01\x00\x05\x01\x00\x03", 7);
    req += static_cast<char>(host.size());
    req += host;
    req += static_cast<char>(port >> 8);
    req += static_cast<char>(port & 0xFF);
    return req;
}

// Reads what has arrived until `until` or the peer closes; `closed` tells which.
std::string readUntilClosed(int fd, Clock::time_point until, bool* closed = nullptr) {
    std::string out;
    char buf[4096];
    if (closed) *closed = false;
    while (Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) {
            if (closed) *closed = true;
            break;
        }
        out.append(buf, static_cast<size_t>(n));
    }
    return out;
}

// A CONNECT tunnel to the target: the socket and the status of the answer (0: none).
std::pair<int, int> openTunnel(int proxyPort, int targetPort) {
    int fd = peers::connectLoopback(proxyPort);
    if (fd < 0) return {-1, 0};
    std::string target = "127.0.0.1:" + std::to_string(targetPort);
    std::string request = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n\r\n";
    send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string head;
    char c;
    while (head.find("\r\n\r\n") == std::string::npos && recv(fd, &c, 1, 0) == 1) head += c;
    int status = head.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(head.c_str() + 9) : 0;
    return {fd, status};
}

// A GET inside an open tunnel to the test HTTP server, which then closes it.
int getThrough(int tunnel) {
    std::string request = "GET /bytes/5 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n";
    send(tunnel, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply = readUntilClosed(tunnel, Clock::now() + 3s);
    return reply.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(reply.c_str() + 9) : 0;
}

// A running service over the direct outbound with the given limits.
struct DirectService {
    explicit DirectService(core::InboundLimits limits) {
        auto router = std::make_unique<core::Router>();
        EXPECT_EQ(router->load(fixtures::config(ojson::array())), "");
        core::CoreOptions options;
        options.mixedPort = 0;
        service = std::make_unique<core::Service>(options, std::move(router), nullptr, limits);
        EXPECT_EQ(service->listen(), "");
        service->run();
    }
    int port() const { return service->port(); }
    std::unique_ptr<core::Service> service;
};

TEST(Handshakes, StalledClientsLockOutNeitherNewClientsNorOpenTunnels) {
    peers::HttpServer http;
    core::InboundLimits limits;
    limits.tunnels = 64;
    limits.handshakes = 16;
    limits.handshakeMs = 1500;
    DirectService inbound(limits);
    auto [tunnel, tunnelStatus] = openTunnel(inbound.port(), http.port());
    ASSERT_EQ(tunnelStatus, 200);

    // Far more stalled clients than handshake places: half requests of both kinds, then
    // connections that send nothing.
    std::vector<int> halfHttp, halfSocks, silent;
    auto stall = [&](std::vector<int>& into, const std::string& bytes) {
        int fd = peers::connectLoopback(inbound.port());
        ASSERT_GE(fd, 0);
        if (!bytes.empty()) send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        into.push_back(fd);
    };
    for (int i = 0; i < 25; ++i) stall(halfHttp, "CONNECT 127.0.0.1:80 HTTP/1.1\r\nHost: 127");
    for (int i = 0; i < 25; ++i) stall(halfSocks, std::string("\x05\x01\x00\x05\x01", 5));
    for (int i = 0; i < 50; ++i) stall(silent, "");

    // New clients are served at once, not after the stalled ones have run out of time.
    auto begun = Clock::now();
    Clock::duration slowest{};
    for (int i = 0; i < 10; ++i) {
        auto t0 = Clock::now();
        EXPECT_EQ(peers::viaConnect(inbound.port(), http.port(), "/bytes/10").status, 200);
        EXPECT_EQ(peers::viaSocks5(inbound.port(), "127.0.0.1", http.port(), "/bytes/10").status, 200);
        slowest = std::max(slowest, Clock::now() - t0);
    }
    EXPECT_LT(slowest, 750ms);  // half the handshake time the stalled ones have
    EXPECT_EQ(getThrough(tunnel), 200);
    close(tunnel);

    // Those pushed out for newcomers were told so in their own protocol.
    for (int fd : halfHttp) EXPECT_EQ(readUntilClosed(fd, Clock::now() + 1s).substr(0, 13), "HTTP/1.1 503 ");
    for (int fd : halfSocks) EXPECT_EQ(readUntilClosed(fd, Clock::now() + 1s).substr(0, 4), std::string("\x05\x00\x05\x01", 4));
    // And the rest are closed once the handshake time is up.
    for (int fd : silent) {
        bool closed = false;
        readUntilClosed(fd, std::max(begun + 2500ms, Clock::now() + 500ms), &closed);
        EXPECT_TRUE(closed);
    }
    for (auto* list : {&halfHttp, &halfSocks, &silent}) {
        for (int fd : *list) close(fd);
    }
}

TEST(Handshakes, OneDeadlineCoversTheWholeSocksHandshake) {
    core::InboundLimits limits;
    limits.handshakeMs = 800;
    DirectService inbound(limits);
    // The greeting comes just before the deadline; the request never does.
    int fd = peers::connectLoopback(inbound.port());
    auto begun = Clock::now();
    std::this_thread::sleep_for(600ms);
    send(fd, "\x05\x01\x00", 3, MSG_NOSIGNAL);
    bool closed = false;
    std::string got = readUntilClosed(fd, begun + 3s, &closed);
    EXPECT_TRUE(closed);
    EXPECT_EQ(got, std::string("\x05\x00", 2));
    EXPECT_LT(Clock::now() - begun, 1300ms);
    close(fd);
}

TEST(Handshakes, TunnelsBeyondTheCapAreRefusedWithAnAnswer) {
    peers::HttpServer http;
    core::InboundLimits limits;
    limits.tunnels = 4;
    limits.handshakes = 8;
    DirectService inbound(limits);
    std::vector<int> open;
    for (int i = 0; i < 4; ++i) {
        auto [fd, status] = openTunnel(inbound.port(), http.port());
        EXPECT_EQ(status, 200);
        open.push_back(fd);
    }
    EXPECT_EQ(openTunnel(inbound.port(), http.port()).second, 503);
    EXPECT_EQ(peers::socks5ConnectReply(inbound.port(), "127.0.0.1", http.port()), 1);
    EXPECT_EQ(getThrough(open.back()), 200);  // ends one tunnel
    close(open.back());
    open.pop_back();
    auto until = Clock::now() + 2s;
    int status = 0;
    while (status != 200 && Clock::now() < until) {
        auto [fd, s] = openTunnel(inbound.port(), http.port());
        status = s;
        close(fd);
    }
    EXPECT_EQ(status, 200);
    for (int fd : open) close(fd);
}

// A resolver that answers (with 127.0.0.1) only once released.
class StalledResolver {
public:
    StalledResolver() { core::setLookupFunctionForTests(&lookup); }
    ~StalledResolver() {
        release();
        auto until = Clock::now() + 3s;
        while (core::runningLookups() > 0 && Clock::now() < until) std::this_thread::sleep_for(10ms);
        core::setLookupFunctionForTests(nullptr);
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        releasedCv_.notify_all();
    }
    static inline std::atomic<int> entered{0};

private:
    static int lookup(const char*, const char* service, const addrinfo* hints, addrinfo** out) {
        ++entered;
        std::unique_lock lock(mutex_);
        releasedCv_.wait_for(lock, 20s, [] { return released_; });
        return getaddrinfo("127.0.0.1", service, hints, out);
    }
    static inline std::mutex mutex_;
    static inline std::condition_variable releasedCv_;
    static inline bool released_ = false;
};

class NameLookups : public session::CoreSession {};

TEST_F(NameLookups, StopReleasesThePortAtOnceWhateverLookUpsArePending) {
    StalledResolver resolver;
    startWith(fixtures::config(ojson::array()));
    // More clients with names than look-ups may run at once.
    std::vector<int> clients;
    for (int i = 0; i < core::kMaxLookups + 6; ++i) {
        int fd = peers::connectLoopback(mixedPort);
        std::string request = i % 2 ? "CONNECT stalled" + std::to_string(i) + ".example:80 HTTP/1.1\r\n\r\n"
                                    : socks5Connect("stalled" + std::to_string(i) + ".example", 80);
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        clients.push_back(fd);
    }
    auto until = Clock::now() + 10s;
    while (StalledResolver::entered < core::kMaxLookups && Clock::now() < until) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(core::runningLookups(), core::kMaxLookups);
    // Numeric destinations need no look-up and are carried meanwhile.
    EXPECT_EQ(peers::viaConnect(mixedPort, http.port(), "/bytes/3").status, 200);

    auto begun = Clock::now();
    ASSERT_STREQ(stop(), "");
    expectStatuses({"Stopping", "Stopped"});
    EXPECT_LT(Clock::now() - begun, 1s);
    EXPECT_TRUE(peers::portIsFree(mixedPort));
    for (int fd : clients) {
        bool closed = false;
        readUntilClosed(fd, Clock::now() + 1s, &closed);
        EXPECT_TRUE(closed);
        close(fd);
    }
    core::Core::instance().waitIdle();

    // The answers that come after the stop are dropped, and their threads end.
    resolver.release();
    until = Clock::now() + 3s;
    while ((core::runningLookups() > 0 || fixtures::threadCount() > baselineThreads) && Clock::now() < until)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(core::runningLookups(), 0);
    EXPECT_EQ(fixtures::threadCount(), baselineThreads);
}

// Holds every request until opened, then answers 204; counts the requests it has at once.
class GatedServer : public peers::Listener {
public:
    GatedServer() { startListening(); }
    ~GatedServer() override {
        open = true;
        close();
    }
    std::atomic<bool> open{false};
    std::atomic<int> requests{0}, inFlight{0}, peak{0};

protected:
    void serve(int fd) override {
        std::string head;
        char c;
        while (head.find("\r\n\r\n") == std::string::npos && recv(fd, &c, 1, 0) == 1) head += c;
        ++requests;
        int now = ++inFlight;
        for (int p = peak; now > p && !peak.compare_exchange_weak(p, now);) {
        }
        auto until = Clock::now() + 4s;
        while (!open && Clock::now() < until) std::this_thread::sleep_for(5ms);
        --inFlight;
        std::string reply = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
        send(fd, reply.data(), reply.size(), MSG_NOSIGNAL);
    }
};

class LatencyQueue : public session::CoreSession {};

TEST_F(LatencyQueue, AtMostTenProbesRunAcrossCallsAndAGroupUnderTestIsJoined) {
    GatedServer slow;
    peers::Socks5Server upstream;
    constexpr int kProxies = 25;
    ojson outbounds = ojson::array();
    ojson firstHalf = ojson::array(), secondHalf = ojson::array();
    for (int i = 0; i < kProxies; ++i) {
        std::string t = "S" + std::to_string(i);
        outbounds.push_back(fixtures::socksOutbound(t, upstream.port()));
        (i <= 12 ? firstHalf : secondHalf).push_back(t);
    }
    outbounds.push_back({{"tag", "G1"}, {"type", "urltest"}, {"outbounds", firstHalf}});
    outbounds.push_back({{"tag", "G2"}, {"type", "selector"}, {"outbounds", secondHalf}});
    outbounds.push_back({{"tag", "G3"}, {"type", "urltest"}, {"outbounds", {"G1", "G2"}}});
    startWith(fixtures::config(outbounds), fixtures::options(mixedPort, "http://127.0.0.1:" + std::to_string(slow.port()) + "/"));
    int64_t groupsPort = harness_open_port();
    ASSERT_STREQ(startCommandClient(5, groupsPort), "");
    int before = fixtures::threadCount();

    const char* groups[] = {"auto", "select", "G1", "G2", "G3"};
    int peakThreads = before;
    for (int i = 0; i < 100; ++i) {
        ASSERT_STREQ(urlTest(groups[i % 5]), "");
        peakThreads = std::max(peakThreads, fixtures::threadCount());
    }
    // The first ten measurements are held; nothing else may start meanwhile.
    auto until = Clock::now() + 5s;
    while (slow.inFlight < 10 && Clock::now() < until) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(200ms);
    peakThreads = std::max(peakThreads, fixtures::threadCount());
    EXPECT_EQ(slow.inFlight.load(), 10);
    slow.open = true;

    auto allTested = [&](const ojson& g) {
        for (int i = 0; i < kProxies; ++i) {
            if (session::delayOf(g, "auto", "S" + std::to_string(i)) <= 0) return false;
        }
        return true;
    };
    until = Clock::now() + 8s;
    ojson tested;
    while (tested.is_null() && Clock::now() < until) {
        tested = session::waitFor(groupsPort, allTested, 50);
        peakThreads = std::max(peakThreads, fixtures::threadCount());
    }
    ASSERT_TRUE(tested.is_array());
    EXPECT_LE(slow.peak.load(), 10);
    EXPECT_EQ(slow.requests.load(), kProxies);  // every call joined the outbounds already queued
    // Ten probes, and for each the upstream's and the slow server's connection threads.
    EXPECT_LE(peakThreads - before, 30);

    // Once a test has ended, the next call of its group measures again.
    until = Clock::now() + 2s;
    while (slow.inFlight > 0 && Clock::now() < until) std::this_thread::sleep_for(5ms);
    std::this_thread::sleep_for(100ms);
    ASSERT_STREQ(urlTest("G1"), "");
    until = Clock::now() + 5s;
    while (slow.requests < kProxies + 13 && Clock::now() < until) std::this_thread::sleep_for(20ms);
    EXPECT_EQ(slow.requests.load(), kProxies + 13);
    harness_close_port(groupsPort);
    EXPECT_STREQ(stopCommandClient(5), "");
    stopAndWait();
}

TEST_F(Inbound, RequestsInProtocolsItDoesNotServeAreRefusedAtOnce) {
    startWith(fixtures::config(ojson::array()));
    std::string port = std::to_string(http.port());
    struct Case {
        const char* name;
        std::string request;
        std::string replyStart;
    };
    const std::vector<Case> cases = {
        {"SOCKS4", std::string("\x04\x01\x00\x50\x7f\x00\x00\x01\x00", 9), std::string("\x00\x5B", 2)},
        {"line feeds alone", "GET http://127.0.0.1:" + port + "/ HTTP/1.1\nHost: x\n\n", "HTTP/1.1 400 "},
        {"a bare line feed after the request line", "CONNECT 127.0.0.1:" + port + " HTTP/1.1\r\nHost: x\n", "HTTP/1.1 400 "},
        {"no acceptable SOCKS5 method", std::string("\x05\x01\x02", 3), std::string("\x05\xFF", 2)},
        {"a head beyond 64 KiB", "GET http://127.0.0.1/ HTTP/1.1\r\nX: " + std::string(70000, 'x'), "HTTP/1.1 400 "},
    };
    for (const auto& c : cases) {
        auto begun = Clock::now();
        std::string reply = exchange(mixedPort, c.request, 3000);
        EXPECT_EQ(reply.substr(0, c.replyStart.size()), c.replyStart) << c.name;
        EXPECT_LT(Clock::now() - begun, 1s) << c.name;
    }
    EXPECT_EQ(http.requests.load(), 0);
}

TEST_F(Inbound, SetUpRaisesTheOpenFileLimitToTheHardLimit) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max <= 1024) GTEST_SKIP() << "the hard open-file limit leaves nothing to raise";
    rlim_t hard = limit.rlim_max;
    limit.rlim_cur = 1024;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limit), 0);
    setUpCore();
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_EQ(limit.rlim_cur, std::min<rlim_t>(hard, 1u << 20));
}

TEST_F(Inbound, OutOfDescriptorsTheAcceptLoopWaitsInsteadOfSpinning) {
    startWith(fixtures::config(ojson::array()));
    std::vector<int> clients;
    for (int i = 0; i < 4; ++i) clients.push_back(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    rlimit saved{};
    getrlimit(RLIMIT_NOFILE, &saved);
    // No descriptor left below the limit: the next accept fails with EMFILE.
    int lowestFree = dup(0);
    close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(mixedPort));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int fd : clients) ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

    auto cpuSeconds = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
    };
    double before = cpuSeconds();
    std::this_thread::sleep_for(1s);
    double used = cpuSeconds() - before;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &saved), 0);
    EXPECT_LT(used, 0.2) << "CPU seconds spent in one second with a connection waiting";

    // With descriptors again, the waiting clients are served.
    std::string request = "CONNECT 127.0.0.1:" + std::to_string(http.port()) + " HTTP/1.1\r\n\r\n";
    for (int fd : clients) send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    for (int fd : clients) {
        EXPECT_EQ(readUntilClosed(fd, Clock::now() + 500ms).substr(0, 12), "HTTP/1.1 200");
        close(fd);
    }
    stopAndWait();
    EXPECT_NE(boxLog().find("WARN cannot accept a connection: Too many open files"), std::string::npos) << boxLog();
}

// The core in a process of its own with the given open-file limit; its mixed port is
// `mixedPort` while the host runs. Closing `input` stops it.
struct CoreHost {
    CoreHost(const std::string& dir, int mixedPort, long soft, long hard) {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<std::string> args = {VARCEL_CORE_HOST_PATH, dir, std::to_string(mixedPort), std::to_string(soft), std::to_string(hard)};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn(&pid, VARCEL_CORE_HOST_PATH, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        input = in[1];
        std::string line;
        char c;
        pollfd p{out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) == 1 && read(out[0], &c, 1) == 1) line += c;
        started = line == "started\n";
        close(out[0]);
    }
    ~CoreHost() {
        close(input);
        int status = 0;
        if (pid > 0) waitpid(pid, &status, 0);
    }
    pid_t pid = -1;
    int input = -1;
    bool started = false;
};

TEST(OpenFileLimit, TunnelsAreCappedWithinTheLimitAndTheRestRefusedWithAnAnswer) {
    peers::HttpServer http;
    fixtures::TempDir dir;
    int mixedPort = peers::freePort();
    // A hard limit that cannot be raised: room for some 100 tunnels after what the core
    // keeps free for look-ups and latency tests.
    CoreHost host(dir.path(), mixedPort, 512, 512);
    ASSERT_TRUE(host.started);
    std::map<int, int> statuses;
    std::vector<int> open;

    // More than two descriptors each would allow.
    constexpr int kClients = 300;
    for (int i = 0; i < kClients; ++i) {
        auto [fd, status] = openTunnel(mixedPort, http.port());
        ++statuses[status];
        if (status == 200) open.push_back(fd); else close(fd);
    }
    EXPECT_GE(statuses[200], 80);
    EXPECT_EQ(statuses[200] + statuses[503], kClients) << "other answers: " << kClients - statuses[200] - statuses[503];
    // Every tunnel that was let in carries traffic.
    for (int fd : open) EXPECT_EQ(getThrough(fd), 200);
    for (int fd : open) close(fd);
    EXPECT_EQ(peers::viaConnect(mixedPort, http.port(), "/bytes/3").status, 200);
}

TEST_F(Inbound, RefusesDestinationsHoldingANulOrAControlCharacter) {
    startWith(fixtures::config(ojson::array()));
    std::string port = std::to_string(http.port());
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string request;
        std::string replyStart;
    };
    const std::vector<Case> cases = {
        {"CONNECT", "CONNECT 127.0.0.1\0.evil.example:"s + port + " HTTP/1.1\r\n\r\n", "HTTP/1.1 400 "},
        {"absolute form", "GET http://127.0.0.1\0.evil.example:"s + port + "/bytes/1 HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400 "},
        {"CONNECT, control character", "CONNECT 127.0.0.1\x01:"s + port + " HTTP/1.1\r\n\r\n", "HTTP/1.1 400 "},
        {"SOCKS5 domain", socks5Connect("127.0.0.1\0.evil.example"s, http.port()), "\x05\x00\x05\x01"s},
    };
    for (const auto& c : cases) {
        std::string reply = exchange(mixedPort, c.request);
        EXPECT_EQ(reply.substr(0, c.replyStart.size()), c.replyStart) << c.name << ": " << reply;
    }
    EXPECT_EQ(http.requests.load(), 0);
    // The same destinations without the tail are carried.
    EXPECT_EQ(peers::viaConnect(mixedPort, http.port(), "/bytes/1").status, 200);
}

TEST_F(Inbound, RefusalWarningsComeAtMostOnceASecondAndCountTheRest) {
    ojson tuic = {{"tag", "V"}, {"type", "tuic"}, {"server", "127.0.0.1"}, {"server_port", http.port()}, {"uuid", "b831381d-6324-4d53-ad4f-8cda48b30811"}};
    startWith(fixtures::config(ojson::array({tuic})));
    ASSERT_STREQ(selectOutbound("select", "V"), "");
    constexpr int kBurst = 40;
    auto begun = Clock::now();
    for (int i = 0; i < kBurst; ++i) ASSERT_EQ(peers::viaConnect(mixedPort, http.port(), "/").status, 502);
    auto burst = Clock::now() - begun;
    std::this_thread::sleep_until(begun + 1100ms);
    ASSERT_EQ(peers::viaConnect(mixedPort, http.port(), "/").status, 502);
    stopAndWait();

    std::string log = boxLog();
    std::regex line("WARN outbound \"V\" \\(tuic\\): connection refused[^\\n]*");
    std::regex leftOut("(\\d+) similar warnings? left out");
    int lines = 0, counted = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) ++lines;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), leftOut); it != std::sregex_iterator(); ++it)
        counted += std::stoi((*it)[1]);
    EXPECT_GE(lines, 2) << log;  // the first of the burst and the one after the pause
    EXPECT_LE(lines, 2 + std::chrono::duration_cast<std::chrono::seconds>(burst).count()) << log;
    EXPECT_EQ(lines + counted, kBurst + 1) << log;
}

}  // namespace

// Hundreds of open tunnels: Stopped comes within a second and every tunnel is closed by then.
TEST_F(Inbound, StopWithHundredsOfOpenTunnelsIsPromptAndClosesThemAll) {
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    if (limit.rlim_max < 8192) GTEST_SKIP() << "the hard open-file limit leaves no room for 700 tunnels";
    peers::HttpServer held;  // waits for a request head that never comes: every tunnel stays open
    peers::Socks5Server socks;
    for (auto [count, outbound] : {std::pair{300, std::string("direct")}, std::pair{700, std::string("socks")}}) {
        SCOPED_TRACE(std::to_string(count) + " tunnels through " + outbound);
        ojson outbounds = ojson::array();
        if (outbound == "socks") outbounds.push_back(fixtures::socksOutbound("S", socks.port()));
        startWith(fixtures::config(outbounds));
        std::vector<int> tunnels;
        for (int i = 0; i < count; ++i) {
            auto [fd, status] = openTunnel(mixedPort, held.port());
            ASSERT_EQ(status, 200) << "tunnel " << i;
            tunnels.push_back(fd);
        }
        auto asked = Clock::now();
        ASSERT_STREQ(stop(), "");
        EXPECT_EQ(session::nextJson(statusPort)["status"], "Stopping");
        EXPECT_EQ(session::nextJson(statusPort, 5000)["status"], "Stopped");
        auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked);
        std::printf("stop with %d open tunnels: %lld ms\n", count, static_cast<long long>(took.count()));
        EXPECT_LT(took, 1s);
        int open = 0;
        for (int fd : tunnels) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 0) == 0) ++open;  // neither data nor the close has come
            close(fd);
        }
        EXPECT_EQ(open, 0);
        core::Core::instance().waitIdle();
    }
}
