// Hostile or huge input to parse, start and changeConfigOptions: time and memory stay
// bounded, files that are not regular are refused without blocking, what cannot be a
// proxy list is refused, and neither altered credentials nor profile values get through.
#include "clash_yaml.h"
#include "core.h"
#include "core_api.h"
#include "profile_parse.h"
#include "share_links.h"
#include "support/fixtures.h"
#include "support/port_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using core::ojson;
using fixtures::TempDir;

namespace {

using Clock = std::chrono::steady_clock;

std::string repeated(const std::string& line, size_t count) {
    std::string text;
    text.reserve(line.size() * count);
    for (size_t i = 0; i < count; ++i) text += line;
    return text;
}

// Wall-clock bound of the inputs below: well above what they take on a busy two-core
// machine, well below what the quadratic or unbounded readers took (tens of seconds to hours).
constexpr double kLinearBound = 10.0;

// Runs `call` on a thread of its own; when it has not answered within a few seconds,
// opens the FIFO for writing (which ends a blocked open) so that the test fails instead
// of hanging.
std::string answerWithin(const std::function<std::string()>& call, const std::string& fifo, bool& prompt) {
    auto pending = std::async(std::launch::async, call);
    prompt = pending.wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    if (!prompt) {
        int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) close(fd);
    }
    return pending.get();
}

std::vector<std::string> tagsOf(const core::ProfileOutcome& out) {
    std::vector<std::string> tags;
    for (const auto& o : out.config["outbounds"]) tags.push_back(o["tag"]);
    return tags;
}

TEST(ParseLimits, RenamesManyCopiesOfOneNameInLinearTime) {
    constexpr size_t copies = 20000;
    const std::string proxy = "{name: Same, type: trojan, server: s.example.com, port: 443, password: pw}";
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"one share link", repeated("trojan://pw@s.example.com:443#Same\n", copies)},
        {"YAML aliases to one proxy", "base: &p " + proxy + "\nproxies:\n" + repeated("  - *p\n", copies)},
    };
    for (const auto& c : cases) {
        auto begin = Clock::now();
        core::ProfileOutcome out = core::convertProfile(c.content);
        double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        ASSERT_TRUE(out.ok) << c.name << ": " << out.error;
        EXPECT_LT(seconds, kLinearBound) << c.name;
        std::vector<std::string> tags = tagsOf(out);
        ASSERT_EQ(tags.size(), copies + 3) << c.name;
        EXPECT_EQ(tags[0], "Same");
        EXPECT_EQ(tags[1], "Same §2");
        EXPECT_EQ(tags[copies - 1], "Same §" + std::to_string(copies)) << c.name;
    }
}

TEST(ParseLimits, RenamingSkipsNamesTakenByEarlierOrGivenSuffixes) {
    std::string links;
    for (const char* name : {"A §2", "A", "A", "A §3", "A", "auto", "auto"})
        links += std::string("socks://h.example:1#") + name + "\n";
    core::ProfileOutcome out = core::convertProfile(links);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(tagsOf(out), (std::vector<std::string>{"A §2", "A", "A §3", "A §3 §2", "A §4", "auto §2", "auto §3", "direct",
                                                     "block", "dns-out"}));
}

// The YAML reader keeps only what it may read; what it reads it reads as before.
TEST(ClashReader, ReadsAnchorsAliasesNullsAndRepeatedKeys) {
    const char* yaml = R"(ws: &ws {path: /ray, headers: {Host: cdn.example.com}}
base: &base {name: Base, type: trojan, server: b.example.com, port: 443, password: pw, alpn: [h2, h3]}
? [complex, key]
: ignored
proxies:
  - *base
  - {name: WS, type: vmess, server: v.example.com, port: 443, uuid: u, tls: true, network: ws, ws-opts: *ws}
  - {name: First, name: Second, type: ss, server: s.example.com, port: 1, cipher: c, password: "null", plugin: obfs}
  - {name: Missing, type: ss, server: s.example.com, port: 1, cipher: c, password: ~}
  - &inner {name: Anchored, type: socks5, server: s.example.com, port: 1080}
proxies: [{name: Later, type: socks5, server: l.example.com, port: 1}]
---
proxies: [{name: Next document, type: socks5, server: n.example.com, port: 1}]
)";
    core::ClashOutcome out = core::parseClashProfile(yaml);
    ASSERT_TRUE(out.error.empty()) << out.error;
    ASSERT_TRUE(out.isClash);
    std::vector<std::string> tags;
    for (const auto& o : out.outbounds) tags.push_back(o["tag"]);
    EXPECT_EQ(tags, (std::vector<std::string>{"Base", "WS", "First", "Anchored"}));
    EXPECT_EQ(out.refused, 1u);
    EXPECT_NE(out.firstError.find("proxy 4: the cipher or password is missing"), std::string::npos) << out.firstError;
    EXPECT_EQ(out.outbounds[0]["tls"], ojson::parse(R"({"enabled":true,"alpn":["h2","h3"]})"));
    EXPECT_EQ(out.outbounds[1]["transport"], ojson::parse(R"({"type":"ws","path":"/ray","headers":{"Host":"cdn.example.com"}})"));
    EXPECT_EQ(out.outbounds[1]["tls"], ojson::parse(R"({"enabled":true})")) << "no reality block without reality-opts";
    EXPECT_EQ(out.outbounds[2]["password"], "null");
    EXPECT_FALSE(out.outbounds[2].contains("plugin_opts"));

    const std::vector<std::pair<std::string, std::string>> refused = {
        {"proxies: *nowhere\n", "not readable (line 1)"},
        {"list: &l [1, 2]\nproxies: {a: *l}\n", "\"proxies\" is not a list"},
        {"proxies:\n  - {name: \"\\xff\"}\n  - \xff\n", "not readable"},
    };
    for (const auto& [text, reason] : refused) {
        core::ClashOutcome r = core::parseClashProfile(text);
        EXPECT_NE(r.error.find(reason), std::string::npos) << text << " -> " << r.error;
    }
    EXPECT_FALSE(core::parseClashProfile("- proxies\n- [1]\n").isClash);

    // An anchor given anew inside the node that first bore it: the alias names the later one.
    core::ClashOutcome inner = core::parseClashProfile(
        "x: &v {name: Outer, type: socks5, server: o.example.com, port: 1, in: &v {name: Inner, type: socks5, server: i, port: 2}}\n"
        "proxies: [*v]\n");
    ASSERT_EQ(inner.outbounds.size(), 1u) << inner.error;
    EXPECT_EQ(inner.outbounds[0]["tag"], "Inner");
}

// A credential that is not UTF-8 once percent-decoded would be stored altered.
TEST(ShareLinkTexts, RefusesCredentialsThatAreNotUtf8) {
    const char* refused[] = {
        "socks5://us%FFer:secret@h.example:1080#S",
        "http://user:se%C3%28cret@h.example:8080#H",
        "trojan://se%FFcret@h.example:443#T",
        "ss://aes-256-gcm:se%FFcret@h.example:8388#SS",
        "ss://" "YWVzLTI1Ni1nY206c2Vj_3JldA" "@h.example:8388#SS64",  // "aes-256-gcm:sec\xffret" in URL-safe Base64
        "hy2://se%FFcret@h.example:443#HY2",
        "ssh://root:se%ED%A0%80cret@h.example:22#SSH",
        "vless://b831381d%FF@h.example:443#V",
        "tuic://uuid:se%FFcret@h.example:443#TU",
    };
    for (const char* link : refused) {
        core::LinkOutcome out = core::parseShareLink(link);
        EXPECT_FALSE(out.ok) << link;
        EXPECT_NE(out.error.find("is not UTF-8"), std::string::npos) << link << " -> " << out.error;
        EXPECT_EQ(out.error.find("secret"), std::string::npos) << out.error;
    }
    // The name alone is shown, not stored: it is mended, the link kept.
    core::LinkOutcome named = core::parseShareLink("trojan://s%C3%A9cret@h.example:443#na%FFme");
    ASSERT_TRUE(named.ok) << named.error;
    EXPECT_EQ(named.outbound["password"], "s\xC3\xA9" "cret");
}

// Inputs that cannot be proxy lists, each refused as soon as a bound is passed.
TEST(ParseLimits, RefusesWhatCannotBeAProxyList) {
    std::string bomb = "a0: &a0 {name: A, type: socks5, server: s, port: 1}\n";
    for (int level = 1; level <= 9; ++level) {
        bomb += "a" + std::to_string(level) + ": &a" + std::to_string(level) + " [";
        for (int k = 0; k < 10; ++k) bomb += (k ? ", *a" : "*a") + std::to_string(level - 1);
        bomb += "]\n";
    }
    // One anchor name given anew each time: only the last node of the chain stays named.
    std::string chain = "- &a x\n" + repeated("- &a [*a]\n", 300000);
    std::string longAlpn = "trojan://pw@h.example:443?alpn=" + repeated("a,", 999) + "a#x\n";
    struct Case {
        const char* name;
        std::string content;
        std::string reason;
    } cases[] = {
        {"YAML nested 65 levels", "proxies:\n  - " + std::string(65, '['), "nested deeper than 64 levels"},
        {"YAML alias bomb", bomb + "proxies: *a9\n", "with every alias copied, are larger than 64 MiB"},
        {"YAML alias bomb in a field", bomb + "proxies:\n  - {name: A, type: trojan, server: s, port: 1, password: p, alpn: *a6}\n",
         "larger than 64 MiB"},
        {"an anchored part of 500,001 nodes", "a: &a [" + repeated("1,", 500000) + "1]\nproxies: []\n", "more than 500,000 nodes"},
        {"a chain of 300,000 aliases", "chain:\n" + chain + "proxies: []\n", "no proxies found"},
        {"50,001 YAML items", "proxies:\n" + repeated("- a\n", 50001), "the profile has more than 50,000 proxies"},
        {"50,001 share links", repeated("socks://h.example:1\n", 50001), "the profile has more than 50,000 share links"},
        {"a share link over 64 KiB", "trojan://pw@h.example:443#" + std::string(65 * 1024, 'n'), "no usable share links: the line is longer than 64 KiB"},
        {"a YAML list field of 1,001 items",
         "proxies:\n  - {name: A, type: trojan, server: s, port: 1, password: p, alpn: \"" + repeated("a,", 1000) + "a\"}\n",
         "proxy 1: the list \"alpn\" is too long"},
        {"links of more than 2,000,000 values", repeated(longAlpn, 2001), "the share links of the profile hold more than 2,000,000 values"},
        {"JSON of more than 4,000,000 values", "{\"outbounds\":[" + repeated("0,", 4000000) + "0]}", "the configuration holds too many values"},
    };
    for (const auto& c : cases) {
        auto begin = Clock::now();
        core::ProfileOutcome out = core::convertProfile(c.content);
        double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
        EXPECT_FALSE(out.ok) << c.name;
        EXPECT_NE(out.error.find(c.reason), std::string::npos) << c.name << ": " << out.error;
        EXPECT_LT(seconds, kLinearBound) << c.name;
    }
}

// One 16 MiB input parsed through parse() in a child process of its own, for the
// child's peak resident memory beyond what it held when it began.
class ChildParse {
public:
    explicit ChildParse(const std::function<std::string()>& content) {
        if (pipe(fds_) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds_[0]);
            long before = 0;
            struct rusage self {};
            getrusage(RUSAGE_SELF, &self);
            before = self.ru_maxrss;
            std::string input = dir_.file("profile.txt");
            fixtures::writeFile(input, content());
            std::string answer = parse(dir_.file("profile.json").c_str(), input.c_str(), 0);
            (void)!write(fds_[1], &before, sizeof before);
            (void)!write(fds_[1], answer.data(), std::min<size_t>(answer.size(), 200));
            _exit(0);
        }
        close(fds_[1]);
    }

    // Waits for the child: whether it ended well, its answer and its peak growth.
    bool finish(std::string& answer, double& grownMiB) {
        if (pid_ <= 0) return false;
        long before = 0;
        bool reported = read(fds_[0], &before, sizeof before) == static_cast<ssize_t>(sizeof before);
        char buffer[256];
        for (ssize_t n; (n = read(fds_[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<size_t>(n));
        close(fds_[0]);
        int status = 0;
        struct rusage usage {};
        wait4(pid_, &status, 0, &usage);
        grownMiB = static_cast<double>(usage.ru_maxrss - before) / 1024.0;
        return reported && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    TempDir dir_;
    int fds_[2] = {-1, -1};
    pid_t pid_ = -1;
};

std::string filled(const std::string& head, const std::string& line, const std::string& tail = "") {
    std::string text = head;
    text.reserve(core::kMaxProfileBytes);
    while (text.size() + line.size() + tail.size() <= core::kMaxProfileBytes) text += line;
    return text + tail;
}

TEST(ParseLimits, PeakMemoryFor16MiBInputsStaysBounded) {
    const std::string proxy = "{name: A, type: trojan, server: s.example.com, port: 443, password: pw}";
    struct Case {
        const char* name;
        std::function<std::string()> content;
    } cases[] = {
        {"YAML of one-character items", [] { return filled("proxies:\n", "- a\n"); }},
        {"YAML of aliases to one proxy", [&] { return filled("base: &p " + proxy + "\nproxies:\n", "- *p\n"); }},
        {"YAML list field of one scalar", [&] { return filled("proxies:\n  - {name: A, type: trojan, server: s, port: 1, password: p, alpn: \"", "a,", "a\"}\n"); }},
        {"one share link repeated", [] { return filled("", "trojan://pw@same.example.com:443#Same\n"); }},
        {"short share links", [] { return filled("", "socks://h:1\n"); }},
        {"blank lines around one link", [] { return filled("socks://h:1\n", "\n"); }},
        {"share links of long lists", [] { return filled("", "trojan://pw@h:1?alpn=" + repeated("a,", 32000) + "a#x\n"); }},
        {"YAML anchored list", [] { return filled("a: &a [", "1,", "1]\nproxies: []\n"); }},
        {"JSON of empty objects", [] { return filled("{\"outbounds\":[", "{},", "{}]}"); }},
    };
    // All at once: each child's peak is its own.
    std::vector<std::unique_ptr<ChildParse>> children;
    for (const auto& c : cases) children.push_back(std::make_unique<ChildParse>(c.content));
    for (size_t i = 0; i < children.size(); ++i) {
        std::string answer;
        double grownMiB = 0;
        EXPECT_TRUE(children[i]->finish(answer, grownMiB)) << cases[i].name;
        EXPECT_EQ(answer.find("internal error"), std::string::npos) << cases[i].name << ": " << answer;
        EXPECT_LT(grownMiB, 400.0) << cases[i].name << ": " << answer;
    }
}

TEST(ParseLimits, RefusesFilesThatAreNotRegularWithoutWaiting) {
    TempDir dir;
    std::string fifo = dir.file("profile.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string output = dir.file("profile.json");
    for (const std::string& path : {fifo, dir.path(), std::string("/dev/null")}) {
        bool prompt = false;
        std::string answer = answerWithin([&] { return std::string(parse(output.c_str(), path.c_str(), 0)); }, fifo, prompt);
        EXPECT_TRUE(prompt) << path;
        EXPECT_EQ(answer, "cannot read the profile: not a regular file") << path;
    }
    EXPECT_FALSE(fixtures::exists(output));
}

// A set-up core writing box.log into its own folder.
class SetUpCore : public ::testing::Test {
protected:
    void SetUp() override {
        core::Core::instance().resetForTests();
        harness_reset();
        status = harness_open_port();
        setupOnce(const_cast<CorePortApi*>(harness_api()));
        ASSERT_STREQ(setup(dir.path().c_str(), dir.path().c_str(), "/tmp", status, 0), "");
    }
    void TearDown() override { core::Core::instance().resetForTests(); }

    // Starts with the file and answers the "Stopped" message, which must come within a
    // few seconds; `fifo` is released if it does not.
    ojson stoppedAfterStart(const std::string& path, const std::string& fifo = "/nonexistent") {
        EXPECT_STREQ(start(path.c_str(), 0), "");
        bool prompt = false;
        std::string last = answerWithin(
            [&] {
                std::string text;
                for (int i = 0; i < 2; ++i) {
                    char* next = harness_next(status, 5000);
                    text = next == nullptr ? "<nothing>" : next;
                    std::free(next);
                }
                return text;
            },
            fifo, prompt);
        EXPECT_TRUE(prompt) << path;
        ojson message = ojson::parse(last, nullptr, false);
        EXPECT_EQ(message["status"], "Stopped") << last;
        return message;
    }

    TempDir dir;
    int64_t status = 0;
};

TEST_F(SetUpCore, StartRefusesAConfigurationThatIsAFifo) {
    std::string fifo = dir.file("config.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ojson stopped = stoppedAfterStart(fifo, fifo);
    EXPECT_EQ(stopped["alert"], "EmptyConfiguration") << stopped;
    EXPECT_EQ(stopped["message"], "cannot read the configuration file: not a regular file") << stopped;
}

// Nested JSON that parses without recursion but is destroyed, compared or written out
// recursively; and an object of many members, which the order-keeping reader fills in
// quadratic time.
std::string deepJson(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

std::string manyMembers(size_t members) {
    std::string text = "{";
    for (size_t i = 0; i < members; ++i) text += "\"k" + std::to_string(i) + "\":0,";
    return text + "\"end\":0}";
}

std::string configWith(const std::string& extra) {
    return R"({"outbounds":[{"tag":"d","type":"direct"}],"extra":)" + extra + "}";
}

TEST_F(SetUpCore, RefusesConfigurationsTooDeepOrOfTooManyMembers) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {configWith(deepJson(1000000)), "the configuration is nested too deeply"},
        {configWith(manyMembers(300000)), "the configuration has an object of too many members"},
    };
    for (const auto& [content, reason] : cases) {
        std::string path = dir.file("config.json");
        fixtures::writeFile(path, content);
        auto begin = Clock::now();
        EXPECT_EQ(std::string(parse(dir.file("out.json").c_str(), path.c_str(), 0)), reason);
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - begin).count(), kLinearBound) << reason;
        ojson stopped = stoppedAfterStart(path);
        EXPECT_EQ(stopped["alert"], "CreateService") << stopped;
        EXPECT_EQ(stopped["message"], reason) << stopped;
    }
}

// The answer names what was refused; box.log says only that and how many.
TEST_F(SetUpCore, LogsRefusedProfilesWithoutTheirValues) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"proxies:\n  - {name: P, type: SECRET-TYPE, server: s, port: 1}\n  - {name: Q, type: SECRET-TYPE, server: s, port: 1}\n",
         "profile refused: no usable proxies: all 2 refused"},
        {"trojan://pw@:1\nsecretscheme://x\n", "profile refused: no usable share links: all 2 refused"},
        {R"({"outbounds":[{"tag":"SECRET-TYPE","type":"direct"},{"tag":"SECRET-TYPE","type":"direct"}]})",
         "profile refused: the configuration is not a valid core configuration"},
    };
    std::string input = dir.file("profile.txt");
    for (const auto& [content, logged] : cases) {
        fixtures::writeFile(input, content);
        std::string answer = parse(dir.file("out.json").c_str(), input.c_str(), 0);
        EXPECT_NE(answer, "");
        std::string log = fixtures::readFile(dir.file("box.log"));
        EXPECT_NE(log.find(logged), std::string::npos) << log;
        for (auto& c : log) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(log.find("secret"), std::string::npos) << log;
    }
}

TEST(ParseLimits, TracedOptionSetNestedVeryDeeplyIsRefusedWithoutCrashing) {
    TempDir dir;
    std::string trace = dir.file("trace.jsonl");
    EXPECT_EXIT(
        {
            setenv("VARCEL_CORE_TRACE", trace.c_str(), 1);
            std::string answer = changeConfigOptions(("{\"rules\":" + deepJson(1000000) + "}").c_str());
            std::exit(answer == "invalid options: the option set is nested too deeply" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    ojson line = ojson::parse(fixtures::readFile(trace), nullptr, false);
    EXPECT_EQ(line["call"], "changeConfigOptions");
    EXPECT_EQ(line["args"][0], "<not read: too deep or too large>");
    EXPECT_EQ(line["answer"], "invalid options: the option set is nested too deeply");
}

}  // namespace
