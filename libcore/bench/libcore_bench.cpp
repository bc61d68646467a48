// Figures of the development core: parse of a 10,000-link Base64 subscription and of a
// 5,000-proxy Clash profile, HTTP throughput through the mixed port (direct outbound)
// against the same transfer without the proxy, printed as ratios at the end; the groups
// message of 72 nested groups; clients served while 1,100 others stall their handshakes.
// Before those, each parse case of a table runs once in a child process of its own
// through the exported parse(), for its time and peak resident memory (a child past
// LIBCORE_BENCH_LIMIT_SECONDS, 60 by default, is stopped and shown as such;
// LIBCORE_BENCH_CASES=<part of a name> runs only those cases, LIBCORE_BENCH_SKIP_CASES none).
// Last, with v2ray installed: 200 MiB through the mixed port over each protocol v2ray
// carries (against a local v2ray server) against the same transfer direct and through
// the v2ray child's own SOCKS inbound, as ratios (LIBCORE_BENCH_SKIP_V2RAY skips it).
#include "base64.h"
#include "core.h"
#include "core_api.h"
#include "profile_parse.h"
#include "router.h"
#include "support/fixtures.h"
#include "support/peers.h"
#include "support/port_harness.h"
#include "support/v2ray_server.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Goes into the /bytes/ path as the size to ask for; a body of any other size counts as a short
// transfer.
constexpr size_t kTransferBytes = 16u * 1024u * 1024u;

// Four link kinds take turns by i % 4, so 10,000 links hold 2,500 of each. The index in host and
// name keeps the lines distinct, unlike the inputs made by repeated().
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

// Even entries are one-line flow mappings, odd ones block mappings with nested ws-opts, so both
// YAML styles are parsed in equal shares.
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
        // A round covers the conversion and, below, the writing of the config as text; the input
        // is built once, outside the timing.
        core::ProfileOutcome out = core::convertProfile(content);
        // SkipWithError marks the run as failed but does not leave the loop body, so the rest of
        // this round still runs.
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
    // P0 to P7 are the leaves that the lowest level of groups names.
    for (int i = 0; i < 8; ++i) outbounds.push_back(fixtures::socksOutbound("P" + std::to_string(i), 1080));
    // Goes from the bottom up, so a group's members are already in the list when it is added.
    // Level 8 names P0 to P7, level 7 names L8-0 to L8-7, and so on up to level 0: 9 x 8 = 72
    // groups.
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
        // The proxy and the value both move on with the counter: 1 sets P1 to 2, 499 sets P3 to
        // 500, 500 sets P4 to 1. The same proxy comes round after 8 steps with another value, so
        // no call repeats the delay last set here.
        router.setDelay("P" + std::to_string(delay % 8), delay % 500 + 1);
        benchmark::DoNotOptimize(router.groupsMessage(false));
        ++delay;
    }
}
BENCHMARK(BM_GroupsMessage72Nested)->Unit(benchmark::kMicrosecond);
// An option set with 5,000 rules, as a user with a long rule list hands it over.
void BM_ChangeConfigOptions(benchmark::State& state) {
    fixtures::ojson options = fixtures::options(2020);
    options["rules"] = fixtures::ojson::array();
    for (int i = 0; i < 5000; ++i)
        options["rules"].push_back({{"domains", "domain:r" + std::to_string(i) + ".example.com"}, {"ip", ""}, {"port", nullptr},
                                    {"protocol", nullptr}, {"network", ""}, {"outbound", "bypass"}});
    // Written out once before the loop, so the timing holds the core's reading of the text and not
    // the making of it.
    std::string text = options.dump();
    for (auto _ : state) {
        // An empty answer means the options were taken; anything else is the problem's text.
        if (*changeConfigOptions(text.c_str()) != '\0') state.SkipWithError("the options were refused");
    }
}
BENCHMARK(BM_ChangeConfigOptions)->Unit(benchmark::kMillisecond);

// The same line over and over until the text reaches `bytes` or `count` lines.
std::string repeated(const std::string& line, size_t count, size_t bytes = SIZE_MAX) {
    // Adds whole lines only and stops before one that would pass `bytes`: a 3-byte line with a
    // limit of 8 gives 6 bytes. A count of SIZE_MAX leaves the byte limit alone in charge.
    std::string text;
    for (size_t i = 0; i < count && text.size() + line.size() <= bytes; ++i) text += line;
    return text;
}

// The core's own limit on a profile; the cases named 16 MiB fill up to it without passing it, so
// they are not turned away for their size.
constexpr size_t kMaxInput = core::kMaxProfileBytes;
const std::string kLink = "trojan://pw@same.example.com:443?sni=x#Same\n";

// The content is a function rather than a text, so that the child builds it and the parent never
// holds these large inputs, which a fork would pass on to the children after it.
struct ParseCase {
    const char* name;
    std::function<std::string()> content;
};

std::vector<ParseCase> parseCases() {
    return {
        {"10,000-link Base64 subscription", [] { return subscription(10000); }},
        {"5,000-proxy Clash YAML", [] { return clashProfile(5000); }},
        {"one link x 10,000", [] { return repeated(kLink, 10000); }},
        {"one link x 30,000", [] { return repeated(kLink, 30000); }},
        {"16 MiB of one link", [] { return repeated(kLink, SIZE_MAX, kMaxInput); }},
        {"16 MiB of short links", [] { return repeated("socks://h:1\n", SIZE_MAX, kMaxInput); }},
        {"16 MiB Clash YAML, distinct proxies", [] {
             // Makes more proxies than needed, cuts the text at the limit, then goes back to the
             // start of the last list item, which the cut may have split. The + 1 keeps the line
             // break before that item, so the text ends with a whole proxy.
             std::string text = clashProfile(120000);
             text.resize(std::min(text.size(), kMaxInput));
             return text.substr(0, text.rfind("\n  - ") + 1);
         }},
        {"16 MiB YAML, one-character items", [] { return "proxies:\n" + repeated("- a\n", SIZE_MAX, kMaxInput - 9); }},
        {"16 MiB YAML, aliases to one proxy", [] {
             // One anchored proxy is named again by each 5-byte line, so the number of proxies is
             // far larger than the written text suggests. The head's length is taken off the limit
             // to keep the total within it.
             std::string head = "base: &p {name: A, type: ss, server: s.example.com, port: 8388, cipher: aes-256-gcm, password: pw}\nproxies:\n";
             return head + repeated("- *p\n", SIZE_MAX, kMaxInput - head.size());
         }},
        {"YAML alias bomb (9 levels of 10)", [] {
             // Each level is a list of ten aliases to the level before: a1 stands for 10 proxies,
             // a2 for 100, and a9 for 10^9, from a text of less than 1 KB. A parser that expands
             // aliases without a bound would not finish.
             std::string text = "a0: &a0 {name: A, type: ss, server: s, port: 1, cipher: c, password: p}\n";
             for (int level = 1; level <= 9; ++level) {
                 std::string prev = "*a" + std::to_string(level - 1);
                 text += "a" + std::to_string(level) + ": &a" + std::to_string(level) + " [";
                 for (int k = 0; k < 10; ++k) text += (k ? ", " : "") + prev;
                 text += "]\n";
             }
             return text + "proxies: *a9\n";
         }},
        {"16 MiB JSON, empty objects", [] {
             std::string head = "{\"outbounds\":[";
             // The 4 bytes held back are the closing "{}]}"; its last object has no comma after
             // it, which keeps the JSON valid.
             return head + repeated("{},", SIZE_MAX, kMaxInput - head.size() - 4) + "{}]}";
         }},
        {"16 MiB JSON, one object of many keys", [] {
             std::string text = "{\"outbounds\":[{\"type\":\"direct\",\"tag\":\"d\"}],\"x\":{";
             // The keys are all different, so none replaces another and the object really grows.
             // Stopping 32 bytes early leaves room for the last pair added and for the closing
             // text.
             for (size_t i = 0; text.size() < kMaxInput - 32; ++i) text += "\"k" + std::to_string(i) + "\":0,";
             return text + "\"end\":0}}";
         }},
    };
}

// Current resident memory of this process in KiB, from Linux's /proc; 0 when the file or the entry
// cannot be read.
long rssKiB() {
    std::ifstream in("/proc/self/status");
    std::string key;
    long value = 0;
    while (in >> key) {
        if (key == "VmRSS:") {
            in >> value;
            return value;
        }
        // Drops the rest of the line, so the next word read is again the name of an entry.
        in.ignore(4096, '\n');
    }
    return 0;
}

// Crosses the pipe as raw bytes, so it must stay free of pointers and of types such as
// std::string, whose memory would exist only in the child. At under 200 bytes it fits the pipe's
// buffer, and the child can write it without waiting for the reader.
struct ChildReport {
    double seconds = 0;
    long baselineKiB = 0;
    char answer[160] = {};
};

// Runs one case in a child: it builds the input, writes it to a file, then times the
// exported parse(). The child's peak resident memory comes from wait4.
void runParseCase(const ParseCase& c, int limitSeconds) {
    // Made before the fork, so parent and child share one directory; the child leaves through
    // _exit, and the destructor runs in the parent alone.
    fixtures::TempDir dir;
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return;
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        // Caps the child's address space at 8 GiB, so that a parse which grows without end fails
        // in the child instead of using up the machine's memory.
        struct rlimit as {8ull << 30, 8ull << 30};
        setrlimit(RLIMIT_AS, &as);
        std::string input = dir.file("profile.txt"), output = dir.file("profile.json");
        {
            // The block frees the built text before the baseline is taken, so parse() does not run
            // beside a second copy of its input.
            std::string content = c.content();
            fixtures::writeFile(input, content);
        }
        ChildReport report;
        report.baselineKiB = rssKiB();
        // Set after the input is built, so slow building does not count against the limit. The
        // signal's default action ends the child before it reports, which the parent sees as a
        // missing report.
        alarm(static_cast<unsigned>(limitSeconds));
        auto begin = std::chrono::steady_clock::now();
        const char* answer = parse(output.c_str(), input.c_str(), 0);
        report.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        // Copied into the fixed array, cut to 159 characters if longer; an empty answer means the
        // profile was accepted.
        std::snprintf(report.answer, sizeof report.answer, "%s", answer);
        (void)!write(pipeFds[1], &report, sizeof report);
        // Leaves without flushing stdio: the child has a copy of whatever the parent had not yet
        // printed, such as the heading, and a normal exit would print it again.
        _exit(0);
    }
    // The parent must give up its write end before reading. Otherwise a child that dies without a
    // report would leave the read waiting for good, as the end of the pipe comes only once no
    // writer is left.
    close(pipeFds[1]);
    ChildReport report;
    bool reported = read(pipeFds[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
    close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    // Collects this child and its own usage; getrusage with RUSAGE_CHILDREN would give the largest
    // of all children so far, hiding the smaller cases.
    wait4(pid, &status, 0, &usage);
    // Linux gives ru_maxrss in KiB, hence one division for MiB.
    double peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (!reported) {
        // Only the alarm's signal counts as the time limit; another signal or an early exit
        // without a report shows as "died".
        const char* why = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM ? "stopped at the time limit" : "died";
        std::printf("%-38s  > %5d s      peak %8.1f MiB  (%s)\n", c.name, limitSeconds, peakMiB, why);
    } else {
        std::printf("%-38s  %9.3f s  peak %8.1f MiB (+%.1f)  %s\n", c.name, report.seconds, peakMiB,
                    peakMiB - static_cast<double>(report.baselineKiB) / 1024.0,
                    report.answer[0] ? report.answer : "accepted");
    }
    // Shows the row at once and empties the buffer before the next fork copies it.
    std::fflush(stdout);
}

void runParseCases() {
    const char* limit = std::getenv("LIBCORE_BENCH_LIMIT_SECONDS");
    // A value that is not a number, zero or negative falls back to 60; this also keeps 0 from
    // alarm(), where it would mean no limit.
    int limitSeconds = limit != nullptr && std::atoi(limit) > 0 ? std::atoi(limit) : 60;
    const char* only = std::getenv("LIBCORE_BENCH_CASES");  // runs the cases whose name contains it
    std::printf("parse, one child process per case (time of parse(); peak resident memory, over the child's start):\n");
    for (const auto& c : parseCases()) {
        if (only == nullptr || std::string(c.name).find(only) != std::string::npos) runParseCase(c, limitSeconds);
    }
    std::printf("\n");
}

// One HTTP server, and one running core with a direct outbound, shared by both transfers.
struct Rig {
    fixtures::TempDir dir;
    peers::HttpServer http;
    int mixedPort = peers::freePort();
    // Stays false when the constructor returns early; the benchmarks that go through the core
    // check it first.
    bool ready = false;

    Rig() {
        int64_t status = harness_open_port();
        setupOnce(const_cast<CorePortApi*>(harness_api()));
        // These calls answer with an empty text on success, so a first character other than NUL is
        // an error.
        if (*setup(dir.path().c_str(), dir.path().c_str(), "/tmp", status, 0) != '\0') return;
        fixtures::ojson options = fixtures::options(mixedPort);
        options["log-level"] = "warn";
        if (*changeConfigOptions(options.dump().c_str()) != '\0') return;
        std::string path = dir.file("config.json");
        fixtures::writeFile(path, fixtures::config(fixtures::ojson::array()).dump());
        start(path.c_str(), 0);
        // Waits up to 5 seconds for each of two status messages. Each pass sets ready anew, so its
        // final value says whether the second message held "Started"; a wait that ends without a
        // message gives false.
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
    // Built on first use and never destroyed, so the server and core serve all benchmarks that
    // follow and no teardown runs at exit.
    static Rig* r = new Rig();
    return *r;
}

void BM_HttpDirect(benchmark::State& state) {
    for (auto _ : state) {
        // Needs the HTTP server alone, so it runs even when the core did not start.
        peers::HttpReply r = peers::direct(rig().http.port(), "/bytes/" + std::to_string(kTransferBytes));
        if (r.body.size() != kTransferBytes) state.SkipWithError("short transfer");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kTransferBytes));
}
// Most of a transfer is waiting on other threads, which this thread's CPU time would miss; wall
// time gives the true rate.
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
    // The length is given because the text ends in a NUL byte, which would otherwise cut it to two
    // bytes. It offers one SOCKS5 method, no authentication.
    const std::string halfSocks("\x05\x01\x00", 3);
    for (auto _ : state) {
        std::vector<int> stalled;
        std::vector<double> ms;
        int served = 0;
        for (int i = 0; i < 1100; ++i) {
            int fd = peers::connectLoopback(rig().mixedPort);
            if (fd < 0) continue;
            const std::string& bytes = i % 3 == 0 ? halfHttp : halfSocks;
            // Of every three connections one sends half an HTTP request, one the SOCKS5 greeting
            // and one (i % 3 == 2) nothing at all.
            if (i % 3 != 2) send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            stalled.push_back(fd);
            // True at 10, 21 and so on to 1,099: 100 clients, each facing more stalled connections
            // than the one before. A failed connection above skips its client too, so fewer than
            // 100 may be tried.
            if (i % 11 == 10) {
                auto t0 = std::chrono::steady_clock::now();
                served += peers::viaConnect(rig().mixedPort, rig().http.port(), "/bytes/100").status == 200;
                ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            }
        }
        // Closed only after the last client, so the stalled connections pile up through the whole
        // round.
        for (int fd : stalled) close(fd);
        std::sort(ms.begin(), ms.end());
        state.counters["served_of_100"] = served;
        // With 100 times this is index 50, the upper of the two middle values.
        state.counters["median_ms"] = ms.empty() ? 0 : ms[ms.size() / 2];
        state.counters["slowest_ms"] = ms.empty() ? 0 : ms.back();
    }
}
// One round is the whole measurement: a second would overwrite the counters.
BENCHMARK(BM_ClientsServedDuringHandshakeFlood)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Keeps each run's time per iteration so the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs) {
            // The key is the bare function name, without suffixes such as /real_time, so main can
            // look it up by the name in the source. With repetitions the last run stays. The value
            // is in seconds.
            if (r.iterations > 0) seconds[r.run_name.function_name] = r.real_accumulated_time / static_cast<double>(r.iterations);
        }
    }
    std::map<std::string, double> seconds;
};

constexpr size_t kV2rayTransferBytes = 200u * 1024u * 1024u;

// Sends the request on fd and reads the answer to its end; answers the body's size.
size_t bodyBytes(int fd, const std::string& request) {
    // A failed connection (-1) or a send cut short answers 0, which timed() turns into a failed
    // transfer. The descriptor stays open: closing it is the caller's part.
    if (fd < 0 || send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) return 0;
    std::string head;
    std::vector<char> buffer(256 * 1024);
    size_t body = 0;
    bool inBody = false;
    while (true) {
        ssize_t n = recv(fd, buffer.data(), buffer.size(), 0);
        // Ends when the peer closes or on an error, so the other side has to close the connection
        // after its answer; a broken transfer shows as too small a size.
        if (n <= 0) break;
        // Past the head, bytes are counted and not kept, so 200 MiB takes no more memory than the
        // buffer.
        if (inBody) {
            body += static_cast<size_t>(n);
            continue;
        }
        head.append(buffer.data(), static_cast<size_t>(n));
        // Searches all of the head gathered so far, because the blank line may be split between
        // two reads.
        if (size_t end = head.find("\r\n\r\n"); end != std::string::npos) {
            // The read that ends the head may carry body bytes too: with 100 bytes gathered and
            // the blank line found at 60, 100 - 60 - 4 = 36 belong to the body.
            body = head.size() - end - 4;
            inBody = true;
        }
    }
    return body;
}

// A SOCKS5 connection with user and password to 127.0.0.1:target, or -1.
int socks5WithPassword(int proxyPort, const std::string& user, const std::string& password, int target) {
    int fd = peers::connectLoopback(proxyPort);
    if (fd < 0) return -1;
    std::string hello("\x05\x01\x02", 3);
    // Lengths go before the user and the password as single bytes, so each may have at most 255
    // characters.
    std::string auth = std::string("\x01") + static_cast<char>(user.size()) + user + static_cast<char>(password.size()) + password;
    std::string connect("\x05\x01\x00\x01\x7f\x00\x00\x01", 8);
    // The port goes high byte first: 8080 is 0x1F90, sent as 1F and then 90.
    connect += static_cast<char>(target >> 8);
    connect += static_cast<char>(target & 0xFF);
    unsigned char reply[10];
    // Each step waits for its full reply before the next is sent, and the first failure ends the
    // chain. A reply with an IPv4 address is 10 bytes; reading exactly that many leaves the stream
    // at the start of the HTTP answer.
    bool ok = send(fd, hello.data(), hello.size(), MSG_NOSIGNAL) == 3 && recv(fd, reply, 2, MSG_WAITALL) == 2 && reply[1] == 2 &&
              send(fd, auth.data(), auth.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(auth.size()) &&
              recv(fd, reply, 2, MSG_WAITALL) == 2 && reply[1] == 0 &&
              send(fd, connect.data(), connect.size(), MSG_NOSIGNAL) == 10 && recv(fd, reply, 10, MSG_WAITALL) == 10 && reply[1] == 0;
    if (!ok) {
        close(fd);
        return -1;
    }
    return fd;
}

// Seconds for one transfer, or -1 when it came short.
double timed(const std::function<size_t()>& transfer) {
    auto t0 = std::chrono::steady_clock::now();
    size_t got = transfer();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // A short transfer gives -1 rather than a time, since its rate would look better than it was.
    return got == kV2rayTransferBytes ? s : -1;
}

void runV2rayThroughput() {
    if (v2ray_server::executable().empty()) {
        std::printf("\nv2ray throughput: skipped, v2ray is not installed\n");
        return;
    }
    v2ray_server::LocalServer server;
    if (!server.error().empty()) {
        std::printf("\nv2ray throughput: skipped, the local v2ray server did not start: %s\n", server.error().c_str());
        return;
    }
    // The core is one per process and may still run with the benchmarks' configuration, as their
    // rig is never destroyed.
    core::Core::instance().resetForTests();
    fixtures::TempDir dir;
    peers::HttpServer http;
    int mixedPort = peers::freePort();
    int64_t status = harness_open_port();
    setupOnce(const_cast<CorePortApi*>(harness_api()));
    setup(dir.path().c_str(), dir.path().c_str(), "/tmp", status, 0);
    fixtures::ojson options = fixtures::options(mixedPort);
    options["log-level"] = "warn";
    changeConfigOptions(options.dump().c_str());
    std::string path = dir.file("config.json");
    fixtures::writeFile(path, fixtures::config(server.coreOutbounds()).dump());
    start(path.c_str(), 0);
    std::string last;
    for (int i = 0; i < 2; ++i) {
        char* text = harness_next(status, 15000);
        // Copied before the text is freed; no message gives an empty string, which the check for
        // "Started" below rejects.
        last = text ? text : "";
        std::free(text);
    }
    if (last.find("Started") == std::string::npos) {
        std::printf("\nv2ray throughput: skipped, the core did not start: %s\n", last.c_str());
        return;
    }
    std::string target = "127.0.0.1:" + std::to_string(http.port());
    std::string pathPart = "/bytes/" + std::to_string(kV2rayTransferBytes);
    // Straight to the server the request names only the path, while a proxy needs the full address
    // in its first line. "Connection: close" makes the server end the connection, which bodyBytes
    // waits for.
    std::string originRequest = "GET " + pathPart + " HTTP/1.1\r\nHost: " + target + "\r\nConnection: close\r\n\r\n";
    std::string proxyRequest = "GET http://" + target + pathPart + " HTTP/1.1\r\nHost: " + target + "\r\n\r\n";
    auto through = [&](int fd, const std::string& request) {
        size_t n = bodyBytes(fd, request);
        if (fd >= 0) close(fd);
        return n;
    };
    // Connecting happens inside the timed call, here and in the transfers below, so handshakes
    // count in each figure. This one direct time is the base for all rows.
    double direct = timed([&] { return through(peers::connectLoopback(http.port()), originRequest); });
    std::printf("\n200 MiB over HTTP, direct: %.0f ms (%.0f MB/s)\n", direct * 1e3, kV2rayTransferBytes / direct / 1e6);
    std::printf("%-28s %12s %12s %16s %18s\n", "protocol", "mixed MB/s", "v2ray MB/s", "mixed / direct", "mixed / v2ray socks");
    auto service = core::Core::instance().serviceForTests();
    for (v2ray_server::Kind kind : v2ray_server::allKinds()) {
        const char* name = v2ray_server::nameOf(kind);
        // Switches the group before the connection is opened, so the transfer below goes out over
        // this protocol.
        selectOutbound("select", name);
        double mixed = timed([&] { return through(peers::connectLoopback(mixedPort), proxyRequest); });
        const core::OutboundSpec* outbound = service ? service->router().find(name) : nullptr;
        // Goes to the v2ray child's own SOCKS inbound with the port and login the router holds for
        // this outbound, leaving out the mixed port. With no such outbound the -1 puts the row
        // among the failed ones.
        double own = outbound == nullptr ? -1 : timed([&] {
            return through(socks5WithPassword(outbound->relay.port, outbound->relay.user, outbound->relay.password, http.port()), originRequest);
        });
        if (mixed <= 0 || own <= 0 || direct <= 0) {
            std::printf("%-28s transfer came short\n", name);
            continue;
        }
        // All transfers have the same size, so rates compare as times turned round: direct 0.2 s
        // against mixed 0.4 s prints 0.50. In the last column, above 1 means the mixed port was
        // faster.
        std::printf("%-28s %12.0f %12.0f %16.2f %18.2f\n", name, kV2rayTransferBytes / mixed / 1e6, kV2rayTransferBytes / own / 1e6,
                    direct / mixed, own / mixed);
    }
    // Lets go of the service first, so this function holds no handle on it while the core is
    // reset.
    service.reset();
    core::Core::instance().resetForTests();
}

}  // namespace

int main(int argc, char** argv) {
    // Takes the library's own flags, such as a filter, out of argc and argv.
    benchmark::Initialize(&argc, argv);
    // Before the benchmarks, so that every child starts from a small process.
    if (std::getenv("LIBCORE_BENCH_SKIP_CASES") == nullptr) runParseCases();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& s = reporter.seconds;
    std::printf("\n");
    // A filter may have left out either benchmark; without this test, s[...] would add a zero
    // entry and the ratio would divide by it.
    if (s.count("BM_ParseBase64Subscription10k") && s.count("BM_ParseClashYaml5k")) {
        // The inputs differ in length, so the ratio is per item: 20 ms for 10,000 links is 2 us,
        // 15 ms for 5,000 proxies is 3 us, ratio 1.50.
        double perLink = s["BM_ParseBase64Subscription10k"] / 10000, perProxy = s["BM_ParseClashYaml5k"] / 5000;
        std::printf("parse, 10,000-link Base64 subscription: %.1f ms (%.2f us per link)\n", s["BM_ParseBase64Subscription10k"] * 1e3, perLink * 1e6);
        std::printf("parse, 5,000-proxy Clash YAML:          %.1f ms (%.2f us per proxy)\n", s["BM_ParseClashYaml5k"] * 1e3, perProxy * 1e6);
        std::printf("ratio, time per YAML proxy / time per share link: %.2f\n", perProxy / perLink);
    }
    if (s.count("BM_HttpDirect") && s.count("BM_HttpThroughMixedPort")) {
        // Both benchmarks move the same number of bytes, so the direct time over the proxied time
        // is the ratio of throughputs; 1.00 would mean the mixed port costs nothing.
        std::printf("ratio, HTTP throughput through the mixed port / without the proxy (%zu MiB): %.2f\n", kTransferBytes >> 20,
                    s["BM_HttpDirect"] / s["BM_HttpThroughMixedPort"]);
    }
    // Comes after the benchmarks because it resets the core that their rig started.
    if (std::getenv("LIBCORE_BENCH_SKIP_V2RAY") == nullptr) runV2rayThroughput();
    benchmark::Shutdown();
    return 0;
}
