#include "support/v2ray_server.h"

#include "support/fixtures.h"
#include "support/peers.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <thread>

extern char** environ;

namespace v2ray_server {

namespace {

// Used by the server's inbound and by the client profiles alike; the WebSocket connection needs
// both to agree.
constexpr const char* kWsPath = "/vmess-ws";

// Two digits per byte, so 8 gives 16 characters.
std::string randomHex(size_t bytes) {
    std::random_device device;
    std::string out;
    const char* digits = "0123456789abcdef";
    for (size_t i = 0; i < bytes * 2; ++i) out += digits[device() % 16];
    return out;
}

std::string randomUuid() {
    std::string h = randomHex(16);
    // The thirteenth hex digit is the UUID's version, here 4 for a random one. The 32 digits are
    // then cut into groups of 8, 4, 4, 4 and 12.
    h[12] = '4';
    return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) + "-" + h.substr(20, 12);
}

// One set of credentials per process: the right ones and, for the "wrong" profiles, others.
struct Credentials {
    std::string ssAes = "ss-aes-" + randomHex(8);
    std::string ssChacha = "ss-chacha-" + randomHex(8);
    std::string vmessId = randomUuid();
    std::string vlessId = randomUuid();
    std::string trojan = "trojan-" + randomHex(8);
};

// Made on first use and kept for the life of the process, so the server and each profile built
// later see the same values.
const Credentials& right() {
    static const Credentials c;
    return c;
}

// A second random set with the same shapes: these profiles are well formed and fail only at
// authentication.
const Credentials& wrongOnes() {
    static const Credentials c;
    return c;
}

const Credentials& credentials(bool wrong) { return wrong ? wrongOnes() : right(); }

// The URL-safe form also leaves out the '=' padding; the standard form keeps it.
std::string base64(const std::string& in, bool urlSafe) {
    const char* table = urlSafe ? "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"
                                : "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        unsigned v = (static_cast<unsigned char>(in[i]) << 16) | (static_cast<unsigned char>(in[i + 1]) << 8) | static_cast<unsigned char>(in[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += table[(v >> s) & 63];
    }
    // One or two bytes are left over and give two or three characters. A single "a" (0x61) is
    // shifted to 0x610000, giving the indexes 24 and 16, so the result is "YQ==" or, in the
    // URL-safe form, "YQ".
    if (i < in.size()) {
        unsigned v = static_cast<unsigned char>(in[i]) << 16;
        if (i + 1 < in.size()) v |= static_cast<unsigned char>(in[i + 1]) << 8;
        out += table[(v >> 18) & 63];
        out += table[(v >> 12) & 63];
        if (i + 1 < in.size()) out += table[(v >> 6) & 63];
        if (!urlSafe) out += i + 1 < in.size() ? "=" : "==";
    }
    return out;
}

// Tries to connect about every 20 ms. The steady clock keeps the limit right even if the system
// time is changed meanwhile.
bool waitUntilAccepting(int port, int timeoutMs) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < until) {
        int fd = peers::connectLoopback(port);
        if (fd >= 0) {
            close(fd);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

}  // namespace

// Takes the first executable "v2ray" along PATH, or returns an empty text, which the constructor
// reports as not installed. Empty PATH entries are skipped.
std::string executable() {
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty()) continue;
        std::string candidate = dir + "/v2ray";
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// ports_ gets one entry per kind listed here, and port() indexes it by the enum's value. A new
// kind must therefore be added here too, or port() throws for it.
const std::vector<Kind>& allKinds() {
    static const std::vector<Kind> kinds{Kind::ssAes128Gcm, Kind::ssChacha20, Kind::vmessTcp, Kind::vmessWs, Kind::vless, Kind::trojanTls};
    return kinds;
}

// The name serves as the inbound's tag, the profile's name and the core outbound's tag, so one
// kind can be followed through all of them.
const char* nameOf(Kind kind) {
    switch (kind) {
        case Kind::ssAes128Gcm: return "ss-aes-128-gcm";
        case Kind::ssChacha20: return "ss-chacha20-ietf-poly1305";
        case Kind::vmessTcp: return "vmess-tcp";
        case Kind::vmessWs: return "vmess-ws";
        case Kind::vless: return "vless";
        case Kind::trojanTls: return "trojan-tls";
    }
    return "?";
}

// Doesn't throw for a failed step of its own: error_ holds the reason. With a positive
// upstreamSocksPort the server sends its traffic on to that local SOCKS5 proxy instead of
// connecting directly.
LocalServer::LocalServer(int upstreamSocksPort) {
    std::string exe = executable();
    if (exe.empty()) {
        error_ = "v2ray is not installed";
        return;
    }
    // mkdtemp() writes the chosen name into this array, so it can't be a constant string.
    char pattern[] = "/tmp/varcel-v2ray-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        error_ = "cannot make a temporary folder";
        return;
    }
    dir_ = pattern;
    std::string cert = dir_ + "/cert.pem", key = dir_ + "/key.pem";
    // A self-signed P-256 certificate, valid for one day, for localhost and 127.0.0.1. No
    // authority vouches for it, so the Trojan profiles turn certificate checks off.
    std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=localhost"
                          " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout " + key + " -out " + cert + " >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) {
        error_ = "openssl could not make a certificate";
        return;
    }
    std::stringstream keyLines(fixtures::readFile(key));
    for (std::string line; std::getline(keyLines, line);) {
        // Skips the BEGIN and END lines, which start with '-', and joins the rest into one text
        // for secrets().
        if (!line.empty() && line[0] != '-') privateKey_ += line;
    }

    // The ports must be known before the inbounds are built, since port() reads them from ports_.
    for (size_t i = 0; i < allKinds().size(); ++i) ports_.push_back(peers::freePort());
    const Credentials& c = right();
    // Puts the fields that the kinds share first, then merges in the protocol's own.
    auto inbound = [&](Kind kind, ojson protocolAndSettings) {
        ojson in = {{"tag", nameOf(kind)}, {"listen", "127.0.0.1"}, {"port", port(kind)}};
        in.update(protocolAndSettings);
        return in;
    };
    ojson inbounds = ojson::array({
        inbound(Kind::ssAes128Gcm, {{"protocol", "shadowsocks"}, {"settings", {{"method", "aes-128-gcm"}, {"password", c.ssAes}, {"network", "tcp"}}}}),
        inbound(Kind::ssChacha20, {{"protocol", "shadowsocks"}, {"settings", {{"method", "chacha20-ietf-poly1305"}, {"password", c.ssChacha}, {"network", "tcp"}}}}),
        inbound(Kind::vmessTcp, {{"protocol", "vmess"}, {"settings", {{"clients", ojson::array({{{"id", c.vmessId}, {"alterId", 0}}})}}}}),
        inbound(Kind::vmessWs, {{"protocol", "vmess"},
                                {"settings", {{"clients", ojson::array({{{"id", c.vmessId}, {"alterId", 0}}})}}},
                                {"streamSettings", {{"network", "ws"}, {"wsSettings", {{"path", kWsPath}}}}}}),
        inbound(Kind::vless, {{"protocol", "vless"}, {"settings", {{"clients", ojson::array({{{"id", c.vlessId}}})}, {"decryption", "none"}}}}),
        inbound(Kind::trojanTls, {{"protocol", "trojan"},
                                  {"settings", {{"clients", ojson::array({{{"password", c.trojan}}})}}},
                                  {"streamSettings",
                                   {{"security", "tls"},
                                    {"tlsSettings", {{"certificates", ojson::array({{{"certificateFile", cert}, {"keyFile", key}}})}}}}}}),
    });
    // Connections end 1 s after the destination has closed its side, as the core's child's
    // do (0 would lose the end of an answer now and then).
    ojson config = {{"log", {{"loglevel", "warning"}, {"access", "none"}}},
                    {"policy", {{"levels", {{"0", {{"uplinkOnly", 1}}}}}}},
                    {"inbounds", inbounds},
                    {"outbounds", ojson::array({{{"protocol", "freedom"}}})}};
    if (upstreamSocksPort > 0) {
        // Replaces the direct outbound rather than adding to it, so there is no direct way out
        // left.
        ojson upstream = {{"protocol", "socks"},
                          {"settings", {{"servers", ojson::array({{{"address", "127.0.0.1"}, {"port", upstreamSocksPort}}})}}}};
        config["outbounds"] = ojson::array({upstream});
    }

    int in[2];
    // O_CLOEXEC matters for the write end: if v2ray inherited it, its standard input would never
    // reach its end, even after the parent closed its copy.
    if (pipe2(in, O_CLOEXEC) != 0) {
        error_ = "cannot make a pipe";
        return;
    }
    std::string logPath = dir_ + "/server.log";
    // argv needs writable character pointers, so the arguments live in strings that outlast the
    // fork. "stdin:" makes v2ray read its configuration from standard input.
    std::string configFlag = "-config", stdinName = "stdin:";
    char* argv[] = {exe.data(), configFlag.data(), stdinName.data(), nullptr};
    pid_t parent = getpid();
    pid_ = fork();
    if (pid_ == 0) {
        // The kernel kills the child when its parent dies, so a crashed test leaves no server
        // behind.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The parent may have died between fork() and prctl(), in which case the signal would
        // never come; a changed parent id shows that.
        if (getppid() != parent) _exit(127);
        int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // dup2() gives a descriptor without the close-on-exec flag, so standard input survives
        // execve() while both original pipe ends close.
        dup2(in[0], 0);
        if (log >= 0) {
            dup2(log, 1);
            dup2(log, 2);
        }
        execve(exe.c_str(), argv, environ);
        // Reached only if execve() failed. _exit() leaves without running the exit handlers and
        // buffer flushes copied from the parent.
        _exit(127);
    }
    close(in[0]);
    std::string text = config.dump();
    // A failed fork (pid_ of -1) is caught here too, before anything is written.
    bool written = pid_ > 0 && write(in[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    // v2ray reads to the end of its input, so the pipe has to be closed before the ports are
    // waited for.
    close(in[1]);
    if (!written) {
        error_ = "cannot start v2ray";
        return;
    }
    for (int p : ports_) {
        if (!waitUntilAccepting(p, 5000)) {
            // The log holds the server's own output, which tells why a port never opened.
            error_ = "v2ray did not start: " + fixtures::readFile(logPath);
            return;
        }
    }
}

LocalServer::~LocalServer() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        // Gives the server up to 100 * 20 ms = 2 s to stop by itself. waitpid() returns 0 only
        // while the child still runs.
        for (int i = 0; i < 100 && waitpid(pid_, &status, WNOHANG) == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // If the loop has already collected the child, this call returns -1, not 0, and no signal
        // goes to a process id that may have a new owner.
        if (waitpid(pid_, &status, WNOHANG) == 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
        }
    }
    if (!dir_.empty()) {
        // The error_code form reports a failed removal without throwing, which a destructor must
        // not do.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

int LocalServer::port(Kind kind) const { return ports_.at(static_cast<size_t>(kind)); }

// The address and port are right even for `wrong`; only the secret differs, so such a link reaches
// the server and is then refused.
std::string LocalServer::shareLink(Kind kind, bool wrong) const {
    const Credentials& c = credentials(wrong);
    std::string at = "@127.0.0.1:" + std::to_string(port(kind));
    std::string name = nameOf(kind);
    switch (kind) {
        // Only "method:password" is encoded; the address and the name after '#' stay readable.
        case Kind::ssAes128Gcm: return "ss://" + base64("aes-128-gcm:" + c.ssAes, true) + at + "#" + name;
        case Kind::ssChacha20: return "ss://" + base64("chacha20-ietf-poly1305:" + c.ssChacha, true) + at + "#" + name;
        case Kind::vmessTcp:
        case Kind::vmessWs: {
            // VMess links are one encoded JSON object, with the port and "aid" as strings. The
            // WebSocket kind adds its path.
            ojson j = {{"v", "2"}, {"ps", name}, {"add", "127.0.0.1"}, {"port", std::to_string(port(kind))}, {"id", c.vmessId},
                       {"aid", "0"}, {"scy", "auto"}, {"net", kind == Kind::vmessWs ? "ws" : "tcp"}, {"type", "none"}, {"tls", ""}};
            if (kind == Kind::vmessWs) j["path"] = kWsPath;
            return "vmess://" + base64(j.dump(), false);
        }
        case Kind::vless: return "vless://" + c.vlessId + at + "?encryption=none&type=tcp#" + name;
        case Kind::trojanTls: return "trojan://" + c.trojan + at + "?security=tls&sni=localhost&allowInsecure=1#" + name;
    }
    return {};
}

std::string LocalServer::shareLinks(bool wrong) const {
    std::string out;
    for (Kind k : allKinds()) out += shareLink(k, wrong) + "\n";
    return out;
}

std::string LocalServer::clashYaml(bool wrong) const { return "mixed-port: 7890\nproxies:\n" + clashProxies(wrong); }

// Gives only the list entries, so a caller can place them under a "proxies:" key of its own;
// clashYaml() adds that key and a port line.
std::string LocalServer::clashProxies(bool wrong) const {
    const Credentials& c = credentials(wrong);
    auto head = [&](Kind k, const char* type) {
        return std::string("  - name: ") + nameOf(k) + "\n    type: " + type + "\n    server: 127.0.0.1\n    port: " +
               std::to_string(port(k)) + "\n";
    };
    std::string y = head(Kind::ssAes128Gcm, "ss") + "    cipher: aes-128-gcm\n    password: \"" + c.ssAes + "\"\n";
    y += head(Kind::ssChacha20, "ss") + "    cipher: chacha20-ietf-poly1305\n    password: \"" + c.ssChacha + "\"\n";
    y += head(Kind::vmessTcp, "vmess") + "    uuid: " + c.vmessId + "\n    alterId: 0\n    cipher: auto\n";
    y += head(Kind::vmessWs, "vmess") + "    uuid: " + c.vmessId + "\n    alterId: 0\n    cipher: auto\n    network: ws\n" +
         "    ws-opts:\n      path: " + kWsPath + "\n";
    y += head(Kind::vless, "vless") + "    uuid: " + c.vlessId + "\n    network: tcp\n";
    y += head(Kind::trojanTls, "trojan") + "    password: \"" + c.trojan + "\"\n    sni: localhost\n    skip-cert-verify: true\n";
    return y;
}

// The same endpoint in the core's own outbound form, tagged with nameOf().
ojson LocalServer::coreOutbound(Kind kind, bool wrong) const {
    const Credentials& c = credentials(wrong);
    ojson o = {{"tag", nameOf(kind)}, {"server", "127.0.0.1"}, {"server_port", port(kind)}};
    switch (kind) {
        case Kind::ssAes128Gcm: o.update({{"type", "shadowsocks"}, {"method", "aes-128-gcm"}, {"password", c.ssAes}}); break;
        case Kind::ssChacha20: o.update({{"type", "shadowsocks"}, {"method", "chacha20-ietf-poly1305"}, {"password", c.ssChacha}}); break;
        case Kind::vmessTcp: o.update({{"type", "vmess"}, {"uuid", c.vmessId}, {"security", "auto"}, {"alter_id", 0}}); break;
        case Kind::vmessWs:
            o.update({{"type", "vmess"}, {"uuid", c.vmessId}, {"security", "auto"}, {"alter_id", 0},
                      {"transport", {{"type", "ws"}, {"path", kWsPath}}}});
            break;
        case Kind::vless: o.update({{"type", "vless"}, {"uuid", c.vlessId}}); break;
        case Kind::trojanTls:
            // server_name matches the certificate, but `insecure` is still needed as it is
            // self-signed.
            o.update({{"type", "trojan"}, {"password", c.trojan},
                      {"tls", {{"enabled", true}, {"server_name", "localhost"}, {"insecure", true}}}});
            break;
    }
    return o;
}

ojson LocalServer::coreOutbounds(bool wrong) const {
    ojson list = ojson::array();
    for (Kind k : allKinds()) list.push_back(coreOutbound(k, wrong));
    return list;
}

// Lists the values of both credential sets, used or not.
std::vector<std::string> LocalServer::secrets() const {
    std::vector<std::string> out;
    for (const Credentials* c : {&right(), &wrongOnes()}) {
        for (const auto& s : {c->ssAes, c->ssChacha, c->vmessId, c->vlessId, c->trojan}) out.push_back(s);
    }
    // privateKey_ is empty if the constructor stopped before reading the key; an empty entry would
    // match in any text searched for it.
    if (!privateKey_.empty()) out.push_back(privateKey_.substr(0, 40));
    return out;
}

}  // namespace v2ray_server
