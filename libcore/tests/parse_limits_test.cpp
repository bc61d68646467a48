// What parse does with hostile or huge input: time and memory stay bounded, files that
// are not regular are refused without blocking, and what cannot be a proxy list is refused.
#include "core_api.h"
#include "profile_parse.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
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

}  // namespace
