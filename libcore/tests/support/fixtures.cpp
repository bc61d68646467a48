/*
 * Supplies the tests with a scratch directory, small file helpers, ready-made core options and
 * configurations, and a count of the process's threads. The JSON builders return fresh values, so
 * a test can change one field and pass the result on without touching another test's data. Files
 * written into the scratch directory go away with the object that owns it.
 */
#include "fixtures.h"

#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

namespace fixtures {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varcel-core-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and the
    // pattern holds the real name only after the call.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The overload with an error code reports a failed removal there instead of throwing, since an
    // exception leaving a destructor would end the test process.
    std::filesystem::remove_all(path_, ec);
}

// Replaces earlier content. The stream closes on return, so the core can open the file straight
// afterwards.
void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// A file that cannot be opened gives an empty string, the same as an empty file, so a log can be
// quoted in a failure message before it exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

ojson options(int mixedPort, const std::string& testUrl) {
    // One block serves both warp entries below; each gets its own copy, so changing one leaves the
    // other alone.
    ojson warp = {{"enable", false},      {"mode", "proxy_over_warp"}, {"wireguard-config", ""}, {"license-key", ""},
                  {"account-id", ""},     {"access-token", ""},        {"clean-ip", "auto"},     {"clean-port", 0},
                  {"noise", "5-10"},      {"noise-delay", "20-200"}};
    return {{"execute-config-as-is", false},
            {"log-level", "info"},
            {"resolve-destination", false},
            {"ipv6-mode", "ipv4_only"},
            {"remote-dns-address", "tcp://1.1.1.1"},
            {"remote-dns-domain-strategy", ""},
            {"direct-dns-address", "1.1.1.1"},
            {"direct-dns-domain-strategy", ""},
            {"mixed-port", mixedPort},
            {"tproxy-port", 2021},
            {"local-dns-port", 6450},
            {"tun-implementation", "mixed"},
            {"mtu", 9000},
            {"strict-route", true},
            {"connection-test-url", testUrl},
            {"url-test-interval", 600},
            {"enable-clash-api", true},
            {"clash-api-port", 6756},
            {"enable-tun", false},
            {"enable-tun-service", false},
            {"set-system-proxy", false},
            {"bypass-lan", false},
            {"allow-connection-from-lan", false},
            {"enable-fake-dns", false},
            {"enable-dns-routing", true},
            {"independent-dns-cache", true},
            {"geoip-path", ""},
            {"geosite-path", ""},
            {"rules", ojson::array()},
            {"mux", {{"enable", false}, {"padding", false}, {"max-streams", 8}, {"protocol", "h2mux"}}},
            {"tls-tricks",
             {{"enable-fragment", false}, {"fragment-size", "1-500"}, {"fragment-sleep", "0-500"},
              {"mixed-sni-case", false}, {"enable-padding", false}, {"padding-size", "1-1500"}}},
            {"warp", warp},
            {"warp2", warp}};
}

ojson config(const ojson& outbounds) {
    // Works on a copy and appends after the caller's outbounds, which keep their order and come
    // first. One outbound gives a list of four, and an empty array gives just the three fixed
    // ones.
    ojson list = outbounds;
    list.push_back({{"tag", "direct"}, {"type", "direct"}});
    list.push_back({{"tag", "block"}, {"type", "block"}});
    list.push_back({{"tag", "dns-out"}, {"type", "dns"}});
    return {{"log", ojson::object()}, {"outbounds", list}};
}

ojson socksOutbound(const std::string& tag, int port, const std::string& user, const std::string& password) {
    ojson o = {{"tag", tag}, {"type", "socks"}, {"server", "127.0.0.1"}, {"server_port", port}, {"version", "5"}};
    // Without a user name the password is ignored and neither field is written.
    if (!user.empty()) {
        o["username"] = user;
        o["password"] = password;
    }
    return o;
}

int threadCount() {
    int n = 0;
    DIR* d = opendir("/proc/self/task");
    while (dirent* e = readdir(d)) {
        // Linux lists one directory per thread here, named by its id. The check skips the two dot
        // entries, so ".", "..", "812" and "813" count as 2.
        if (e->d_name[0] != '.') ++n;
    }
    closedir(d);
    return n;
}

}  // namespace fixtures
