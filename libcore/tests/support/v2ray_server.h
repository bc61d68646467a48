// A local v2ray server on 127.0.0.1 for tests and local tools: Shadowsocks (aes-128-gcm
// and chacha20-ietf-poly1305), VMess over TCP and over WebSocket, VLESS and Trojan over
// TLS with a throw-away self-signed certificate (made with the openssl command). Each
// server forwards what it carries to its destination. The same servers come as share
// links, as a Clash-Meta profile and as core configuration outbounds, with the right or
// with wrong credentials. Needs the `v2ray` and `openssl` commands; without them
// `error()` says why and nothing runs.
#pragma once

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <string>
#include <vector>

namespace v2ray_server {

using ojson = nlohmann::ordered_json;

// The v2ray executable on the PATH, "" when there is none.
std::string executable();

enum class Kind { ssAes128Gcm, ssChacha20, vmessTcp, vmessWs, vless, trojanTls };
const std::vector<Kind>& allKinds();
const char* nameOf(Kind kind);  // the server's name in every profile form: "ss-aes-128-gcm", ...

class LocalServer {
public:
    // Starts v2ray and waits until every server accepts connections. What the servers carry
    // goes to its destination, or with `upstreamSocksPort` to the SOCKS5 server on that
    // local port, so that nothing leaves the machine.
    explicit LocalServer(int upstreamSocksPort = 0);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    const std::string& error() const { return error_; }  // "" when running
    int port(Kind kind) const;
    pid_t pid() const { return pid_; }

    // The servers in the three profile forms; `wrong` gives every one a wrong password
    // or user id.
    std::string shareLinks(bool wrong = false) const;
    std::string clashYaml(bool wrong = false) const;
    std::string clashProxies(bool wrong = false) const;  // the entries under "proxies:" alone
    ojson coreOutbounds(bool wrong = false) const;  // core configuration outbounds
    std::string shareLink(Kind kind, bool wrong = false) const;
    ojson coreOutbound(Kind kind, bool wrong = false) const;

    // Every password, user id and the certificate's private key, as a log must never show them.
    std::vector<std::string> secrets() const;

private:
    std::string dir_;
    std::string error_;
    pid_t pid_ = -1;
    std::vector<int> ports_;
    std::string privateKey_;
};

}  // namespace v2ray_server
