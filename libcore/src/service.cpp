/*
 * Accepts proxy clients on one port, connects each to its destination through the selected
 * outbound and copies bytes both ways, and measures outbound latency on the side. Each admitted
 * connection gets a thread that reads the request under a time limit, gives up its place among the
 * waiting handshakes, takes a tunnel slot, dials and relays. Latency tests feed one queue drained
 * by a few probe threads. listen() has to succeed before run(); shutdown() goes through halt(),
 * which stops accepting before it wakes the rest, and then joins the threads.
 */
#include "service.h"

#include "box_log.h"
#include "text.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace core {

namespace {

constexpr int kReplyMs = 5000;
constexpr int kAcceptBackoffMs = 100;
constexpr size_t kMaxHeadBytes = 64 * 1024;
constexpr const char* kBadRequest = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
constexpr int kDialMs = 10000;
constexpr int kTestMs = 5000;
constexpr int kMaxParallelTests = 10;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

const char* httpStatusFor(DialFailure f) {
    switch (f) {
        case DialFailure::blocked: return "403 Forbidden";
        case DialFailure::timedOut: return "504 Gateway Timeout";
        default: return "502 Bad Gateway";
    }
}

// These are SOCKS5 reply codes: 2 not allowed, 4 host unreachable, 5 refused, 1 general failure. A
// timeout has no code of its own and is reported as unreachable.
unsigned char socksReplyFor(DialFailure f) {
    switch (f) {
        case DialFailure::blocked: return 2;
        case DialFailure::refused: return 5;
        case DialFailure::unreachable:
        case DialFailure::timedOut: return 4;
        default: return 1;
    }
}

struct Target {
    std::string host;
    int port = 0;
};

// A destination name holding a NUL or another control character would be cut short or
// misread on its way to the resolver.
bool usableHost(std::string_view host) {
    if (host.empty()) return false;
    for (unsigned char c : host) {
        if (c < 0x20 || c == 0x7F) return false;
    }
    return true;
}

// "host:port", "[v6]:port" or "host" (with a default port).
bool splitHostPort(std::string_view text, int defaultPort, Target& out) {
    if (text.empty()) return false;
    if (text.front() == '[') {
        // For "[::1]:8080" the bracket closes at 4, so the host becomes "::1" and ":8080" is left
        // for the port; text after the bracket that does not start with a colon is refused.
        size_t close = text.find(']');
        if (close == std::string_view::npos) return false;
        out.host = std::string(text.substr(1, close - 1));
        std::string_view after = text.substr(close + 1);
        if (after.empty()) {
            out.port = defaultPort;
        } else {
            if (after.front() != ':') return false;
            auto p = parsePort(after.substr(1));
            if (!p) return false;
            out.port = *p;
        }
    } else {
        size_t colon = text.rfind(':');
        if (colon == std::string_view::npos) {
            out.host = std::string(text);
            out.port = defaultPort;
        } else {
            out.host = std::string(text.substr(0, colon));
            auto p = parsePort(text.substr(colon + 1));
            if (!p) return false;
            out.port = *p;
        }
    }
    return usableHost(out.host) && out.port > 0;
}

// Raises a counter for as long as the object lives, so that each return path lowers it again; the
// counter has to outlive the object.
struct Counted {
    std::atomic<int64_t>& value;
    explicit Counted(std::atomic<int64_t>& v) : value(v) { ++value; }
    ~Counted() { --value; }
};

}  // namespace

InboundLimits InboundLimits::forOpenFiles(long softLimit, long openNow) {
    // Kept free: 64 for the rest of the process and the log, three for each name look-up
    // (its wake-up pipe and the resolver's socket), two for each latency measurement.
    constexpr long kMargin = 64 + 3 * kMaxLookups + 2 * kMaxParallelTests;
    long budget = std::max<long>(softLimit - openNow - kMargin, 0);
    InboundLimits limits;
    // A budget of 900 gives 112 handshakes at one descriptor each and (900 - 112) / 2 = 394
    // tunnels at two each. Both upper bounds are reached from 2304 on, and a budget of 0 still
    // leaves 8 and 8.
    limits.handshakes = static_cast<int>(std::clamp<long>(budget / 8, 8, 256));
    limits.tunnels = static_cast<int>(std::clamp<long>((budget - limits.handshakes) / 2, 8, 1024));
    return limits;
}

InboundLimits InboundLimits::forThisProcess() { return forOpenFiles(openFileLimit(), openDescriptors()); }

Service::Service(CoreOptions options, std::unique_ptr<Router> router, std::function<void()> groupsChanged,
                 InboundLimits limits)
    : options_(std::move(options)), limits_(limits), router_(std::move(router)), groupsChanged_(std::move(groupsChanged)) {}

Service::~Service() { shutdown(); }

std::string Service::listen() {
    std::string error;
    listenFd_ = listenTcp(options_.allowConnectionFromLan, options_.mixedPort, error);
    if (listenFd_ < 0) {
        return std::string("cannot listen on ") + (options_.allowConnectionFromLan ? "0.0.0.0" : "127.0.0.1") + ":" +
               std::to_string(options_.mixedPort) + ": " + error;
    }
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    // Asks the socket for its port, so that port() is right even when the configured port is 0 and
    // the system picks one.
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    boundPort_ = ntohs(addr.sin_port);
    return {};
}

void Service::run() { acceptThread_ = std::thread([this] { acceptLoop(); }); }

void Service::halt() {
    if (halted_) return;
    halted_ = true;
    // The accept loop first, on a signal of its own: raising the shared one wakes every
    // connection at once, and the loop would wait for its turn behind all of them.
    acceptStop_.raise();
    // Joined before the descriptor is closed, so the loop never polls a closed or reused number;
    // from here on admit() cannot run, and connections_ only shrinks.
    if (acceptThread_.joinable()) acceptThread_.join();
    closeFd(listenFd_);
    stop_.raise();
    {
        // Their clients see the close now, not when each thread gets its turn.
        std::lock_guard lock(handshakesMutex_);
        for (const auto& c : connections_) ::shutdown(c->fd, SHUT_RDWR);
    }
    if (engine_) engine_->stop();
}

void Service::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    halt();
    reap(true);
    settleLookups();
    refusals_.flush();
}

bool Service::spawn(std::function<void()> work) {
    std::lock_guard lock(workersMutex_);
    // The thread keeps a reference to its list entry, which stays valid while others are added,
    // removed or spliced to another list. The entry exists before the thread starts, and a failed
    // start removes it; the caller then has to clean up what the work would have released.
    workers_.emplace_back();
    Worker& w = workers_.back();
    try {
        w.thread = std::thread([&w, work = std::move(work)] {
            work();
            w.done = true;
        });
    } catch (const std::system_error&) {
        workers_.pop_back();
        return false;
    }
    return true;
}

void Service::reap(bool all) {
    // With `all`, threads spawned while others were being joined (the probes of a
    // latency test) are caught by the next pass.
    while (true) {
        std::list<Worker> finished;
        {
            std::lock_guard lock(workersMutex_);
            for (auto it = workers_.begin(); it != workers_.end();) {
                auto next = std::next(it);
                // Entries are moved out under the lock and joined after it is freed, so spawn() is
                // not held up by a slow thread. Splicing moves the node itself, so a thread still
                // running can set its done flag.
                if (all || it->done) finished.splice(finished.end(), workers_, it);
                it = next;
            }
        }
        if (finished.empty()) return;
        for (auto& w : finished) {
            if (w.thread.joinable()) w.thread.join();
        }
        if (!all) return;
    }
}

void Service::acceptLoop() {
    while (!acceptStop_.raised()) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {acceptStop_.fd(), POLLIN, 0}};
        // The timeout lets finished threads be joined about twice a second even when nobody
        // connects.
        int n = poll(fds, 2, 500);
        reap(false);
        if (n <= 0 || fds[1].revents) continue;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                refusals_.warn(std::string("cannot accept a connection: ") + std::strerror(errno));
                // The connection stays queued and the socket readable: wait before trying again.
                pollfd stop{acceptStop_.fd(), POLLIN, 0};
                poll(&stop, 1, kAcceptBackoffMs);
            }
            continue;
        }
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        admit(fd);
    }
}

void Service::admit(int fd) {
    auto handshake = std::make_shared<Handshake>();
    handshake->fd = fd;
    bool evicted = false;
    {
        std::lock_guard lock(handshakesMutex_);
        if (static_cast<int>(handshakes_.size()) >= limits_.handshakes) {
            // Room for the newcomer: a client that sends its request at once is never the
            // one that has waited longest, so stalled connections cannot lock others out.
            Handshake& oldest = *handshakes_.front();
            // With 256 allowed and 256 waiting, the front one goes and the count is back at 256
            // after the push. The evicted one keeps listed true though its place is now invalid;
            // leaveHandshakes tests evicted first and so never uses it.
            oldest.evicted = true;
            ::shutdown(oldest.fd, SHUT_RD);  // wakes its thread, which answers and closes
            handshakes_.pop_front();
            evicted = true;
        }
        handshakes_.push_back(handshake);
        handshake->place = std::prev(handshakes_.end());
        handshake->listed = true;
        connections_.push_back(handshake);
        handshake->open = std::prev(connections_.end());
    }
    if (evicted) refusals_.warn("too many connections still sending their request; the longest waiting one was closed");
    bool started = spawn([this, handshake] {
        handleConnection(*handshake);
        leaveHandshakes(*handshake);
        closeConnection(*handshake);
    });
    // The thread never ran, so its cleanup is done here on the accept thread; the pause gives
    // running threads time to end and is cut short when the loop is told to stop.
    if (!started) {
        refusals_.warn("cannot start a thread for a connection; it was closed");
        leaveHandshakes(*handshake);
        closeConnection(*handshake);
        pollfd stop{acceptStop_.fd(), POLLIN, 0};
        poll(&stop, 1, kAcceptBackoffMs);
    }
}

bool Service::leaveHandshakes(Handshake& handshake) {
    // Under the lock, so that an eviction never reaches a descriptor already closed.
    std::lock_guard lock(handshakesMutex_);
    if (handshake.evicted) return false;
    // Called twice on the normal path, by handleConnection and by the thread's lambda; the flag
    // keeps the second call from erasing a stale iterator.
    if (handshake.listed) {
        handshakes_.erase(handshake.place);
        handshake.listed = false;
    }
    return true;
}

void Service::closeConnection(Handshake& handshake) {
    // Under the lock, so that halt() never shuts a descriptor number already reused.
    std::lock_guard lock(handshakesMutex_);
    connections_.erase(handshake.open);
    close(handshake.fd);
}

// What a client asked for, read during its handshake.
struct Service::Request {
    enum class Stage { nothing, http, socksGreeting, socksRequest } stage = Stage::nothing;
    std::string buffer;  // bytes read so far
    std::string head;    // http: the request head
    std::string rest;    // what came after the request
    Target target;       // socks5
    bool answered = false;  // a refusal has gone out already
};

void Service::handleConnection(Handshake& handshake) {
    Counted in(counters_.connectionsIn);
    int fd = handshake.fd;
    Request request;
    bool complete = readRequest(fd, request);
    // From here the connection can no longer be evicted. If it was evicted first, it is refused
    // even when its request had arrived in full.
    if (!leaveHandshakes(handshake)) {
        refuseBusy(fd, request);
        return;
    }
    if (!complete) return;
    // Counting first and comparing the result keeps two threads from both taking the last slot; a
    // refused one gives its count back.
    if (++tunnels_ > limits_.tunnels) {
        --tunnels_;
        refusals_.warn("too many connections, one refused");
        refuseBusy(fd, request);
        return;
    }
    if (request.stage == Request::Stage::http) {
        serveHttp(fd, request.head, request.rest);
    } else {
        serveSocks(fd, request);
    }
    --tunnels_;
}

bool Service::readRequest(int fd, Request& request) {
    // One deadline covers the whole request, so sending it byte by byte gains no extra time.
    Deadline deadline(limits_.handshakeMs);
    if (!recvSome(fd, request.buffer, kMaxHeadBytes, deadline, &stop_)) return false;
    // The first byte picks the protocol: 4 and 5 are SOCKS versions, and neither can begin an HTTP
    // method.
    unsigned char first = static_cast<unsigned char>(request.buffer[0]);
    if (first == 0x04) {
        // SOCKS4 is not served: "request rejected" at once.
        discardPending(fd);
        // The length is given because the bytes hold zeros, at which a plain literal would end.
        sendAll(fd, std::string("\x00\x5B\x00\x00\x00\x00\x00\x00", 8), Deadline(kReplyMs), &stop_);
        request.answered = true;
        return false;
    }
    if (first == 0x05) return readSocks5(fd, request, deadline);
    return readHttpHead(fd, request, deadline);
}

bool Service::readSocks5(int fd, Request& request, const Deadline& deadline) {
    request.stage = Request::Stage::socksGreeting;
    std::string& in = request.buffer;
    // Reads until n bytes are buffered. The byte() helper does no bounds check, so need() has to
    // cover an index before it is looked at; the || below keeps that order.
    auto need = [&](size_t n) {
        while (in.size() < n) {
            if (!recvSome(fd, in, kMaxHeadBytes, deadline, &stop_)) return false;
        }
        return true;
    };
    auto byte = [&](size_t i) { return static_cast<unsigned char>(in[i]); };
    auto reply = [&](unsigned char code) {
        std::string r("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10);
        r[1] = static_cast<char>(code);
        discardPending(fd);
        sendAll(fd, r, Deadline(kReplyMs), &stop_);
        request.answered = true;
        return false;
    };
    if (!need(2) || !need(2 + byte(1))) return false;
    std::string methods = in.substr(2, byte(1));
    // Only method 0, no authentication, is served; a client that does not list it is told so and
    // dropped.
    if (methods.find('\0') == std::string::npos) {
        sendAll(fd, std::string("\x05\xFF", 2), Deadline(kReplyMs), &stop_);
        request.answered = true;
        return false;
    }
    // A greeting with one method takes 3 bytes, so the request starts at 3. An IPv4 address then
    // fills bytes 7 to 10 and the port 11 and 12, and rest begins at 13.
    size_t at = 2 + byte(1);
    if (!sendAll(fd, std::string("\x05\x00", 2), Deadline(kReplyMs), &stop_)) return false;
    request.stage = Request::Stage::socksRequest;
    if (!need(at + 4) || byte(at) != 5) return false;
    unsigned char command = byte(at + 1), type = byte(at + 3);
    at += 4;
    Target& t = request.target;
    if (type == 1 || type == 4) {
        size_t size = type == 1 ? 4 : 16;
        if (!need(at + size)) return false;
        char text[INET6_ADDRSTRLEN];
        inet_ntop(type == 1 ? AF_INET : AF_INET6, in.data() + at, text, sizeof text);
        t.host = text;
        at += size;
    } else if (type == 3) {
        if (!need(at + 1) || !need(at + 1 + byte(at))) return false;
        t.host = in.substr(at + 1, byte(at));
        at += 1 + byte(at);
    } else {
        return reply(8);  // address type not supported
    }
    if (!need(at + 2)) return false;
    // Network byte order: 0x01 and 0xBB give 443.
    t.port = (byte(at) << 8) | byte(at + 1);
    request.rest = in.substr(at + 2);
    if (command != 1) return reply(7);  // only CONNECT is carried
    if (!usableHost(t.host) || t.port == 0) return reply(1);
    return true;
}

bool Service::readHttpHead(int fd, Request& request, const Deadline& deadline) {
    request.stage = Request::Stage::http;
    std::string& in = request.buffer;
    auto badRequest = [&] {
        discardPending(fd);
        sendAll(fd, std::string(kBadRequest), Deadline(kReplyMs), &stop_);
        request.answered = true;
        return false;
    };
    // One pass over the bytes as they come: the head ends at the first empty line, and a
    // line ended by a bare line feed is refused at once rather than waited out.
    for (size_t i = 0;; ++i) {
        while (i >= in.size()) {
            if (in.size() >= kMaxHeadBytes) return badRequest();
            if (!recvSome(fd, in, kMaxHeadBytes - in.size(), deadline, &stop_)) return false;
        }
        if (in[i] != '\n') continue;
        if (i == 0 || in[i - 1] != '\r') return badRequest();
        // For "GET / HTTP/1.1" and an empty line, the line feed at 15 ends the request line and
        // the one at 17 completes the match, so head takes 18 bytes and whatever follows, such as
        // a body, goes to rest.
        if (i >= 3 && in.compare(i - 3, 4, "\r\n\r\n") == 0) {
            request.head = in.substr(0, i + 1);
            request.rest = in.substr(i + 1);
            return true;
        }
    }
}

void Service::refuseBusy(int fd, const Request& request) {
    using Stage = Request::Stage;
    // The stage reached says which protocol the client speaks and which reply it awaits: a 503,
    // "no acceptable method" or a general failure.
    std::string reply;
    if (request.stage == Stage::http) reply = "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    if (request.stage == Stage::socksGreeting) reply = std::string("\x05\xFF", 2);
    if (request.stage == Stage::socksRequest) reply = std::string("\x05\x01\x00\x01\x00\x00\x00\x00\x00\x00", 10);
    // Nothing arrived (no way to tell which answer it expects), or an answer went out already.
    if (reply.empty() || request.answered) return;
    discardPending(fd);
    sendAll(fd, reply, Deadline(kReplyMs), &stop_);
}

DialOutcome Service::dial(const std::string& host, int port) {
    const OutboundSpec* outbound = router_->resolve("select");
    if (outbound == nullptr) {
        DialOutcome out;
        out.failure = DialFailure::unsupported;
        out.error = "the selected outbound cannot be found";
        boxLog().error(out.error);
        return out;
    }
    boxLog().debug("connection to " + host + ":" + std::to_string(port) + " through " + quoted(outbound->tag));
    DialOutcome out = dialThrough(*outbound, host, port, Deadline(kDialMs), &stop_);
    // An unsupported outbound can fail on each request, so it goes through the throttled warnings;
    // a dial cut short by halt() is not logged.
    if (out.failure == DialFailure::unsupported) {
        refusals_.warn("outbound " + quoted(outbound->tag) + " (" + outbound->type + "): connection refused: " + out.error);
    } else if (out.failure != DialFailure::none && out.failure != DialFailure::stopped) {
        boxLog().info("outbound " + quoted(outbound->tag) + ": " + out.error);
    }
    return out;
}

void Service::pipe(int client, DialOutcome& upstream, const std::string& toUpstream) {
    // Takes over upstream.fd and closes it on each path; the client socket stays open for
    // closeConnection, which closes it under the lock.
    Counted out(counters_.connectionsOut);
    Deadline deadline(kDialMs);
    bool ok = true;
    // Bytes read past the request, or the rewritten HTTP request, go out before the relay starts
    // and are counted here, since they do not pass through it.
    if (!toUpstream.empty()) {
        ok = sendAll(upstream.fd, toUpstream, deadline, &stop_);
        if (ok) counters_.uplink += static_cast<int64_t>(toUpstream.size());
    }
    if (ok && !upstream.leftover.empty()) {
        ok = sendAll(client, upstream.leftover, deadline, &stop_);
        if (ok) counters_.downlink += static_cast<int64_t>(upstream.leftover.size());
    }
    if (ok) relay(client, upstream.fd, stop_, counters_.uplink, counters_.downlink);
    closeFd(upstream.fd);
}

void Service::serveHttp(int fd, const std::string& head, const std::string& rest) {
    Deadline deadline(kReplyMs);
    auto answer = [&](const char* status) {
        discardPending(fd);
        std::string reply = std::string("HTTP/1.1 ") + status + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        sendAll(fd, reply, deadline, &stop_);
    };
    size_t lineEnd = head.find("\r\n");
    std::string_view requestLine(head.data(), lineEnd);
    auto parts = split(requestLine, ' ');
    if (parts.size() != 3 || !startsWith(parts[2], "HTTP/")) {
        answer("400 Bad Request");
        return;
    }
    std::string method(parts[0]);
    std::string_view target = parts[1];
    std::string_view version = parts[2];

    if (method == "CONNECT") {
        Target t;
        if (!splitHostPort(target, 443, t)) {
            answer("400 Bad Request");
            return;
        }
        DialOutcome upstream = dial(t.host, t.port);
        if (upstream.fd < 0) {
            answer(httpStatusFor(upstream.failure));
            return;
        }
        if (!sendAll(fd, std::string("HTTP/1.1 200 Connection established\r\n\r\n"), deadline, &stop_)) {
            closeFd(upstream.fd);
            return;
        }
        // What the client sent without waiting for the 200, for instance the start of a TLS
        // handshake, is in rest; dropping it would break the tunnel.
        pipe(fd, upstream, rest);
        return;
    }

    if (!startsWithNoCase(target, "http://")) {
        answer("400 Bad Request");
        return;
    }
    std::string_view afterScheme = target.substr(7);
    size_t slash = afterScheme.find('/');
    std::string_view authority = afterScheme.substr(0, slash);
    std::string path = slash == std::string_view::npos ? "/" : std::string(afterScheme.substr(slash));
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);
    Target t;
    if (!splitHostPort(authority, 80, t)) {
        answer("400 Bad Request");
        return;
    }
    // Origin-form request line; hop-by-hop proxy headers are dropped and the upstream
    // connection carries this one request.
    std::string forwarded = method + " " + path + " " + std::string(version) + "\r\n";
    // The empty line that ended the head is skipped, because the added Connection header must come
    // before it; a line without a colon is compared whole.
    for (auto line : splitLines(std::string_view(head).substr(lineEnd + 2))) {
        if (line.empty()) continue;
        std::string name = toLower(line.substr(0, line.find(':')));
        if (name == "proxy-connection" || name == "proxy-authorization" || name == "connection" || name == "keep-alive")
            continue;
        forwarded.append(line.data(), line.size());
        forwarded += "\r\n";
    }
    forwarded += "Connection: close\r\n\r\n";
    DialOutcome upstream = dial(t.host, t.port);
    if (upstream.fd < 0) {
        answer(httpStatusFor(upstream.failure));
        return;
    }
    pipe(fd, upstream, forwarded + rest);
}

void Service::serveSocks(int fd, const Request& request) {
    auto reply = [&](unsigned char code) {
        std::string r("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10);
        r[1] = static_cast<char>(code);
        return sendAll(fd, r, Deadline(kReplyMs), &stop_);
    };
    DialOutcome upstream = dial(request.target.host, request.target.port);
    if (upstream.fd < 0) {
        reply(socksReplyFor(upstream.failure));
        return;
    }
    // The success reply has to precede any relayed byte, or the client would read the
    // destination's data as the reply; the bound address in it is left as zeros.
    if (!reply(0)) {
        closeFd(upstream.fd);
        return;
    }
    pipe(fd, upstream, request.rest);
}

std::string Service::urlTest(const std::string& group) {
    if (!router_->isGroup(group)) return "no group with the tag \"" + group + "\"";
    std::vector<const OutboundSpec*> leaves = router_->leavesOf(group);
    if (leaves.empty()) return {};
    int toStart = 0;
    {
        std::lock_guard lock(testsMutex_);
        if (groupsUnderTest_.count(group) != 0) return {};
        groupsUnderTest_[group] = leaves.size();
        for (const OutboundSpec* leaf : leaves) {
            // A leaf shared by several groups is queued once, and each group is added to its
            // waiters; one already being measured is still listed and so is not queued again.
            auto [waiters, fresh] = testWaiters_.try_emplace(leaf);
            waiters->second.push_back(group);
            if (fresh) testQueue_.push_back(leaf);
        }
        // With 3 probes running and 12 leaves queued, 7 start, which makes 10. They are counted
        // under the lock before they exist, so a call at the same moment cannot exceed the limit.
        toStart = std::clamp<int>(static_cast<int>(testQueue_.size()), 0, kMaxParallelTests - probes_);
        probes_ += toStart;
    }
    for (int i = 0; i < toStart; ++i) {
        if (!spawn([this] { probeLoop(); })) {
            std::lock_guard lock(testsMutex_);
            if (--probes_ == 0) {
                // Nothing will measure what is queued: forget it, so the next call starts afresh.
                testQueue_.clear();
                testWaiters_.clear();
                groupsUnderTest_.clear();
            }
        }
    }
    return {};
}

void Service::probeLoop() {
    while (true) {
        const OutboundSpec* leaf;
        {
            std::lock_guard lock(testsMutex_);
            // Finding the queue empty and lowering the count are one step under the lock, so
            // urlTest either queues a leaf this probe still takes or finds the slot free.
            if (stop_.raised() || testQueue_.empty()) {
                --probes_;
                return;
            }
            leaf = testQueue_.front();
            testQueue_.pop_front();
        }
        int delay = measure(*leaf);
        // A measurement cut short by the stop could look like a failed outbound, so it is not
        // recorded.
        if (stop_.raised()) {
            std::lock_guard lock(testsMutex_);
            --probes_;
            return;
        }
        router_->setDelay(leaf->tag, delay);
        {
            std::lock_guard lock(testsMutex_);
            // The entry is certain to exist: it goes away here or when no probe is left. A group
            // leaves the table when its last awaited leaf is done, and can then be tested again.
            auto waiters = testWaiters_.find(leaf);
            for (const auto& group : waiters->second) {
                auto g = groupsUnderTest_.find(group);
                if (g != groupsUnderTest_.end() && --g->second == 0) groupsUnderTest_.erase(g);
            }
            testWaiters_.erase(waiters);
        }
        // Called with no lock held here, so the callback may call urlTest; it runs on the probe's
        // thread, once per leaf measured.
        if (groupsChanged_) groupsChanged_();
    }
}

int Service::measure(const OutboundSpec& o) {
    if (o.type == "block" || o.type == "dns") return kDelayFailed;
    Deadline deadline(kTestMs);
    auto started = Clock::now();
    auto elapsed = [&] {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
        // A success stays between 1 and kDelayFailed - 1, so it cannot be taken for a failure.
        return static_cast<int>(std::clamp<int64_t>(ms, 1, kDelayFailed - 1));
    };
    if (!canForward(o)) {
        // No request can be carried through this protocol here: time a TCP connect to its server.
        std::string error;
        int fd = connectTcp(o.server, o.port, deadline, &stop_, error);
        if (fd < 0) return kDelayFailed;
        int ms = elapsed();
        close(fd);
        return ms;
    }
    auto url = splitTestUrl(options_.connectionTestUrl);
    if (!url) return kDelayFailed;
    bool plainHttp = url->scheme == "http";
    int defaultPort = plainHttp ? 80 : url->scheme == "https" ? 443 : 21;
    // A port in the URL wins over the scheme's default; one that cannot be parsed becomes 0 and
    // fails the test.
    int port = url->port.empty() ? defaultPort : parsePort(url->port).value_or(0);
    if (port == 0) return kDelayFailed;
    DialOutcome c = dialThrough(o, url->host, port, deadline, &stop_);
    if (c.fd < 0) return kDelayFailed;
    if (!plainHttp) {
        // Without TLS (or FTP) here the test ends once the tunnel to the server stands.
        int ms = elapsed();
        close(c.fd);
        return ms;
    }
    std::string path = url->path.empty() ? "/" : url->path;
    if (!url->query.empty()) path += "?" + url->query;
    // An IPv6 address needs its brackets back in the Host header, and the port is named only if
    // the URL has one.
    std::string host = url->host.find(':') != std::string::npos ? "[" + url->host + "]" : url->host;
    if (!url->port.empty()) host += ":" + url->port;
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + host +
                          "\r\nUser-Agent: varcel-core\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    std::string head, rest;
    // Any status counts, a 404 too: the test asks whether an HTTP answer came back and how long
    // its first line took.
    bool ok = sendAll(c.fd, request, deadline, &stop_) &&
              recvUntil(c.fd, "\r\n", 8 * 1024, deadline, &stop_, head, rest) && startsWith(head, "HTTP/");
    // An upstream http proxy may have passed the start of the answer along with its own reply.
    if (!ok && startsWith(c.leftover, "HTTP/")) ok = true;
    int ms = elapsed();
    close(c.fd);
    return ok ? ms : kDelayFailed;
}

}  // namespace core
