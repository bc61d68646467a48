// Figures of the development core: parse of a 10,000-link Base64 subscription and of a
// 5,000-proxy Clash profile, HTTP throughput through the mixed port (direct outbound)
// against the same transfer without the proxy, printed as ratios at the end; the groups
// message of 72 nested groups; clients served while 1,100 others stall their handshakes.
#include "base64.h"
#include "core.h"
#include "core_api.h"
#include "profile_parse.h"
#include "router.h"
#include "support/fixtures.h"
#include "support/peers.h"
#include "support/port_harness.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kTransferBytes = 16u * 1024u * 1024u;

std::string subscription(int links) {
    std::string text;
    for (int i = 0; i < links; ++i) {
        switch (i % 4) {
            case 0: text += "trojan://pw" + std::to_string(i) + "@t" + std::to_string(i) + ".example.com:443?sni=x#Trojan%20" + std::to_string(i); break;
            case 1: text += "ss://YWVzLTI1Ni1nY206cGFzc3dvcmQ@s" + std::to_string(i) + ".example.com:8388#SS%20" + std::to_string(i); break;
            case 2: text += "vless://b831381d-6324-4d53-ad4f-8cda48b30811@v" + std::to_string(i) + ".example.com:443?security=reality&pbk=k&sid=1&fp=chrome&type=grpc&serviceName=s#VLESS%20" + std::to_string(i); break;
            default: text += "hy2://pw@h" + std::to_string(i) + ".example.com:8443/?sni=x&obfs=salamander&obfs-password=y#HY2%20" + std::to_string(i); break;
        }
        text += "\n";
    }
    return core::encodeBase64(text);
}

std::string clashProfile(int proxies) {
    std::string text = "port: 7890\nproxies:\n";
    for (int i = 0; i < proxies; ++i) {
        std::string n = std::to_string(i);
        if (i % 2 == 0)
            text += "  - {name: \"SS " + n + "\", type: ss, server: s" + n + ".example.com, port: 8388, cipher: aes-256-gcm, password: pw}\n";
        else
            text += "  - name: VMess " + n + "\n    type: vmess\n    server: v" + n + ".example.com\n    port: 443\n    uuid: b831381d-6324-4d53-ad4f-8cda48b30811\n"
                    "    alterId: 0\n    cipher: auto\n    tls: true\n    network: ws\n    ws-opts:\n      path: /ray\n      headers:\n        Host: cdn.example.com\n";
    }
    return text;
}

void BM_ParseBase64Subscription10k(benchmark::State& state) {
    std::string content = subscription(10000);
    for (auto _ : state) {
        core::ProfileOutcome out = core::convertProfile(content);
        if (!out.ok) state.SkipWithError(out.error.c_str());
        benchmark::DoNotOptimize(core::configText(out.config));
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_ParseBase64Subscription10k)->Unit(benchmark::kMillisecond);

void BM_ParseClashYaml5k(benchmark::State& state) {
    std::string content = clashProfile(5000);
    for (auto _ : state) {
        core::ProfileOutcome out = core::convertProfile(content);
        if (!out.ok) state.SkipWithError(out.error.c_str());
        benchmark::DoNotOptimize(core::configText(out.config));
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_ParseClashYaml5k)->Unit(benchmark::kMillisecond);

// Nine levels of eight urltest groups, each naming all eight groups below it (7.9 KB).
fixtures::ojson layeredGroups() {
    fixtures::ojson outbounds = fixtures::ojson::array();
    auto tag = [](int level, int i) { return "L" + std::to_string(level) + "-" + std::to_string(i); };
    for (int i = 0; i < 8; ++i) outbounds.push_back(fixtures::socksOutbound("P" + std::to_string(i), 1080));
    for (int level = 8; level >= 0; --level) {
        fixtures::ojson below = fixtures::ojson::array();
        for (int i = 0; i < 8; ++i) below.push_back(level == 8 ? "P" + std::to_string(i) : tag(level + 1, i));
        for (int i = 0; i < 8; ++i) outbounds.push_back({{"tag", tag(level, i)}, {"type", "urltest"}, {"outbounds", below}});
    }
    return fixtures::config(outbounds);
}

// Load, then one delay change and the groups message that follows it.
void BM_GroupsMessage72Nested(benchmark::State& state) {
    fixtures::ojson config = layeredGroups();
    core::Router router;
    if (std::string problem = router.load(config); !problem.empty()) state.SkipWithError(problem.c_str());
    int delay = 1;
    for (auto _ : state) {
        router.setDelay("P" + std::to_string(delay % 8), delay % 500 + 1);
        benchmark::DoNotOptimize(router.groupsMessage(false));
        ++delay;
    }
}
BENCHMARK(BM_GroupsMessage72Nested)->Unit(benchmark::kMicrosecond);

// One HTTP server, and one running core with a direct outbound, shared by both transfers.
struct Rig {
    fixtures::TempDir dir;
    peers::HttpServer http;
    int mixedPort = peers::freePort();
    bool ready = false;

    Rig() {
        int64_t status = harness_open_port();
        setupOnce(const_cast<CorePortApi*>(harness_api()));
        if (*setup(dir.path().c_str(), dir.path().c_str(), "/tmp", status, 0) != '\0') return;
        fixtures::ojson options = fixtures::options(mixedPort);
        options["log-level"] = "warn";
        if (*changeConfigOptions(options.dump().c_str()) != '\0') return;
        std::string path = dir.file("config.json");
        fixtures::writeFile(path, fixtures::config(fixtures::ojson::array()).dump());
        start(path.c_str(), 0);
        for (int i = 0; i < 2; ++i) {
            char* text = harness_next(status, 5000);
            ready = text != nullptr && std::string(text).find(i == 0 ? "Starting" : "Started") != std::string::npos;
            std::free(text);
        }
    }
    ~Rig() { core::Core::instance().resetForTests(); }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(http.port()) + "/bytes/" + std::to_string(kTransferBytes); }
};

Rig& rig() {
    static Rig* r = new Rig();
    return *r;
}

void BM_HttpDirect(benchmark::State& state) {
    for (auto _ : state) {
        peers::HttpReply r = peers::direct(rig().http.port(), "/bytes/" + std::to_string(kTransferBytes));
        if (r.body.size() != kTransferBytes) state.SkipWithError("short transfer");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTransferBytes));
}
BENCHMARK(BM_HttpDirect)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HttpThroughMixedPort(benchmark::State& state) {
    if (!rig().ready) {
        state.SkipWithError("the core did not start");
        return;
    }
    for (auto _ : state) {
        peers::HttpReply r = peers::viaHttpProxy(rig().mixedPort, "GET", rig().url());
        if (r.body.size() != kTransferBytes) state.SkipWithError("short transfer");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTransferBytes));
}
BENCHMARK(BM_HttpThroughMixedPort)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1,100 connections that stall their handshake (silent, half an HTTP request or a SOCKS5
// greeting without its request), with a normal CONNECT client after every eleventh.
void BM_ClientsServedDuringHandshakeFlood(benchmark::State& state) {
    if (!rig().ready) {
        state.SkipWithError("the core did not start");
        return;
    }
    const std::string halfHttp = "CONNECT 127.0.0.1:80 HTTP/1.1\r\nHost: 1";
    const std::string halfSocks("\x05\x01\x00", 3);
    for (auto _ : state) {
        std::vector<int> stalled;
        std::vector<double> ms;
        int served = 0;
        for (int i = 0; i < 1100; ++i) {
            int fd = peers::connectLoopback(rig().mixedPort);
            if (fd < 0) continue;
            const std::string& bytes = i % 3 == 0 ? halfHttp : halfSocks;
            if (i % 3 != 2) send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            stalled.push_back(fd);
            if (i % 11 == 10) {
                auto t0 = std::chrono::steady_clock::now();
                served += peers::viaConnect(rig().mixedPort, rig().http.port(), "/bytes/100").status == 200;
                ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
        }
        for (int fd : stalled) close(fd);
        std::sort(ms.begin(), ms.end());
        state.counters["served_of_100"] = served;
        state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
        state.counters["slowest_ms"] = ms.empty() ? 0 : ms.back();
    }
}
BENCHMARK(BM_ClientsServedDuringHandshakeFlood)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Keeps each run's time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            if (r.iterations > 0) seconds[r.run_name.function_name] = r.real_accumulated_time / static_cast<double>(r.iterations);
        }
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.seconds;
    std::printf("\n");
    if (s.count("BM_ParseBase64Subscription10k") && s.count("BM_ParseClashYaml5k")) {
        double perLink = s["BM_ParseBase64Subscription10k"] / 10000, perProxy = s["BM_ParseClashYaml5k"] / 5000;
        std::printf("parse, 10,000-link Base64 subscription: %.1f ms (%.2f us per link)\n", s["BM_ParseBase64Subscription10k"] * 1e3, perLink * 1e6);
        std::printf("parse, 5,000-proxy Clash YAML:          %.1f ms (%.2f us per proxy)\n", s["BM_ParseClashYaml5k"] * 1e3, perProxy * 1e6);
        std::printf("ratio, time per YAML proxy / time per share link: %.2f\n", perProxy / perLink);
    }
    if (s.count("BM_HttpDirect") && s.count("BM_HttpThroughMixedPort")) {
        std::printf("ratio, HTTP throughput through the mixed port / without the proxy (%zu MiB): %.2f\n", kTransferBytes >> 20,
                    s["BM_HttpDirect"] / s["BM_HttpThroughMixedPort"]);
    }
    benchmark::Shutdown();
    return 0;
}
