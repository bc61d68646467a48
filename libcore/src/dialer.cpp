/*
 * Turns an outbound and a destination into a connected TCP descriptor, or into a failure with a
 * kind and a readable error. dialThrough picks the way: a direct connect, or a connect to a proxy
 * followed by the handshake in socks5 or httpConnect. The same deadline and stop signal go into
 * every connect, send and receive, so they bound the whole dial and not one step. On success the
 * caller owns the descriptor; on failure it is already closed and fd stays -1.
 */
#include "dialer.h"

#include "base64.h"

#include <arpa/inet.h>
#include <unistd.h>

namespace core {

namespace {

DialOutcome failed(DialFailure kind, std::string error) {
    DialOutcome out;
    out.failure = kind;
    out.error = std::move(error);
    return out;
}

// The stop signal is looked at first, because a dial that was interrupted also ends in some
// connect error and would otherwise be reported as a fault of the peer.
DialOutcome connectFailure(const std::string& error, const StopSignal* stop) {
    if (stop && stop->raised()) return failed(DialFailure::stopped, "stopped");
    if (error == "timed out") return failed(DialFailure::timedOut, error);
    if (error.find("resolve") != std::string::npos) return failed(DialFailure::unreachable, error);
    return failed(DialFailure::refused, error);
}

// An IPv6 literal needs brackets, or its own colons would run into the port: "::1" with 443 gives
// "[::1]:443", while "example.com" with 80 gives "example.com:80".
std::string hostPort(const std::string& host, int port) {
    bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

// Holds references only, so the strings must outlive the socks5 call it is passed to.
struct SocksServer {
    const std::string& host;
    int port;
    const std::string& username;
    const std::string& password;
};

DialOutcome socks5(const SocksServer& o, const std::string& host, int port, const Deadline& deadline, const StopSignal* stop) {
    std::string error;
    int fd = connectTcp(o.host, o.port, deadline, stop, error);
    if (fd < 0) return connectFailure("the socks server: " + error, stop);
    // Every failure after the connect must leave through here, or the descriptor leaks.
    auto fail = [&](DialFailure kind, const std::string& why) {
        close(fd);
        return failed(kind, why);
    };
    bool withAuth = !o.username.empty() || !o.password.empty();
    // The lengths are given because the greeting contains a zero byte, at which a plain literal
    // would end. With credentials it offers methods 0 (none) and 2 (user and password), and the
    // server chooses; without them it offers only 0.
    std::string hello = withAuth ? std::string("\x05\x02\x00\x02", 4) : std::string("\x05\x01\x00", 3);
    unsigned char reply[4];
    if (!sendAll(fd, hello, deadline, stop) || !recvExact(fd, reply, 2, deadline, stop) || reply[0] != 5)
        return fail(DialFailure::proxyRefused, "the socks server did not answer the greeting");
    if (reply[1] == 0x02) {
        // Each length travels in a single byte, so a name or password over 255 bytes cannot be
        // expressed.
        if (!withAuth || o.username.size() > 255 || o.password.size() > 255)
            return fail(DialFailure::proxyRefused, "the socks server asks for a user name and password");
        std::string auth;
        auth += '\x01';
        auth += static_cast<char>(o.username.size());
        auth += o.username;
        auth += static_cast<char>(o.password.size());
        auth += o.password;
        if (!sendAll(fd, auth, deadline, stop) || !recvExact(fd, reply, 2, deadline, stop) || reply[1] != 0)
            return fail(DialFailure::proxyRefused, "the socks server refused the user name and password");
    } else if (reply[1] != 0x00) {
        return fail(DialFailure::proxyRefused, "the socks server offers no usable authentication method");
    }
    std::string request("\x05\x01\x00", 3);
    unsigned char v4[4], v6[16];
    // Address literals are sent as 4 or 16 raw bytes. Anything else goes as a length-prefixed
    // name, which leaves the lookup to the socks server.
    if (inet_pton(AF_INET, host.c_str(), v4) == 1) {
        request += '\x01';
        request.append(reinterpret_cast<char*>(v4), 4);
    } else if (inet_pton(AF_INET6, host.c_str(), v6) == 1) {
        request += '\x04';
        request.append(reinterpret_cast<char*>(v6), 16);
    } else {
        if (host.size() > 255) return fail(DialFailure::unreachable, "the host name is too long");
        request += '\x03';
        request += static_cast<char>(host.size());
        request += host;
    }
    // The port goes high byte first: 443 becomes 0x01 0xBB.
    request += static_cast<char>((port >> 8) & 0xFF);
    request += static_cast<char>(port & 0xFF);
    if (!sendAll(fd, request, deadline, stop) || !recvExact(fd, reply, 4, deadline, stop) || reply[0] != 5)
        return fail(DialFailure::proxyRefused, "the socks server did not answer the connect request");
    if (reply[1] != 0) {
        // Reply 5 is a refused connection, 3 and 4 an unreachable network or host; other codes are
        // put down to the proxy itself.
        DialFailure kind = reply[1] == 5 ? DialFailure::refused
                         : (reply[1] == 3 || reply[1] == 4) ? DialFailure::unreachable
                         : DialFailure::proxyRefused;
        return fail(kind, "the socks server could not connect (reply " + std::to_string(reply[1]) + ")");
    }
    // The reply ends with the server's bound address and a two-byte port. They are of no use here
    // but must be read off, or they would appear as the first bytes from the destination. An IPv4
    // address makes that 4 + 2 = 6 bytes; a name brings its own length byte first.
    size_t skip = reply[3] == 1 ? 4 : reply[3] == 4 ? 16 : 0;
    if (reply[3] == 3) {
        unsigned char len;
        if (!recvExact(fd, &len, 1, deadline, stop)) return fail(DialFailure::proxyRefused, "the socks reply is cut short");
        skip = len;
    }
    std::string bound(skip + 2, '\0');
    if (!recvExact(fd, bound.data(), bound.size(), deadline, stop))
        return fail(DialFailure::proxyRefused, "the socks reply is cut short");
    DialOutcome out;
    out.fd = fd;
    return out;
}

// The answer is read up to the blank line, within 16 KiB. Bytes that arrived behind it already
// belong to the tunnel and are handed on in leftover; a caller that ignores them loses the start
// of the stream.
DialOutcome httpConnect(const OutboundSpec& o, const std::string& host, int port, const Deadline& deadline, const StopSignal* stop) {
    std::string error;
    int fd = connectTcp(o.server, o.port, deadline, stop, error);
    if (fd < 0) return connectFailure("the http proxy: " + error, stop);
    std::string target = hostPort(host, port);
    std::string request = "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\n";
    if (!o.username.empty() || !o.password.empty())
        request += "Proxy-Authorization: Basic " + encodeBase64(o.username + ":" + o.password) + "\r\n";
    request += "\r\n";
    std::string head, rest;
    if (!sendAll(fd, request, deadline, stop) || !recvUntil(fd, "\r\n\r\n", 16 * 1024, deadline, stop, head, rest)) {
        close(fd);
        return failed(stop && stop->raised() ? DialFailure::stopped : DialFailure::proxyRefused,
                      "the http proxy did not answer the connect request");
    }
    // "HTTP/1.1 200 ..."
    size_t space = head.find(' ');
    // atoi stops at the blank after the digits, so "HTTP/1.1 200 OK" gives 200. A line without a
    // space gives 0, which the range check below turns into a failure.
    int status = space == std::string::npos ? 0 : std::atoi(head.c_str() + space + 1);
    if (status < 200 || status > 299) {
        close(fd);
        return failed(status == 407 ? DialFailure::proxyRefused : DialFailure::refused,
                      "the http proxy answered status " + std::to_string(status));
    }
    DialOutcome out;
    out.fd = fd;
    out.leftover = rest;
    return out;
}

}  // namespace

bool canForward(const OutboundSpec& o) {
    if (o.relay.port != 0) return true;
    return o.type == "direct" || o.type == "block" || ((o.type == "socks" || o.type == "http") && !o.tls);
}

// The order of the checks matters: a relay is tried before the refusal text and the type, since it
// can carry outbounds that have no handshake here.
DialOutcome dialThrough(const OutboundSpec& o, const std::string& host, int port, const Deadline& deadline,
                        const StopSignal* stop) {
    if (o.type == "block") return failed(DialFailure::blocked, "blocked by the outbound \"" + o.tag + "\"");
    if (o.type == "direct") {
        std::string error;
        int fd = connectTcp(host, port, deadline, stop, error);
        if (fd < 0) return connectFailure(error, stop);
        DialOutcome out;
        out.fd = fd;
        return out;
    }
    if (o.relay.port != 0) {
        // The v2ray child carries it: its inbound for this outbound is a SOCKS5 server.
        static const std::string loopback = "127.0.0.1";
        DialOutcome out = socks5({loopback, o.relay.port, o.relay.user, o.relay.password}, host, port, deadline, stop);
        if (!out.error.empty()) out.error = "through v2ray: " + out.error;
        return out;
    }
    if (!o.refusal.empty()) return failed(DialFailure::unsupported, o.refusal);
    if (o.type == "socks" && !o.tls) return socks5({o.server, o.port, o.username, o.password}, host, port, deadline, stop);
    if (o.type == "http" && !o.tls) return httpConnect(o, host, port, deadline, stop);
    std::string what = o.tls ? o.type + " over TLS" : o.type;
    return failed(DialFailure::unsupported, "the development core cannot carry " + what + " connections");
}

}  // namespace core
