// What parse does with hostile or huge input: time and memory stay bounded, files that
// are not regular are refused without blocking, and what cannot be a proxy list is refused.
#include "core.h"
#include "core_api.h"
#include "profile_parse.h"
#include "support/fixtures.h"
#include "support/port_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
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
        EXPECT_LT(seconds, 3.0) << c.name;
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

// A set-up core whose start is expected to fail: the status messages it posts.
class StartLimits : public ::testing::Test {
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

TEST_F(StartLimits, RefusesAConfigurationThatIsAFifo) {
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

TEST_F(StartLimits, RefusesConfigurationsTooDeepOrOfTooManyMembers) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {configWith(deepJson(1000000)), "the configuration is nested too deeply"},
        {configWith(manyMembers(300000)), "the configuration has an object of too many members"},
    };
    for (const auto& [content, reason] : cases) {
        std::string path = dir.file("config.json");
        fixtures::writeFile(path, content);
        auto begin = Clock::now();
        EXPECT_EQ(std::string(parse(dir.file("out.json").c_str(), path.c_str(), 0)), reason);
        EXPECT_LT(std::chrono::duration<double>(Clock::now() - begin).count(), 2.0) << reason;
        ojson stopped = stoppedAfterStart(path);
        EXPECT_EQ(stopped["alert"], "CreateService") << stopped;
        EXPECT_EQ(stopped["message"], reason) << stopped;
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
