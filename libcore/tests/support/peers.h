// Real peers on 127.0.0.1 for the core's tests: an HTTP server, a SOCKS5 server and an
// HTTP CONNECT proxy, plus small blocking clients that talk through the mixed port.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace peers {

// Accepts connections on 127.0.0.1:<port> and serves each on its own thread.
class Listener {
public:
    virtual ~Listener();
    int port() const { return port_; }
    void close();

protected:
    // Listens on the given port (0: any free one); port() stays 0 when it cannot.
    void startListening(int port = 0);
    virtual void serve(int fd) = 0;
    // Set once close() began.
    const std::atomic<bool>& closing() const { return closing_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> closing_{false};
    std::thread acceptThread_;
    std::mutex mutex_;
    std::list<std::thread> workers_;
    std::vector<int> open_;
};

// GET /bytes/<n>: n bytes; POST /upload: answers the number of body bytes read;
// GET /generate_204: 204. Any other path: 404, or with a carrier named, 200 and a short
// text naming the host asked for, the path and that carrier (the server whose traffic this
// one answers). Every answer closes the connection.
class HttpServer : public Listener {
public:
    explicit HttpServer(std::string carrier = {}) : carrier_(std::move(carrier)) { startListening(); }
    ~HttpServer() override { close(); }
    std::atomic<int> requests{0};

protected:
    void serve(int fd) override;

private:
    std::string carrier_;
};

class Socks5Server : public Listener {
public:
    explicit Socks5Server(std::string user = {}, std::string password = {}) : user_(std::move(user)), password_(std::move(password)) {
        startListening();
    }
    // On a chosen port (0: any); with answerPort set, every destination outside this machine
    // is served by 127.0.0.1:<answerPort> instead, so that nothing leaves the machine. This
    // machine's own addresses (loopback, "localhost", its interfaces' addresses) are always
    // connected for real.
    Socks5Server(std::string user, std::string password, int port, int answerPort)
        : user_(std::move(user)), password_(std::move(password)), answerPort_(answerPort) {
        startListening(port);
    }
    ~Socks5Server() override { close(); }
    std::atomic<int> connects{0};
    std::atomic<int> authenticated{0};

protected:
    void serve(int fd) override;

private:
    std::string user_, password_;
    int answerPort_ = 0;
};

class ConnectProxy : public Listener {
public:
    explicit ConnectProxy(std::string basicAuth = {}) : basicAuth_(std::move(basicAuth)) { startListening(); }
    ~ConnectProxy() override { close(); }
    std::atomic<int> connects{0};

protected:
    void serve(int fd) override;

private:
    std::string basicAuth_;  // expected "Basic ..." value, empty: none
};

struct HttpReply {
    int status = 0;      // 0 when no HTTP answer came
    std::string body;
    std::string error;
};

// Absolute-form request through an HTTP proxy.
HttpReply viaHttpProxy(int proxyPort, const std::string& method, const std::string& url, const std::string& body = {});
// CONNECT through the HTTP proxy, then a GET inside the tunnel.
HttpReply viaConnect(int proxyPort, int targetPort, const std::string& path);
// SOCKS5 (no authentication) to the target, then a GET.
HttpReply viaSocks5(int proxyPort, const std::string& host, int targetPort, const std::string& path);
// Plain GET without a proxy.
HttpReply direct(int targetPort, const std::string& path);
// SOCKS5 handshake only: the reply code of the CONNECT request, or -1.
int socks5ConnectReply(int proxyPort, const std::string& host, int targetPort);

int freePort();
bool portIsFree(int port);
int connectLoopback(int port);
// A connection to the host when it names this machine: an IPv4 or IPv6 address of its own
// (loopback, unspecified, an interface's) or "localhost"; -1 when nothing answers there in
// time. No value for any other host, which is never looked up.
std::optional<int> connectOwnAddress(const std::string& host, int port);

}  // namespace peers
