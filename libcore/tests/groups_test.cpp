// Groups of groups: resolved once per change whatever their nesting, and refused when
// they cannot be resolved at all.
#include "core.h"
#include "core_api.h"
#include "support/core_session.h"
#include "support/port_harness.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using fixtures::ojson;
using session::Clock;
using session::nextJson;
using session::waitFor;

class Groups : public session::CoreSession {};

std::string tag(int level, int i) { return "L" + std::to_string(level) + "-" + std::to_string(i); }

// Nine levels of eight urltest groups, each naming all eight groups of the level below;
// the last level names eight socks proxies. Followed naively, every group of the top
// level is reached through 8^8 paths.
ojson layeredGroups(int socksPort) {
    constexpr int kLevels = 9, kWidth = 8;
    ojson outbounds = ojson::array();
    ojson proxies = ojson::array();
    for (int i = 0; i < kWidth; ++i) {
        outbounds.push_back(fixtures::socksOutbound("P" + std::to_string(i), socksPort));
        proxies.push_back("P" + std::to_string(i));
    }
    for (int level = kLevels - 1; level >= 0; --level) {
        ojson below = ojson::array();
        for (int i = 0; i < kWidth; ++i) below.push_back(level == kLevels - 1 ? proxies[i].get<std::string>() : tag(level + 1, i));
        for (int i = 0; i < kWidth; ++i) outbounds.push_back({{"tag", tag(level, i)}, {"type", "urltest"}, {"outbounds", below}});
    }
    return fixtures::config(outbounds);
}

TEST_F(Groups, DeeplyNestedGroupsResolveAtOnceAndCarryTraffic) {
    peers::Socks5Server upstream;
    ojson config = layeredGroups(upstream.port());
    std::string text = config.dump();
    ASSERT_LT(text.size(), 10u * 1024u);
    fixtures::writeFile(dir.file("in.tmp"), text);

    auto parsed = Clock::now();
    EXPECT_STREQ(parse(dir.file("configs.json").c_str(), dir.file("in.tmp").c_str(), 0), "");
    EXPECT_LT(Clock::now() - parsed, std::chrono::seconds(3));

    startWith(config);
    auto begun = Clock::now();
    int64_t groupsPort = harness_open_port(), activePort = harness_open_port();
    ASSERT_STREQ(startCommandClient(5, groupsPort), "");
    ASSERT_STREQ(startCommandClient(13, activePort), "");
    ojson groups = nextJson(groupsPort, 2000);
    ASSERT_TRUE(groups.is_array());
    EXPECT_EQ(groups.size(), 2u + 72u);
    EXPECT_EQ((*session::group(groups, tag(0, 0)))["selected"], tag(1, 0));
    EXPECT_EQ((*session::group(groups, tag(8, 7)))["selected"], "P0");
    EXPECT_TRUE(nextJson(activePort, 2000).is_array());

    // select -> L0-0 -> L1-0 -> ... -> L8-0 -> P0
    ASSERT_STREQ(selectOutbound("select", tag(0, 0).c_str()), "");
    std::string url = "http://127.0.0.1:" + std::to_string(http.port()) + "/bytes/10";
    EXPECT_EQ(peers::viaHttpProxy(mixedPort, "GET", url).status, 200);
    EXPECT_EQ(upstream.connects.load(), 1);

    // A latency test of the top group measures the eight proxies and every level follows.
    ASSERT_STREQ(urlTest(tag(0, 0).c_str()), "");
    ojson tested = waitFor(groupsPort, [](const ojson& g) {
        for (int i = 0; i < 8; ++i) {
            if (session::delayOf(g, tag(8, 0), "P" + std::to_string(i)) <= 0) return false;
        }
        return session::delayOf(g, "select", tag(0, 0)) > 0;
    });
    ASSERT_TRUE(tested.is_array());
    std::string fastest = (*session::group(tested, tag(8, 0)))["selected"];
    EXPECT_EQ(session::delayOf(tested, "select", tag(0, 0)), session::delayOf(tested, tag(8, 0), fastest));

    // An open tunnel through the groups does not hold the stop up.
    int held = peers::connectLoopback(mixedPort);
    std::string connect = "CONNECT 127.0.0.1:" + std::to_string(http.port()) + " HTTP/1.1\r\n\r\n";
    ASSERT_EQ(send(held, connect.data(), connect.size(), 0), static_cast<ssize_t>(connect.size()));
    char reply[64];
    EXPECT_GT(recv(held, reply, sizeof reply, 0), 0);
    harness_close_port(groupsPort);
    EXPECT_STREQ(stopCommandClient(5), "");
    stopAndWait();
    close(held);
    harness_close_port(activePort);
    EXPECT_STREQ(stopCommandClient(13), "");
    EXPECT_LT(Clock::now() - begun, std::chrono::seconds(5));
}

TEST_F(Groups, GroupsThatCannotBeResolvedAreRefusedAtParseAndAtStart) {
    auto selector = [](const std::string& t, ojson members) { return ojson{{"tag", t}, {"type", "selector"}, {"outbounds", members}}; };
    auto urltest = [](const std::string& t, ojson members) { return ojson{{"tag", t}, {"type", "urltest"}, {"outbounds", members}}; };
    ojson withDefault = selector("S", {"direct"});
    withDefault["default"] = "T";
    struct Case {
        const char* name;
        ojson outbounds;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"two groups naming each other", {selector("A", {"B"}), urltest("B", {"direct", "A"})}, "is part of a cycle of groups"},
        {"a cycle below a sound group",
         {selector("Top", {"direct", "X"}), urltest("X", {"Y"}), selector("Y", {"Z", "block"}), urltest("Z", {"X"})},
         "is part of a cycle of groups"},
        {"a missing member", {selector("A", {"direct", "Nowhere"})}, "group \"A\" names an unknown member"},
        {"a default outside the members", {withDefault, selector("T", {"S"})}, "group \"S\" has a default that is not one of its members"},
    };
    setUpCore();
    applyOptions(fixtures::options(mixedPort));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = writeConfig(fixtures::config(c.outbounds), "in.json");
        std::string out = dir.file("out.json");
        std::string answer = parse(out.c_str(), path.c_str(), 0);
        EXPECT_NE(answer.find(c.reason), std::string::npos) << answer;
        EXPECT_FALSE(fixtures::exists(out));

        ASSERT_STREQ(start(path.c_str(), 0), "");
        EXPECT_EQ(nextJson(statusPort)["status"], "Starting");
        ojson stopped = nextJson(statusPort);
        EXPECT_EQ(stopped["status"], "Stopped");
        EXPECT_EQ(stopped["alert"], "CreateService");
        EXPECT_NE(stopped.value("message", "").find(c.reason), std::string::npos) << stopped.dump();
    }
}

// Two SOCKS servers, A and B, and a selector of the profile's own over them.
struct TwoServers {
    peers::Socks5Server a, b;
    ojson config() const {
        return fixtures::config({fixtures::socksOutbound("A", a.port()), fixtures::socksOutbound("B", b.port()),
                                 {{"tag", "Proxy"}, {"type", "selector"}, {"outbounds", {"A", "B"}}}});
    }
};

// The members selected in "select" and "Proxy" by the run that starts with `begin`.
std::pair<std::string, std::string> selectedAfter(int64_t groupsPort, const std::function<void()>& begin) {
    while (session::nextText(groupsPort, 300) != "<nothing>") {
    }
    begin();
    core::Core::instance().waitIdle();
    ojson groups = waitFor(groupsPort, [](const ojson& g) { return g.is_array() && !g.empty(); });
    auto selected = [&](const std::string& tag) {
        const ojson* g = session::group(groups, tag);
        return g ? (*g)["selected"].get<std::string>() : "<no group>";
    };
    return {selected("select"), selected("Proxy")};
}

TEST_F(Groups, SelectionsComeBackWhenTheSameProfileStartsAgain) {
    TwoServers servers;
    setUpCore();
    applyOptions(fixtures::options(mixedPort, testUrl()));
    std::string profile = writeConfig(servers.config(), "profile.json");
    std::string other = writeConfig(servers.config(), "other.json");
    int64_t groupsPort = harness_open_port();
    ASSERT_STREQ(startCommandClient(5, groupsPort), "");
    auto startAndRead = [&](auto how, const std::string& path) {
        return selectedAfter(groupsPort, [&] { EXPECT_STREQ(how(path.c_str(), 0), ""); });
    };
    using Pair = std::pair<std::string, std::string>;
    EXPECT_EQ(startAndRead(start, profile), (Pair{"auto", "A"}));
    ASSERT_STREQ(selectOutbound("select", "Proxy"), "");
    ASSERT_STREQ(selectOutbound("Proxy", "B"), "");

    // A restart (a mode switch) and a stop and start keep them, and the traffic goes to B.
    EXPECT_EQ(startAndRead(restart, profile), (Pair{"Proxy", "B"}));
    EXPECT_EQ(peers::viaHttpProxy(mixedPort, "GET", testUrl()).status, 204);
    EXPECT_EQ(servers.a.connects.load(), 0);
    EXPECT_EQ(servers.b.connects.load(), 1);
    ASSERT_STREQ(stop(), "");
    core::Core::instance().waitIdle();
    EXPECT_EQ(startAndRead(start, profile), (Pair{"Proxy", "B"}));

    // Another profile starts at the defaults; until something is selected there, the first
    // profile's selections stay on record.
    EXPECT_EQ(startAndRead(restart, other), (Pair{"auto", "A"}));
    EXPECT_EQ(startAndRead(restart, profile), (Pair{"Proxy", "B"}));
    EXPECT_EQ(startAndRead(restart, other), (Pair{"auto", "A"}));
    ASSERT_STREQ(selectOutbound("select", "A"), "");
    EXPECT_EQ(startAndRead(restart, profile), (Pair{"auto", "A"}));
    EXPECT_EQ(startAndRead(restart, other), (Pair{"A", "A"}));

    struct stat st {};
    ASSERT_EQ(stat(dir.file("selected.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    harness_close_port(groupsPort);
    EXPECT_STREQ(stopCommandClient(5), "");
}

TEST_F(Groups, AnUnusableSelectionFileLeavesTheDefaultsAndTheStartGoesOn) {
    TwoServers servers;
    setUpCore();
    applyOptions(fixtures::options(mixedPort, testUrl()));
    std::string profile = writeConfig(servers.config(), "profile.json");
    auto record = [&](const std::string& selected) { return R"({"profile":")" + profile + R"(","selected":)" + selected + "}"; };
    std::string file = dir.file("selected.json");
    struct Case {
        const char* name;
        std::function<void()> make;
        std::string select, proxy;  // what the groups start with
        bool warned;
    };
    auto write = [&](std::string text) { return [&file, text] { fixtures::writeFile(file, text); }; };
    const std::vector<Case> cases = {
        {"not JSON", write("{\"profile\":"), "auto", "A", true},
        {"a list", write("[1,2]"), "auto", "A", true},
        {"a profile that is not a text", write(R"({"profile":1,"selected":{"Proxy":"B"}})"), "auto", "A", true},
        {"a selection that is not a text", write(record(R"({"Proxy":"B","select":5})")), "auto", "A", true},
        {"nested too deeply", write(record(std::string(100, '[') + std::string(100, ']'))), "auto", "A", true},
        {"larger than 1 MiB", write(record(R"({"Proxy":"B"})") + std::string(2 << 20, ' ')), "auto", "A", true},
        {"a FIFO", [&] { unlink(file.c_str()); mkfifo(file.c_str(), 0600); }, "auto", "A", true},
        {"a folder", [&] { unlink(file.c_str()); mkdir(file.c_str(), 0700); }, "auto", "A", true},
        {"groups and members the profile no longer has",
         [&] { rmdir(file.c_str()); fixtures::writeFile(file, record(R"({"select":"Gone","auto":"B","Nowhere":"A","Proxy":"B"})")); },
         "auto", "B", false},
        {"another profile's", write(R"({"profile":"/elsewhere.json","selected":{"Proxy":"B"}})"), "auto", "A", false},
    };
    int64_t groupsPort = harness_open_port();
    ASSERT_STREQ(startCommandClient(5, groupsPort), "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::writeFile(dir.file("box.log"), "");
        c.make();
        auto begun = Clock::now();
        auto selected = selectedAfter(groupsPort, [&] { EXPECT_STREQ(restart(profile.c_str(), 0), ""); });
        EXPECT_LT(Clock::now() - begun, std::chrono::seconds(3));
        EXPECT_EQ(core::Core::instance().state(), core::CoreState::started);
        EXPECT_EQ(selected, std::pair(c.select, c.proxy));
        EXPECT_EQ(boxLog().find("selected.json is left aside") != std::string::npos, c.warned) << boxLog();
    }
    // A selection afterwards puts a sound file in place of whatever was there.
    unlink(file.c_str());
    mkfifo(file.c_str(), 0600);
    ASSERT_STREQ(selectOutbound("Proxy", "B"), "");
    EXPECT_EQ(selectedAfter(groupsPort, [&] { EXPECT_STREQ(restart(profile.c_str(), 0), ""); }).second, "B");
    harness_close_port(groupsPort);
    EXPECT_STREQ(stopCommandClient(5), "");
}

}  // namespace
