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
#include <vector>

namespace core {

namespace {

constexpr int kHandshakeMs = 30000;
constexpr int kDialMs = 10000;
constexpr int kTestMs = 5000;
constexpr int kMaxConnections = 1024;
constexpr int kMaxParallelTests = 10;

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

const char* httpStatusFor(DialFailure f) {
    switch (f) {
        case DialFailure::blocked: return "403 Forbidden";
        case DialFailure::timedOut: return "504 Gateway Timeout";
        default: return "502 Bad Gateway";
    }
}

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

struct Counted {
    std::atomic<int64_t>& value;
    explicit Counted(std::atomic<int64_t>& v) : value(v) { ++value; }
    ~Counted() { --value; }
};

}  // namespace

Service::Service(CoreOptions options, std::unique_ptr<Router> router, std::function<void()> groupsChanged)
    : options_(std::move(options)), router_(std::move(router)), groupsChanged_(std::move(groupsChanged)) {}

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
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    boundPort_ = ntohs(addr.sin_port);
    return {};
}

void Service::run() { acceptThread_ = std::thread([this] { acceptLoop(); }); }

void Service::shutdown() {
    if (shutDown_) return;
    shutDown_ = true;
    stop_.raise();
    if (acceptThread_.joinable()) acceptThread_.join();
    reap(true);
    closeFd(listenFd_);
    refusals_.flush();
}

void Service::spawn(std::function<void()> work) {
    std::lock_guard lock(workersMutex_);
    workers_.emplace_back();
    Worker& w = workers_.back();
    w.thread = std::thread([&w, work = std::move(work)] {
        work();
        w.done = true;
    });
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
    while (!stop_.raised()) {
        pollfd fds[2] = {{listenFd_, POLLIN, 0}, {stop_.fd(), POLLIN, 0}};
        int n = poll(fds, 2, 500);
        reap(false);
        if (n <= 0 || fds[1].revents) continue;
        int fd = accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) continue;
        if (activeConnections_.load() >= kMaxConnections) {
            refusals_.warn("too many connections, one refused");
            close(fd);
            continue;
        }
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        ++activeConnections_;
        spawn([this, fd] {
            handleConnection(fd);
            close(fd);
            --activeConnections_;
        });
    }
}

void Service::handleConnection(int fd) {
    Counted in(counters_.connectionsIn);
    Deadline deadline(kHandshakeMs);
    if (!waitFor(fd, POLLIN, deadline, &stop_)) return;
    unsigned char first = 0;
    if (recv(fd, &first, 1, MSG_PEEK) != 1) return;
    if (first == 0x05) {
        serveSocks(fd);
        return;
    }
    std::string head, rest;
    if (!recvUntil(fd, "\r\n\r\n", 64 * 1024, deadline, &stop_, head, rest)) return;
    serveHttp(fd, head, rest);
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
    if (out.failure == DialFailure::unsupported) {
        refusals_.warn("outbound " + quoted(outbound->tag) + " (" + outbound->type + "): connection refused: " + out.error);
    } else if (out.failure != DialFailure::none && out.failure != DialFailure::stopped) {
        boxLog().info("outbound " + quoted(outbound->tag) + ": " + out.error);
    }
    return out;
}

void Service::pipe(int client, DialOutcome& upstream, const std::string& toUpstream) {
    Counted out(counters_.connectionsOut);
    Deadline deadline(kDialMs);
    bool ok = true;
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
    Deadline deadline(kHandshakeMs);
    auto answer = [&](const char* status) {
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

void Service::serveSocks(int fd) {
    Deadline deadline(kHandshakeMs);
    unsigned char hello[2];
    if (!recvExact(fd, hello, 2, deadline, &stop_) || hello[0] != 5) return;
    std::string methods(hello[1], '\0');
    if (!recvExact(fd, methods.data(), methods.size(), deadline, &stop_)) return;
    if (methods.find('\0') == std::string::npos) {
        sendAll(fd, std::string("\x05\xFF", 2), deadline, &stop_);
        return;
    }
    if (!sendAll(fd, std::string("\x05\x00", 2), deadline, &stop_)) return;
    auto reply = [&](unsigned char code) {
        std::string r("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10);
        r[1] = static_cast<char>(code);
        return sendAll(fd, r, deadline, &stop_);
    };
    unsigned char request[4];
    if (!recvExact(fd, request, 4, deadline, &stop_) || request[0] != 5) return;
    Target t;
    if (request[3] == 1) {
        unsigned char a[4];
        if (!recvExact(fd, a, 4, deadline, &stop_)) return;
        char text[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, a, text, sizeof text);
        t.host = text;
    } else if (request[3] == 4) {
        unsigned char a[16];
        if (!recvExact(fd, a, 16, deadline, &stop_)) return;
        char text[INET6_ADDRSTRLEN];
        inet_ntop(AF_INET6, a, text, sizeof text);
        t.host = text;
    } else if (request[3] == 3) {
        unsigned char len;
        if (!recvExact(fd, &len, 1, deadline, &stop_)) return;
        t.host.assign(len, '\0');
        if (!recvExact(fd, t.host.data(), len, deadline, &stop_)) return;
    } else {
        reply(8);  // address type not supported
        return;
    }
    unsigned char portBytes[2];
    if (!recvExact(fd, portBytes, 2, deadline, &stop_)) return;
    t.port = (portBytes[0] << 8) | portBytes[1];
    if (request[1] != 1) {
        reply(7);  // only CONNECT is carried
        return;
    }
    if (!usableHost(t.host) || t.port == 0) {
        reply(1);
        return;
    }
    DialOutcome upstream = dial(t.host, t.port);
    if (upstream.fd < 0) {
        reply(socksReplyFor(upstream.failure));
        return;
    }
    if (!reply(0)) {
        closeFd(upstream.fd);
        return;
    }
    pipe(fd, upstream, {});
}

std::string Service::urlTest(const std::string& group) {
    if (!router_->isGroup(group)) return "no group with the tag \"" + group + "\"";
    auto leaves = router_->leavesOf(group);
    spawn([this, leaves] {
        std::atomic<size_t> next{0};
        auto work = [&] {
            while (!stop_.raised()) {
                size_t i = next++;
                if (i >= leaves.size()) return;
                int delay = measure(*leaves[i]);
                if (stop_.raised()) return;
                router_->setDelay(leaves[i]->tag, delay);
                if (groupsChanged_) groupsChanged_();
            }
        };
        std::vector<std::thread> probes;
        size_t count = std::min<size_t>(kMaxParallelTests, leaves.size());
        for (size_t i = 0; i < count; ++i) probes.emplace_back(work);
        for (auto& p : probes) p.join();
    });
    return {};
}

int Service::measure(const OutboundSpec& o) {
    if (o.type == "block" || o.type == "dns") return kDelayFailed;
    Deadline deadline(kTestMs);
    auto started = Clock::now();
    auto elapsed = [&] {
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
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
    std::string host = url->host.find(':') != std::string::npos ? "[" + url->host + "]" : url->host;
    if (!url->port.empty()) host += ":" + url->port;
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + host +
                          "\r\nUser-Agent: varcel-core\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    std::string head, rest;
    bool ok = sendAll(c.fd, request, deadline, &stop_) &&
              recvUntil(c.fd, "\r\n", 8 * 1024, deadline, &stop_, head, rest) && startsWith(head, "HTTP/");
    // An upstream http proxy may have passed the start of the answer along with its own reply.
    if (!ok && startsWith(c.leftover, "HTTP/")) ok = true;
    int ms = elapsed();
    close(c.fd);
    return ok ? ms : kDelayFailed;
}

}  // namespace core
