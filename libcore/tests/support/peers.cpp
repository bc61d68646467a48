#include "peers.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace peers {

namespace {

// Loops because send() may take only part of the data. MSG_NOSIGNAL turns a write to a closed peer
// into an error return; without it SIGPIPE would end the whole test process.
bool sendAll(int fd, const std::string& data) {
    size_t off = 0;
    while (off < data.size()) {
        ssize_t n = send(fd, data.data() + off, data.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return false;
        off += static_cast<size_t>(n);
    }
    return true;
}

// False on a peer's end, an error or a time-out, with the buffer then partly filled. For n = 0 it
// succeeds without reading, which the SOCKS5 code needs for empty fields.
bool recvExact(int fd, void* buf, size_t n) {
    char* p = static_cast<char*>(buf);
    while (n > 0) {
        ssize_t r = recv(fd, p, n, 0);
        if (r <= 0) return false;
        p += r;
        n -= static_cast<size_t>(r);
    }
    return true;
}

// Reads up to the blank line that ends an HTTP head. One recv() can bring more than the head, so
// the surplus goes to `rest`, and callers must count or forward it: it is already gone from the
// socket.
bool recvHead(int fd, std::string& head, std::string& rest) {
    std::string buffer;
    char chunk[4096];
    while (buffer.find("\r\n\r\n") == std::string::npos) {
        ssize_t r = recv(fd, chunk, sizeof chunk, 0);
        // The size limit stops a peer that sends without ever ending its head.
        if (r <= 0 || buffer.size() > 65536) return false;
        buffer.append(chunk, static_cast<size_t>(r));
    }
    size_t end = buffer.find("\r\n\r\n") + 4;
    head = buffer.substr(0, end);
    rest = buffer.substr(end);
    return true;
}

// The value of a header of the request head ("" when absent); `name` in lower case.
std::string headerValue(const std::string& head, const std::string& name) {
    // The search starts at the first line break, so the request or status line is never taken for
    // a header.
    size_t at = head.find("\r\n");
    while (at != std::string::npos && at + 2 < head.size()) {
        size_t end = head.find("\r\n", at + 2);
        std::string line = head.substr(at + 2, end == std::string::npos ? std::string::npos : end - at - 2);
        // Only the first colon splits the line: "Host: a:80" gives the key "host" and the value
        // "a:80".
        size_t colon = line.find(':');
        std::string key = line.substr(0, colon);
        for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (colon != std::string::npos && key == name) {
            size_t start = line.find_first_not_of(" \t", colon + 1);
            return start == std::string::npos ? std::string() : line.substr(start);
        }
        at = end;
    }
    return {};
}

// Text from a request, for a text answer: control characters as '?', at most `limit` bytes.
std::string printable(std::string text, size_t limit) {
    if (text.size() > limit) text = text.substr(0, limit) + "...";
    for (auto& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return text.empty() ? "(none)" : text;
}

// An HTTP answer: until its Content-Length is in, else until the peer's end. `why` tells how
// a read that failed ended (a reset, a time-out).
std::string readAll(int fd, std::string* why = nullptr, std::string out = {}) {
    char chunk[65536];
    // npos stands for a length not yet known. The loop condition then holds for whatever has
    // arrived, and the peer's end finishes the read.
    size_t complete = std::string::npos;
    while (out.size() < complete) {
        if (complete == std::string::npos) {
            size_t end = out.find("\r\n\r\n");
            // end + 2 keeps the line break of the last header line and drops the blank line.
            std::string length = end == std::string::npos ? std::string() : headerValue(out.substr(0, end + 2), "content-length");
            if (!length.empty()) {
                // With the blank line found at 36 and a Content-Length of 5, the answer is
                // complete at 36 + 4 + 5 = 45 bytes. The loop condition is then tested again
                // before the next recv(), as the body may be in already and a further read would
                // wait for nothing.
                complete = end + 4 + std::strtoull(length.c_str(), nullptr, 10);
                continue;
            }
        }
        ssize_t r = recv(fd, chunk, sizeof chunk, 0);
        if (r < 0 && why != nullptr) *why = std::string("read failed after ") + std::to_string(out.size()) + " bytes: " + std::strerror(errno);
        // An orderly end (r == 0) leaves `why` untouched, so a short answer without a socket error
        // isn't reported there.
        if (r <= 0) return out;
        out.append(chunk, static_cast<size_t>(r));
    }
    return out;
}

// After this many seconds without progress a blocking recv() or send() returns -1, which the
// helpers above treat like a closed connection.
void setTimeouts(int fd, int seconds) {
    timeval tv{seconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

// Carries bytes both ways until both sides ended, 10 s pass without a byte, or `stop` is set
// (the listener closes: a peer that never ends, such as a server on a loop that waits for
// the close, must not hold it). A side that ended is no longer polled: its hang-up would
// wake the loop at once, for ever.
void pump(int a, int b, const std::atomic<bool>& stop) {
    char buf[65536];
    bool aOpen = true, bOpen = true;
    int idleMs = 0;
    while ((aOpen || bOpen) && !stop) {
        // poll() skips an entry whose descriptor is -1 and sets its revents to 0, which is how an
        // ended side drops out. The 100 ms wait bounds how late `stop` is noticed.
        pollfd fds[2] = {{aOpen ? a : -1, POLLIN, 0}, {bOpen ? b : -1, POLLIN, 0}};
        const int ready = poll(fds, 2, 100);
        if (ready < 0) return;
        if (ready == 0) {
            // A hundred empty waits of 100 ms in a row make the 10 s; traffic in either direction
            // starts the count again.
            if ((idleMs += 100) >= 10000) return;
            continue;
        }
        idleMs = 0;
        for (int i = 0; i < 2; ++i) {
            if (!fds[i].revents) continue;
            int from = i == 0 ? a : b, to = i == 0 ? b : a;
            ssize_t r = recv(from, buf, sizeof buf, 0);
            if (r <= 0) {
                // Passes the end on as a half-close: the other side sees the end of its input but
                // can still send the rest of its answer, which keeps flowing the other way.
                shutdown(to, SHUT_WR);
                (i == 0 ? aOpen : bOpen) = false;
            } else if (!sendAll(to, std::string(buf, static_cast<size_t>(r)))) {
                return;
            }
        }
    }
}

// Keeps status 0 and sets `error` when the text has no complete HTTP head. The body is what
// follows the blank line, taken as it came.
HttpReply parseReply(const std::string& raw) {
    HttpReply r;
    size_t end = raw.find("\r\n\r\n");
    if (raw.rfind("HTTP/", 0) != 0 || end == std::string::npos) {
        r.error = raw.empty() ? "no answer" : "not an HTTP answer";
        return r;
    }
    // In "HTTP/1.1 204 No Content" the first space is at 8, so the number is read from 9 and atoi
    // stops after 204.
    r.status = std::atoi(raw.c_str() + raw.find(' ') + 1);
    r.body = raw.substr(end + 4);
    return r;
}

// `target` is a whole URL for a proxy request and a path otherwise. "Connection: close" makes the
// server end the connection, which readAll() relies on when an answer has no Content-Length.
std::string getRequest(const std::string& target, const std::string& host, const std::string& method = "GET",
                       const std::string& body = {}) {
    std::string req = method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\nConnection: close\r\n";
    // A POST with an empty body still announces a length of 0, so the server knows that no body
    // follows.
    if (!body.empty() || method == "POST") req += "Content-Length: " + std::to_string(body.size()) + "\r\n";
    return req + "\r\n" + body;
}

}  // namespace

// Only a backstop: the subclasses call close() in their own destructors, because workers run the
// virtual serve() and use subclass members that are gone by the time this destructor runs.
Listener::~Listener() { close(); }

// Called from the subclass constructors, after their members are set, since a connection may be
// served as soon as the accept thread runs.
void Listener::startListening(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    // Lets a chosen port be bound again while old connections on it are still in TIME_WAIT.
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd_, 64) != 0) {
        ::close(fd_);
        fd_ = -1;
        // No thread was started and no socket is left, so marking the listener closed turns a
        // later close() into a no-op.
        closing_ = true;
        return;
    }
    // With port 0 the system picks the port during bind(), and getsockname() is the way to learn
    // which one.
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    acceptThread_ = std::thread([this] {
        while (!closing_) {
            pollfd p{fd_, POLLIN, 0};
            // A plain accept() could block for ever; waking every 100 ms lets the thread see
            // closing_ and lets close() join it.
            if (poll(&p, 1, 100) <= 0) continue;
            int c = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            setTimeouts(c, 10);
            std::lock_guard lock(mutex_);
            // The worker shuts its socket down but doesn't close it. The descriptor stays reserved
            // until close() has joined the workers; if it were closed earlier, its number could be
            // reused and the shutdown in close() would hit an unrelated file.
            open_.push_back(c);
            workers_.emplace_back([this, c] {
                serve(c);
                shutdown(c, SHUT_RDWR);  // the answer is complete: the peer sees the end
            });
        }
    });
}

// The order matters. Joining the accept thread first means no new worker can appear; shutting the
// sockets down then wakes workers blocked in recv(); only after they are joined are the
// descriptors closed. The exchange lets one call do the work, so calling it again from the base
// destructor is harmless.
void Listener::close() {
    if (closing_.exchange(true)) return;
    if (acceptThread_.joinable()) acceptThread_.join();
    {
        std::lock_guard lock(mutex_);
        for (int c : open_) shutdown(c, SHUT_RDWR);
    }
    for (auto& w : workers_) w.join();
    for (int c : open_) ::close(c);
    if (fd_ >= 0) ::close(fd_);
}

// Serves one request per connection and picks the answer by path alone; the method isn't looked
// at. The worker in startListening() shuts the socket down after the return.
void HttpServer::serve(int fd) {
    std::string head, rest;
    if (!recvHead(fd, head, rest)) return;
    ++requests;
    std::string line = head.substr(0, head.find("\r\n"));
    // "GET /bytes/10 HTTP/1.1" is cut after its first space and then before the next one, leaving
    // "/bytes/10".
    std::string path = line.substr(line.find(' ') + 1);
    path = path.substr(0, path.find(' '));
    std::string reply;
    if (path.rfind("/bytes/", 0) == 0) {
        // 7 is the length of "/bytes/". The body goes out in pieces of at most 64 KiB, so a large
        // n needs little memory: n = 100000 is sent as 65536 and 34464 bytes.
        size_t n = std::strtoull(path.c_str() + 7, nullptr, 10);
        reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(n) + "\r\nConnection: close\r\n\r\n";
        sendAll(fd, reply);
        std::string chunk(65536, 'x');
        while (n > 0) {
            size_t part = std::min(n, chunk.size());
            if (!sendAll(fd, chunk.substr(0, part))) return;
            n -= part;
        }
        return;
    }
    if (path == "/upload") {
        size_t pos = head.find("Content-Length: ");
        size_t n = pos == std::string::npos ? 0 : std::strtoull(head.c_str() + pos + 16, nullptr, 10);
        // Body bytes that came along with the head count too; without them the loop would wait for
        // bytes that have already been read.
        size_t got = rest.size();
        char buf[65536];
        while (got < n) {
            ssize_t r = recv(fd, buf, sizeof buf, 0);
            // A body that ends early still gets an answer, with the number of bytes that did
            // arrive.
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        std::string body = std::to_string(got);
        reply = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    } else if (path == "/generate_204") {
        reply = "HTTP/1.1 204 No Content\r\nConnection: close\r\n\r\n";
    } else if (!carrier_.empty()) {
        // The host and path come from the request, so printable() replaces their control
        // characters and limits their length before they are echoed.
        std::string body = "This is the local panel's answer: nothing left the machine.\n"
                           "Host: " + printable(headerValue(head, "host"), 255) + "\n"
                           "Path: " + printable(path, 2048) + "\n"
                           "Carried by: " + carrier_ + "\n";
        // Plain text with nosniff keeps a browser from treating the echoed request text as a page.
        reply = "HTTP/1.1 200 OK\r\nContent-Type: text/plain; charset=utf-8\r\nX-Content-Type-Options: nosniff\r\n"
                "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    } else {
        reply = "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }
    sendAll(fd, reply);
}

// Follows the SOCKS5 exchange: greeting, optional user and password, request, reply, then raw
// bytes. Each early return ends the connection, since the worker shuts the socket down afterwards.
void Socks5Server::serve(int fd) {
    unsigned char hello[2];
    if (!recvExact(fd, hello, 2) || hello[0] != 5) return;
    std::string methods(hello[1], '\0');
    if (!recvExact(fd, methods.data(), methods.size())) return;
    bool needAuth = !user_.empty();
    // Method 2 is user and password, 0 is no authentication. A server with a user name insists on
    // 2, even if the client also offers 0.
    char chosen = needAuth ? 2 : 0;
    if (methods.find(chosen) == std::string::npos) {
        // 0xFF tells the client that none of its methods is acceptable.
        sendAll(fd, std::string("\x05\xFF", 2));
        return;
    }
    sendAll(fd, std::string("\x05", 1) + chosen);
    if (needAuth) {
        // The sub-negotiation is a version byte, then the user and the password, each after its
        // own length byte. Reading exact lengths matters, as the client may have sent its request
        // in the same packet.
        unsigned char ver, ulen, plen;
        if (!recvExact(fd, &ver, 1) || !recvExact(fd, &ulen, 1)) return;
        std::string user(ulen, '\0');
        if (!recvExact(fd, user.data(), ulen) || !recvExact(fd, &plen, 1)) return;
        std::string pass(plen, '\0');
        if (!recvExact(fd, pass.data(), plen)) return;
        bool ok = user == user_ && pass == password_;
        // A status of 0 means accepted. It is appended as a char, since a NUL in a C string would
        // be lost.
        sendAll(fd, std::string("\x01", 1) + (ok ? '\0' : '\x01'));
        if (!ok) return;
        ++authenticated;
    }
    unsigned char req[4];
    // The fourth byte is the address type and decides how many bytes follow: 4 for IPv4, 16 for
    // IPv6, or a length byte and a name.
    if (!recvExact(fd, req, 4)) return;
    std::string host;
    if (req[3] == 1 || req[3] == 4) {
        const int family = req[3] == 1 ? AF_INET : AF_INET6;
        unsigned char a[16];
        if (!recvExact(fd, a, family == AF_INET ? 4 : 16)) return;
        char t[INET6_ADDRSTRLEN];
        // Binary addresses become text, so connectOwnAddress() gets one form for addresses and
        // names alike.
        inet_ntop(family, a, t, sizeof t);
        host = t;
    } else if (req[3] == 3) {
        unsigned char len;
        if (!recvExact(fd, &len, 1)) return;
        host.assign(len, '\0');
        if (!recvExact(fd, host.data(), len)) return;
    } else {
        return;
    }
    unsigned char pb[2];
    if (!recvExact(fd, pb, 2)) return;
    // The port comes high byte first: 0x1F 0x90 gives 31 * 256 + 144 = 8080.
    int port = (pb[0] << 8) | pb[1];
    // Counted before the connection is tried, so refused destinations are included.
    ++connects;
    const std::optional<int> own = connectOwnAddress(host, port);
    // An own address that doesn't answer gives -1 and stays a failure; answerPort_ steps in only
    // when `own` has no value, that is, for a foreign host.
    const int up = own ? *own : answerPort_ > 0 ? connectLoopback(answerPort_) : -1;
    // Version, code 0 for success, a reserved byte, type IPv4, then a zero address and port. The
    // explicit length of 10 is needed because the text contains NULs.
    std::string reply("\x05\x00\x00\x01\x00\x00\x00\x00\x00\x00", 10);
    if (up < 0) {
        // Code 5 is "connection refused" in SOCKS5.
        reply[1] = 5;
        sendAll(fd, reply);
        return;
    }
    sendAll(fd, reply);
    pump(fd, up, closing());
    ::close(up);
}

void ConnectProxy::serve(int fd) {
    std::string head, rest;
    if (!recvHead(fd, head, rest)) return;
    // Other methods get no answer, just the end of the connection.
    if (head.rfind("CONNECT ", 0) != 0) return;
    if (!basicAuth_.empty() && head.find("Proxy-Authorization: " + basicAuth_ + "\r\n") == std::string::npos) {
        sendAll(fd, "HTTP/1.1 407 Proxy Authentication Required\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    std::string target = head.substr(8, head.find(' ', 8) - 8);
    int port = std::atoi(target.c_str() + target.rfind(':') + 1);
    ++connects;
    int up = connectLoopback(port);
    if (up < 0) {
        sendAll(fd, "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n");
        return;
    }
    sendAll(fd, "HTTP/1.1 200 Connection established\r\n\r\n");
    // A client may send tunnel data right behind its head. recvHead() has already taken it off the
    // socket, so pump() would never see it.
    if (!rest.empty()) sendAll(up, rest);
    pump(fd, up, closing());
    ::close(up);
}

// Gives a blocking socket with 10 s time-outs that the caller must close, or -1 when the
// connection fails.
int connectLoopback(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    setTimeouts(fd, 10);
    return fd;
}

namespace {

// Whether one of this machine's interfaces has the address (an in_addr or an in6_addr).
bool isInterfaceAddress(int family, const void* address) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    bool found = false;
    for (ifaddrs* entry = list; entry != nullptr && !found; entry = entry->ifa_next) {
        // An interface can be listed without an address, so the pointer is tested before its
        // family is read.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != family) continue;
        found = family == AF_INET
                    ? std::memcmp(&reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr, address, 4) == 0
                    : std::memcmp(&reinterpret_cast<const sockaddr_in6*>(entry->ifa_addr)->sin6_addr, address, 16) == 0;
    }
    freeifaddrs(list);
    return found;
}

bool isOwnIpv4(const in_addr& address) {
    const uint32_t value = ntohl(address.s_addr);
    return (value >> 24) == 127 || value == INADDR_ANY || isInterfaceAddress(AF_INET, &address);
}

bool isOwnIpv6(const in6_addr& address) {
    if (IN6_IS_ADDR_V4MAPPED(&address)) {
        in_addr v4{};
        std::memcpy(&v4, address.s6_addr + 12, 4);
        return isOwnIpv4(v4);
    }
    return IN6_IS_ADDR_LOOPBACK(&address) || IN6_IS_ADDR_UNSPECIFIED(&address) || isInterfaceAddress(AF_INET6, &address);
}

// A connection within a few seconds, or -1: a port dropped by a firewall must not hold the
// caller for the system's two minutes.
int connectWithin(const sockaddr* address, socklen_t length) {
    int fd = socket(address->sa_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    bool connected = connect(fd, address, length) == 0;
    if (!connected && errno == EINPROGRESS) {
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        // A socket also becomes writable when the connection fails, so SO_ERROR has to be read to
        // tell success from refusal.
        connected = poll(&p, 1, 5000) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
    if (!connected) {
        ::close(fd);
        return -1;
    }
    // Back to blocking mode: on a non-blocking socket recv() would fail at once when no data is
    // there, and the helpers would take that for the end.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    setTimeouts(fd, 10);
    return fd;
}

}  // namespace

// The two kinds of failure differ: no value means the host isn't this machine, so the caller may
// choose another route; -1 means it is, but nothing answered.
std::optional<int> connectOwnAddress(const std::string& host, int port) {
    std::string name = host;
    for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Takes the brackets off an IPv6 literal, so "[::1]" becomes "::1", the form inet_pton()
    // accepts.
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    sockaddr_in v4{};
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<uint16_t>(port));
    sockaddr_in6 v6{};
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(static_cast<uint16_t>(port));
    bool tryV4 = false, tryV6 = false;
    const std::string suffix = ".localhost";
    if (name == "localhost" ||
        (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)) {
        v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        v6.sin6_addr = in6addr_loopback;
        // The name doesn't say which family the server listens on, so both loopback addresses are
        // candidates: IPv4 goes first, IPv6 follows if that fails.
        tryV4 = tryV6 = true;
    } else if (inet_pton(AF_INET, name.c_str(), &v4.sin_addr) == 1) {
        tryV4 = isOwnIpv4(v4.sin_addr);
        if (!tryV4) return std::nullopt;
    } else if (inet_pton(AF_INET6, name.c_str(), &v6.sin6_addr) == 1) {
        tryV6 = isOwnIpv6(v6.sin6_addr);
        if (!tryV6) return std::nullopt;
    } else {
        return std::nullopt;
    }
    int fd = tryV4 ? connectWithin(reinterpret_cast<sockaddr*>(&v4), sizeof v4) : -1;
    if (fd < 0 && tryV6) fd = connectWithin(reinterpret_cast<sockaddr*>(&v6), sizeof v6);
    return fd;
}

// Binds port 0, reads the number the system chose and releases it, so that the caller can bind it.
int freePort() {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

bool portIsFree(int port) {
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    // Leftover connections in TIME_WAIT don't make the port count as taken; a socket that still
    // listens on it does.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    bool free = bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return free;
}

HttpReply viaHttpProxy(int proxyPort, const std::string& method, const std::string& url, const std::string& body) {
    int fd = connectLoopback(proxyPort);
    if (fd < 0) return {0, {}, "proxy unreachable"};
    std::string host = url.substr(7, url.find('/', 7) - 7);
    sendAll(fd, getRequest(url, host, method, body));
    std::string why;
    HttpReply r = parseReply(readAll(fd, &why));
    // A parse error takes precedence. Otherwise a read that broke off after a valid head keeps its
    // status and body and adds the reason.
    if (r.error.empty()) r.error = why;
    ::close(fd);
    return r;
}

HttpReply viaConnect(int proxyPort, int targetPort, const std::string& path) {
    int fd = connectLoopback(proxyPort);
    if (fd < 0) return {0, {}, "proxy unreachable"};
    std::string target = "127.0.0.1:" + std::to_string(targetPort);
    sendAll(fd, "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n\r\n");
    std::string head, rest;
    if (!recvHead(fd, head, rest)) {
        ::close(fd);
        return {0, {}, "no CONNECT answer"};
    }
    if (head.find(" 200 ") == std::string::npos) {
        ::close(fd);
        // A refusal is returned as an ordinary reply, so the caller sees the proxy's own status,
        // such as 407 or 502.
        return parseReply(head + rest);
    }
    sendAll(fd, getRequest(path, target));
    std::string why;
    // `rest` may already hold the start of the tunnelled answer, so reading continues from it.
    HttpReply r = parseReply(readAll(fd, &why, rest));
    if (r.error.empty()) r.error = why;
    ::close(fd);
    return r;
}

int socks5ConnectReply(int proxyPort, const std::string& host, int targetPort) {
    int fd = connectLoopback(proxyPort);
    if (fd < 0) return -1;
    unsigned char reply[2];
    // Greeting (version 5, one method, none) and the start of a CONNECT request by name go out
    // together, without waiting for the method choice. The host is sent as a name even if it is an
    // address in text form, and its single length byte allows 255 bytes at most.
    std::string req("\x05\x01\x00\x05\x01\x00\x03", 7);
    req += static_cast<char>(host.size());
    req += host;
    req += static_cast<char>(targetPort >> 8);
    req += static_cast<char>(targetPort & 0xFF);
    if (!sendAll(fd, req) || !recvExact(fd, reply, 2)) {
        ::close(fd);
        return -1;
    }
    unsigned char answer[10];
    // Expects the 10-byte reply with an IPv4 address; its second byte is the code, 0 for success.
    int code = recvExact(fd, answer, 10) ? answer[1] : -1;
    ::close(fd);
    return code;
}

HttpReply viaSocks5(int proxyPort, const std::string& host, int targetPort, const std::string& path) {
    int fd = connectLoopback(proxyPort);
    if (fd < 0) return {0, {}, "proxy unreachable"};
    std::string req("\x05\x01\x00\x05\x01\x00\x03", 7);
    req += static_cast<char>(host.size());
    req += host;
    req += static_cast<char>(targetPort >> 8);
    req += static_cast<char>(targetPort & 0xFF);
    unsigned char greeting[2], answer[10];
    // The method choice is read only to get past it. A reply code other than 0 ends the call
    // before an HTTP request is sent.
    if (!sendAll(fd, req) || !recvExact(fd, greeting, 2) || !recvExact(fd, answer, 10) || answer[1] != 0) {
        ::close(fd);
        return {0, {}, "socks connect refused"};
    }
    sendAll(fd, getRequest(path, host + ":" + std::to_string(targetPort)));
    HttpReply r = parseReply(readAll(fd));
    ::close(fd);
    return r;
}

// Reaches the target with no proxy between, in the same reply form as the proxied calls.
HttpReply direct(int targetPort, const std::string& path) {
    int fd = connectLoopback(targetPort);
    if (fd < 0) return {0, {}, "unreachable"};
    sendAll(fd, getRequest(path, "127.0.0.1:" + std::to_string(targetPort)));
    HttpReply r = parseReply(readAll(fd));
    ::close(fd);
    return r;
}

}  // namespace peers
