// Shadowsocks, VMess, VLESS and Trojan outbounds carried by the v2ray child, against a
// local v2ray server: traffic, statistics, latency tests, selection, the child's
// lifetime, refusals and what box.log may hold. Tests that need v2ray skip without it.
#include "box_log.h"
#include "core.h"
#include "core_api.h"
#include "support/core_session.h"
#include "support/fixtures.h"
#include "support/peers.h"
#include "support/port_harness.h"
#include "support/v2ray_server.h"
#include "v2ray_config.h"
#include "v2ray_process.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sched.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>

// Requests made here enter the core's mixed port, pass by the selected outbound's relay port into
// the v2ray child, on to a local v2ray server and end at a small HTTP server. The V2rayCore
// fixture builds that chain for a test, and its helpers find the child through /proc, so that the
// tests judge real processes and ports and not just return values. Status messages are queued, so
// a test takes them in the order in which the core sends them. The later tests leave the core out:
// they call the translation alone or start a child directly with a real or a fake executable. The
// core, its log, PATH and GOMAXPROCS belong to the whole process, which is why several tests set a
// value back when they end.
extern char** environ;

namespace {

// The last `lines` lines of a log, to show beside a failure.
std::string tail(const std::string& text, size_t lines) {
    // Steps back newline by newline from the end. The log ends in a newline, which takes the first
    // search, hence `<=`: for "a\nb\nc\n" and one line the searches stop at 5 and then at 3, and
    // the result is "c\n". With fewer lines than asked for, rfind gives npos and the whole text
    // comes back.
    size_t at = text.size();
    for (size_t n = 0; n <= lines && at != std::string::npos && at > 0; ++n) at = text.rfind('\n', at - 1);
    return at == std::string::npos ? text : text.substr(at + 1);
}

using fixtures::ojson;
using session::Clock;
using session::delayOf;
using session::nextJson;
using session::waitFor;
using v2ray_server::Kind;
using v2ray_server::nameOf;

bool haveV2ray() { return !v2ray_server::executable().empty(); }

// "pid (comm) state ppid ...": the command name, state and parent of a process.
struct ProcStat {
    std::string comm;
    char state = '?';
    pid_t ppid = 0;
};

// Fills `out` from the kernel's one-line stat text. False means that the text could not be parsed,
// as for a process that has ended, and `out` is then untouched.
bool readStat(pid_t pid, ProcStat& out) {
    std::string text = fixtures::readFile("/proc/" + std::to_string(pid) + "/stat");
    // The command name may itself hold spaces and parentheses, so it runs from the first "(" to
    // the last ")" and not to the next space.
    size_t open = text.find('('), close = text.rfind(')');
    // The state is two places after the ")" and the parent's number four. In "12 (v2ray) S 7" the
    // ")" is at 9, so the state is read at 11 and the parent from 13.
    if (open == std::string::npos || close == std::string::npos || close + 4 > text.size()) return false;
    out.comm = text.substr(open + 1, close - open - 1);
    out.state = text[close + 2];
    out.ppid = std::atoi(text.c_str() + close + 4);
    return true;
}

// Finds direct children only, by the command name the kernel keeps. Zombies are left out: they
// have ended already and merely wait for their parent to collect them.
std::vector<pid_t> v2rayChildrenOf(pid_t parent) {
    std::vector<pid_t> out;
    DIR* d = opendir("/proc");
    while (dirent* e = d ? readdir(d) : nullptr) {
        // Entries of /proc that are not processes, such as "self" or "meminfo", become 0 here and
        // fail the `pid > 0` test.
        pid_t pid = std::atoi(e->d_name);
        ProcStat st;
        if (pid > 0 && readStat(pid, st) && st.ppid == parent && st.comm == "v2ray" && st.state != 'Z') out.push_back(pid);
    }
    if (d) closedir(d);
    return out;
}

// A zombie counts as gone: it runs no code and holds no ports, even if nobody has waited for it
// yet.
bool gone(pid_t pid) {
    ProcStat st;
    return !readStat(pid, st) || st.state == 'Z';
}

// A GET through the mixed port that gets "200" within `ms`. A server that refuses a wrong
// password may keep the connection open without a word, so no answer counts as a failure.
bool answersOk(int mixedPort, const std::string& url, int ms) {
    int fd = peers::connectLoopback(mixedPort);
    if (fd < 0) return false;
    // A request to an HTTP proxy names the whole URL in its first line, so `url` has to be
    // absolute.
    std::string request = "GET " + url + " HTTP/1.1\r\nHost: x\r\n\r\n";
    // MSG_NOSIGNAL turns a connection closed by the other side into a failed send; without it
    // SIGPIPE would end the whole test program.
    bool ok = send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
    std::string reply;
    auto until = Clock::now() + std::chrono::milliseconds(ms);
    // Twelve bytes are enough, the length of "HTTP/1.1 200". The body is never read to its end, so
    // a true result says nothing about its size.
    while (ok && reply.size() < 12 && Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        char buf[256];
        // Waits in slices of 50 ms so that the deadline is looked at again even when nothing
        // arrives. -2 stands for "nothing yet" and keeps the loop going, while 0 (closed) and -1
        // (error) from recv end it.
        ssize_t n = poll(&p, 1, 50) == 1 ? recv(fd, buf, sizeof buf, 0) : -2;
        if (n == 0 || n == -1) break;
        if (n > 0) reply.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return reply.rfind("HTTP/1.1 200", 0) == 0;
}

// Works on its own copy, so one server entry can be listed many times under different tags.
ojson withTag(ojson outbound, const std::string& tag) {
    outbound["tag"] = tag;
    return outbound;
}

// A core session with its own v2ray server beside it. Tests built on it start the core themselves,
// since the configuration differs from test to test.
class V2rayCore : public session::CoreSession {
protected:
    void SetUp() override {
        session::CoreSession::SetUp();
        // A skip or a failed ASSERT in SetUp keeps the test body from running, so the bodies may
        // use `server` without a null check.
        if (!haveV2ray()) GTEST_SKIP() << "v2ray is not installed";
        server = std::make_unique<v2ray_server::LocalServer>();
        ASSERT_EQ(server->error(), "");
    }

    // Debug level puts the most into box.log, which makes the later search for leaked secrets a
    // stricter one.
    ojson debugOptions() {
        ojson o = fixtures::options(mixedPort, testUrl());
        o["log-level"] = "debug";
        return o;
    }

    // The profile through parse(), then a start with its configuration.
    void startProfile(const std::string& profile, const ojson& options) {
        setUpCore();
        applyOptions(options);
        std::string temp = dir.file("profile.tmp"), config = dir.file("profile.json");
        fixtures::writeFile(temp, profile);
        ASSERT_STREQ(parse(config.c_str(), temp.c_str(), 0), "");
        ASSERT_STREQ(start(config.c_str(), 0), "");
        expectStatuses({"Starting", "Started"});
    }

    // Tests the group and waits until every tag has a delay.
    ojson delaysAfterTest(const std::string& groupTag, const std::vector<std::string>& tags) {
        // The port is open and the client connected before the test is asked for, so that the
        // results cannot go by unseen.
        int64_t groups = harness_open_port();
        EXPECT_STREQ(startCommandClient(5, groups), "");
        EXPECT_STREQ(urlTest(groupTag.c_str()), "");
        return waitFor(groups, [&](const ojson& g) {
            for (const auto& t : tags) {
                // Zero or less means not measured yet. A dead member's 65535 passes, so this
                // returns once the measurements are over, whether or not the members answered.
                if (delayOf(g, groupTag, t) <= 0) return false;
            }
            return true;
        }, 20000);
    }

    // As delaysAfterTest for members that all answer: a member whose measurement ran out of
    // time on a busy machine is measured again, twice at most (a dead one stays 65535).
    ojson answeringDelaysAfterTest(const std::string& groupTag, const std::vector<std::string>& tags) {
        // The caller still has to check the delays: when the retries are used up, the last
        // complete result is returned with any 65535 in it.
        ojson groups = delaysAfterTest(groupTag, tags);
        auto allAnswered = [&](const ojson& g) {
            for (const auto& t : tags) {
                int delay = delayOf(g, groupTag, t);
                if (delay <= 0 || delay >= 65535) return false;
            }
            return true;
        };
        for (int retry = 0; retry < 2 && groups.is_array() && !allAnswered(groups); ++retry) {
            // A new port and client for the retry, so that the predicate sees only messages sent
            // from now on and none left over from the round before.
            int64_t port = harness_open_port();
            EXPECT_STREQ(startCommandClient(5, port), "");
            EXPECT_STREQ(urlTest(groupTag.c_str()), "");
            ojson again = waitFor(port, allAnswered, 20000);
            // A retry that runs out of time gives no array. The earlier result is then kept, so
            // the caller can still report which member failed.
            if (again.is_array()) groups = again;
        }
        return groups;
    }

    // The relay is the local entrance through which the core reaches the child for this outbound.
    // An unknown tag, or a core that is not running, gives an empty relay, and so port 0. The
    // reference may point into the running service: copy what is needed before stopping the core.
    const core::Relay& relayOf(const std::string& tag) {
        // Static, because the function returns a reference and a local object would be gone by the
        // time the caller reads it.
        static const core::Relay none;
        auto service = core::Core::instance().serviceForTests();
        const core::OutboundSpec* outbound = service ? service->router().find(tag) : nullptr;
        return outbound ? outbound->relay : none;
    }

    // The core's v2ray children: those of this process but the test's server.
    std::vector<pid_t> coreChildren() {
        std::vector<pid_t> out;
        for (pid_t pid : v2rayChildrenOf(getpid())) {
            // The test's own server is a child of this process and is named v2ray too; without
            // this line the counts would be one too high.
            if (pid != server->pid()) out.push_back(pid);
        }
        return out;
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(http.port()) + path; }

    // Outlives TearDown, since the members are destroyed after it: the server is still there while
    // the session is taken down.
    std::unique_ptr<v2ray_server::LocalServer> server;
};

// The parameter names the profile form. The same servers must behave alike whether they come from
// share links, a Clash profile or a core configuration.
class ProfileForms : public V2rayCore, public ::testing::WithParamInterface<std::string> {};

TEST_P(ProfileForms, CarryTrafficThroughEveryProtocolAndStopLeavesNothingBehind) {
    std::string form = GetParam();
    std::string profile = form == "links"   ? server->shareLinks()
                        : form == "clash"   ? server->clashYaml()
                                            : fixtures::config(server->coreOutbounds()).dump();
    startProfile(profile, debugOptions());
    // Remembered now, because after the stop the process numbers are the only way to ask whether
    // these very children ended.
    std::vector<pid_t> children = coreChildren();
    ASSERT_EQ(children.size(), 1u);
    // Opened before the first transfer, so that the totals awaited further down cover the whole
    // traffic.
    int64_t stats = harness_open_port();
    ASSERT_STREQ(startCommandClient(1, stats), "");

    std::vector<std::string> tags, secrets = server->secrets();
    std::vector<int> relayPorts;
    for (Kind k : v2ray_server::allKinds()) {
        tags.push_back(nameOf(k));
        const core::Relay& relay = relayOf(nameOf(k));
        ASSERT_NE(relay.port, 0) << nameOf(k);
        // A port that cannot be bound shows that something listens on it: the child has opened its
        // entrance for this outbound.
        EXPECT_FALSE(peers::portIsFree(relay.port));
        relayPorts.push_back(relay.port);
        // The relay's own user and password are secrets as well: with them a local program could
        // send traffic through the child.
        secrets.push_back(relay.user);
        secrets.push_back(relay.password);
        ASSERT_STREQ(selectOutbound("select", nameOf(k)), "");
        // Large enough to need many reads and writes on the way, so a relay that stops after its
        // first buffer shows up as a short body.
        peers::HttpReply plain = peers::viaHttpProxy(mixedPort, "GET", url("/bytes/200000"));
        EXPECT_EQ(plain.status, 200) << nameOf(k) << ": " << plain.error;
        EXPECT_EQ(plain.body.size(), 200000u) << nameOf(k) << ": " << plain.error << "\n" << tail(boxLog(), 60);
        // The same outbound again, now through a CONNECT tunnel, where the core passes bytes on
        // without reading them as HTTP.
        peers::HttpReply tunnel = peers::viaConnect(mixedPort, http.port(), "/bytes/3000");
        EXPECT_EQ(tunnel.status, 200) << nameOf(k) << ": " << tunnel.error;
        EXPECT_EQ(tunnel.body.size(), 3000u) << nameOf(k) << ": " << tunnel.error << "\n" << tail(boxLog(), 60);
    }
    // Two requests for each of six servers. The count is taken at the destination, so an answer
    // made up on the way would not raise it.
    EXPECT_GE(http.requests.load(), 12);
    // Six servers times 200000 + 3000 bytes of bodies, 1218000 in all. It is a lower bound, as
    // headers may be counted too. The totals are awaited because they arrive in messages of their
    // own, later than the transfers.
    ojson counted = waitFor(stats, [](const ojson& s) { return s["downlink-total"].get<int64_t>() >= 6 * 203000; });
    EXPECT_TRUE(counted.is_object()) << "statistics never counted the transfers";
    if (counted.is_object()) EXPECT_GT(counted["uplink-total"].get<int64_t>(), 0);

    ojson groups = answeringDelaysAfterTest("select", tags);
    ASSERT_TRUE(groups.is_array()) << "no delay for every member";
    for (const auto& t : tags) {
        int delay = delayOf(groups, "select", t);
        EXPECT_GE(delay, 1) << t;
        EXPECT_LT(delay, 65535) << t;
    }

    stopAndWait();
    for (pid_t child : children) EXPECT_TRUE(gone(child)) << "v2ray outlived the stop";
    EXPECT_TRUE(coreChildren().empty());
    // The ports were copied earlier; after the stop there is no router left to ask for them.
    for (int port : relayPorts) EXPECT_TRUE(peers::portIsFree(port)) << port;
    EXPECT_TRUE(peers::portIsFree(mixedPort));

    std::string log = boxLog();
    // Without this check the search for secrets would also pass on a log to which the child's
    // output never came.
    EXPECT_NE(log.find("v2ray: "), std::string::npos) << "the child's own lines reach box.log";
    for (const auto& secret : secrets) EXPECT_EQ(log.find(secret), std::string::npos) << "box.log holds a secret";
}

INSTANTIATE_TEST_SUITE_P(V2ray, ProfileForms, ::testing::Values("links", "clash", "config"));

// One working server stands beside six with wrong credentials and one closed port, eight outbounds
// in all. A failing one must neither end the child nor disturb the working one, which shares that
// child.
TEST_F(V2rayCore, WrongCredentialsAndClosedPortsFailWithoutHarmAndSelectionSwitchesTheRoute) {
    ojson outbounds = ojson::array({server->coreOutbound(Kind::ssAes128Gcm)});
    std::vector<std::string> failing;
    for (Kind k : v2ray_server::allKinds()) {
        failing.push_back(std::string("wrong ") + nameOf(k));
        outbounds.push_back(withTag(server->coreOutbound(k, true), failing.back()));
    }
    ojson closed = server->coreOutbound(Kind::vmessTcp);
    // Right credentials, but a port on which nobody listens: this fails at connecting and not at
    // the login.
    closed["server_port"] = peers::freePort();
    failing.push_back("closed");
    outbounds.push_back(withTag(closed, "closed"));
    startWith(fixtures::config(outbounds), debugOptions());
    ASSERT_EQ(coreChildren().size(), 1u) << "one child carries every outbound";

    for (const auto& tag : failing) {
        ASSERT_STREQ(selectOutbound("select", tag.c_str()), "");
        EXPECT_FALSE(answersOk(mixedPort, url("/bytes/1000"), 2000)) << tag;
        // Back to the working server: the route follows the selection both ways.
        ASSERT_STREQ(selectOutbound("select", nameOf(Kind::ssAes128Gcm)), "");
        // Tried after every failure and not once at the end, so the message names the outbound
        // that did the harm.
        EXPECT_TRUE(answersOk(mixedPort, url("/bytes/1000"), 2000)) << "after " << tag;
    }

    std::vector<std::string> all = failing;
    all.push_back(nameOf(Kind::ssAes128Gcm));
    // The plain form without retries, since these members are meant to stay at 65535.
    ojson groups = delaysAfterTest("select", all);
    ASSERT_TRUE(groups.is_array());
    for (const auto& tag : failing) EXPECT_EQ(delayOf(groups, "select", tag), 65535) << tag;
    EXPECT_LT(delayOf(groups, "select", nameOf(Kind::ssAes128Gcm)), 65535);
    // "auto" picks the one that answers.
    EXPECT_EQ((*session::group(groups, "auto"))["selected"], nameOf(Kind::ssAes128Gcm));
    // Failed connections are no reason to stop: the core still runs after all of them.
    EXPECT_EQ(core::Core::instance().state(), core::CoreState::started);

    std::string log = boxLog();
    for (const auto& secret : server->secrets()) EXPECT_EQ(log.find(secret), std::string::npos);
}

// A refused outbound does not keep the core from starting. It stays in the group and can be
// selected, but has no relay, and requests through it are answered with 502.
TEST_F(V2rayCore, OutboundsV2rayCannotCarryAreRefusedNamingTheServerAndField) {
    ojson ss2022 = withTag(server->coreOutbound(Kind::ssAes128Gcm), "ss 2022");
    ss2022["method"] = "2022-blake3-aes-128-gcm";
    ojson vision = withTag(server->coreOutbound(Kind::vless), "vision");
    vision["flow"] = "xtls-rprx-vision";
    // Nothing v2ray can carry: no child at all.
    startWith(fixtures::config(ojson::array({ss2022, vision})), debugOptions());
    EXPECT_TRUE(coreChildren().empty());
    ASSERT_STREQ(selectOutbound("select", "vision"), "");
    EXPECT_EQ(peers::viaHttpProxy(mixedPort, "GET", url("/")).status, 502);
    stopAndWait();
    std::string log = boxLog();
    // This wording speaks of the outbound as such, and the test sends no request through "ss
    // 2022". The next one speaks of a refused connection and belongs to the request sent through
    // "vision".
    EXPECT_NE(log.find(R"(outbound "ss 2022" (shadowsocks) cannot carry traffic: v2ray 4.34 does not carry the method "2022-blake3-aes-128-gcm")"),
              std::string::npos) << log;
    EXPECT_NE(log.find(R"(outbound "vision" (vless): connection refused: v2ray 4.34 does not carry the flow "xtls-rprx-vision")"),
              std::string::npos) << log;

    // Beside one it can carry: one child, for that one only.
    ASSERT_STREQ(start(writeConfig(fixtures::config(ojson::array({ss2022, server->coreOutbound(Kind::trojanTls)}))).c_str(), 0), "");
    expectStatuses({"Starting", "Started"});
    EXPECT_EQ(coreChildren().size(), 1u);
    // Port 0 means that no entrance was set up for it, although a child now runs for the other
    // outbound.
    EXPECT_EQ(relayOf("ss 2022").port, 0);
    ASSERT_STREQ(selectOutbound("select", nameOf(Kind::trojanTls)), "");
    EXPECT_EQ(peers::viaHttpProxy(mixedPort, "GET", url("/bytes/10")).status, 200);
}

TEST_F(V2rayCore, RestartReplacesTheChildAndAChildThatEndsStopsTheCoreWithItsError) {
    startWith(fixtures::config(server->coreOutbounds()), debugOptions());
    std::vector<pid_t> first = coreChildren();
    ASSERT_EQ(first.size(), 1u);
    ASSERT_STREQ(restart(writeConfig(fixtures::config(server->coreOutbounds())).c_str(), 0), "");
    // There is no "Stopped" between the two runs: a restart is reported as one passage.
    expectStatuses({"Stopping", "Starting", "Started"});
    EXPECT_TRUE(gone(first[0]));
    std::vector<pid_t> second = coreChildren();
    ASSERT_EQ(second.size(), 1u);

    // SIGKILL cannot be caught, so the child has no chance to say goodbye and the core has to
    // notice the end by itself.
    kill(second[0], SIGKILL);
    ojson stopped = nextJson(statusPort, 5000);
    ASSERT_TRUE(stopped.is_object());
    EXPECT_EQ(stopped["status"], "Stopped");
    EXPECT_EQ(stopped["alert"], "StartService");
    // Only the start of the message is fixed. What follows may differ, so it is shown on failure
    // and not compared.
    EXPECT_EQ(stopped["message"].get<std::string>().rfind("v2ray was ended by signal 9", 0), 0u) << stopped.dump();
    // The "Stopped" message can arrive while the core is still clearing up. State and port are
    // looked at only after that work is over.
    core::Core::instance().waitIdle();
    EXPECT_EQ(core::Core::instance().state(), core::CoreState::ready);
    EXPECT_TRUE(peers::portIsFree(mixedPort));
    EXPECT_STREQ(selectOutbound("select", nameOf(Kind::vless)), "the core is not running");
}

TEST_F(V2rayCore, AChildThatHangsIsKilledWithinTwoSecondsOfStop) {
    startWith(fixtures::config(server->coreOutbounds()));
    std::vector<pid_t> children = coreChildren();
    ASSERT_EQ(children.size(), 1u);
    // A stopped process does not act on SIGTERM until it is continued, whereas SIGKILL ends it
    // even so. The stop therefore passes only if the core goes on to the stronger signal in time.
    kill(children[0], SIGSTOP);  // deaf to SIGTERM from now on
    auto begun = Clock::now();
    stopAndWait();
    EXPECT_LT(Clock::now() - begun, std::chrono::seconds(2));
    EXPECT_TRUE(gone(children[0]));
}

// The outbounds differ in their tags alone, and the last, "vmess 1999", is the one used: a limit
// on the number of relays would cut that one off first. The stop must stay quick with 2000 of
// them.
TEST_F(V2rayCore, ThousandsOfOutboundsShareOneChild) {
    ojson outbounds = ojson::array();
    for (int i = 0; i < 2000; ++i) outbounds.push_back(withTag(server->coreOutbound(Kind::vmessTcp), "vmess " + std::to_string(i)));
    startWith(fixtures::config(outbounds));
    EXPECT_EQ(coreChildren().size(), 1u);
    ASSERT_STREQ(selectOutbound("select", "vmess 1999"), "");
    EXPECT_EQ(peers::viaHttpProxy(mixedPort, "GET", url("/bytes/10")).status, 200);
    auto begun = Clock::now();
    stopAndWait();
    EXPECT_LT(Clock::now() - begun, std::chrono::seconds(3));
}

TEST_F(V2rayCore, KillingTheClientProcessKillsTheChild) {
    // Orphans come to this process, so that the child can be seen to end.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    std::string config = dir.file("host.json");
    fixtures::writeFile(config, fixtures::config(server->coreOutbounds()).dump());
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // The host must not hold the far ends of its own pipes: with a copy of the writing end it
    // could never see its input end.
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {VARCEL_CORE_HOST_PATH, dir.path(), std::to_string(mixedPort), "4096", "4096", config};
    std::vector<char*> argv;
    // `argv` holds bare pointers into the strings of `args`, so `args` must stay alive and
    // unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t host = -1;
    ASSERT_EQ(posix_spawn(&host, VARCEL_CORE_HOST_PATH, &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    // With this copy closed, the read below ends as soon as a host that failed exits. If it stayed
    // open, the loop would sit out its 15 seconds.
    close(out[1]);
    std::string line;
    char c;
    pollfd p{out[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&p, 1, 15000) == 1 && read(out[0], &c, 1) == 1) line += c;
    ASSERT_EQ(line, "started\n");
    // Asked for while the host lives, because once it is dead the child has another parent and
    // this search would miss it.
    std::vector<pid_t> children = v2rayChildrenOf(host);
    ASSERT_EQ(children.size(), 1u);

    // The host gets no chance to stop its child, so the child has to end without the host's help.
    kill(host, SIGKILL);
    int status = 0;
    waitpid(host, &status, 0);
    bool ended = false;
    for (int i = 0; i < 100 && !ended; ++i) {
        // Either this process collects the orphan, or /proc shows it as ended. Before the orphan
        // is handed over waitpid fails, which just means another round; 100 rounds of 20 ms give
        // it about 2 seconds.
        ended = waitpid(children[0], &status, WNOHANG) == children[0] || gone(children[0]);
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(ended) << "v2ray outlived the client";
    close(in[1]);
    close(out[0]);
}

// Needs no v2ray: the test hides it.
class WithoutV2ray : public session::CoreSession {
protected:
    void SetUp() override {
        session::CoreSession::SetUp();
        const char* path = std::getenv("PATH");
        savedPath = path ? path : "";
        // The session's temporary directory becomes the whole search path, so no v2ray is found
        // even on a machine that has one.
        setenv("PATH", dir.path().c_str(), 1);
    }
    void TearDown() override {
        // The session is taken down first, with v2ray still hidden, and only then does the path
        // come back for the tests that follow.
        session::CoreSession::TearDown();
        setenv("PATH", savedPath.c_str(), 1);
    }
    std::string savedPath;
};

// Two cases: with nothing but v2ray outbounds the start fails, while one usable outbound beside
// them is enough for it to succeed.
TEST_F(WithoutV2ray, StartFailsWhereOnlyItsOutboundsCanBeSelectedAndRefusesThemElsewhere) {
    ojson vmess = {{"tag", "vm"}, {"type", "vmess"}, {"server", "127.0.0.1"}, {"server_port", 9},
                   {"uuid", "b831381d-6324-4d53-ad4f-8cda48b30811"}};
    ojson trojan = {{"tag", "tr"}, {"type", "trojan"}, {"server", "127.0.0.1"}, {"server_port", 9}, {"password", "pw"}};
    setUpCore();
    applyOptions(fixtures::options(mixedPort, testUrl()));
    // start() itself returns "". The failure comes later as a status message, so a caller that
    // looks only at the return value would miss it.
    ASSERT_STREQ(start(writeConfig(fixtures::config(ojson::array({vmess, trojan}))).c_str(), 0), "");
    expectStatuses({"Starting"});
    ojson stopped = nextJson(statusPort, 5000);
    EXPECT_EQ(stopped, ojson({{"status", "Stopped"},
                              {"alert", "CreateService"},
                              {"message", "v2ray is needed for VMess, VLESS, Trojan and Shadowsocks servers"}}));
    EXPECT_NE(boxLog().find(R"(v2ray is not installed (Debian package "v2ray"))"), std::string::npos);

    peers::Socks5Server socks;
    ASSERT_STREQ(start(writeConfig(fixtures::config(ojson::array({vmess, fixtures::socksOutbound("S", socks.port())}))).c_str(), 0), "");
    expectStatuses({"Starting", "Started"});
    ASSERT_STREQ(selectOutbound("select", "vm"), "");
    EXPECT_EQ(peers::viaHttpProxy(mixedPort, "GET", "http://127.0.0.1:" + std::to_string(http.port()) + "/").status, 502);
    ASSERT_STREQ(selectOutbound("select", "S"), "");
    // 502 is the core's refusal, while 404 is an answer from the HTTP server: the request did get
    // through the SOCKS outbound.
    EXPECT_EQ(peers::viaHttpProxy(mixedPort, "GET", "http://127.0.0.1:" + std::to_string(http.port()) + "/").status, 404);
    stopAndWait();
    EXPECT_NE(boxLog().find(R"(outbound "vm" (vmess): connection refused: the development core cannot carry vmess connections)"),
              std::string::npos);
}

// Calls the translation alone, so it runs without v2ray and without a network.
TEST(V2rayTranslation, OutboundsAreTranslatedOrRefusedNamingTheField) {
    ojson base = {{"tag", "x"}, {"server", "example.com"}, {"server_port", 443}};
    // Copies the base and lays the given fields over it, so the cases do not affect one another.
    auto with = [&](ojson fields) {
        ojson o = base;
        o.update(fields);
        return o;
    };
    const std::string uuid = "b831381d-6324-4d53-ad4f-8cda48b30811";
    struct Case {
        ojson outbound;
        std::string refusal;  // "" when carried
    };
    // Accepted cases stand between the refused ones to mark the border: "AES-256-GCM" shows that
    // the case of a method name does not matter, and `utls` passes where `ech` does not.
    std::vector<Case> cases = {
        {with({{"type", "shadowsocks"}, {"method", "AES-256-GCM"}, {"password", "p"}}), ""},
        {with({{"type", "shadowsocks"}, {"method", "2022-blake3-aes-128-gcm"}, {"password", "p"}}), "the method \"2022-blake3-aes-128-gcm\""},
        {with({{"type", "shadowsocks"}, {"method", "aes-256-cfb"}, {"password", "p"}}), "the method \"aes-256-cfb\""},
        {with({{"type", "shadowsocks"}, {"method", "aes-128-gcm"}, {"password", "p"}, {"plugin", "obfs-local"}}), "the field \"plugin\""},
        {with({{"type", "shadowsocks"}, {"method", "aes-128-gcm"}}), "the field \"password\" is missing"},
        {with({{"type", "vmess"}, {"uuid", uuid}, {"security", "aes-128-ctr"}}), "the security \"aes-128-ctr\""},
        {with({{"type", "vmess"}, {"uuid", "not-a-uuid-secret"}}), "a \"uuid\" that is not a UUID"},
        {with({{"type", "vmess"}, {"uuid", uuid}, {"transport", {{"type", "grpc"}, {"service_name", "s"}}}}), "the transport \"grpc\""},
        {with({{"type", "vmess"}, {"uuid", uuid}, {"transport", {{"type", "httpupgrade"}}}}), "the transport \"httpupgrade\""},
        {with({{"type", "vmess"}, {"uuid", uuid}, {"multiplex", {{"enabled", true}}}}), "the field \"multiplex\""},
        {with({{"type", "vless"}, {"uuid", uuid}, {"flow", "xtls-rprx-vision"}}), "the flow \"xtls-rprx-vision\""},
        {with({{"type", "vless"}, {"uuid", uuid}, {"tls", {{"enabled", true}, {"reality", {{"enabled", true}, {"public_key", "k"}}}}}}),
         "Reality"},
        {with({{"type", "trojan"}, {"password", "p"}, {"tls", {{"enabled", true}, {"ech", {{"enabled", true}}}}}}), "the field \"tls.ech\""},
        {with({{"type", "trojan"}, {"password", "p"}, {"tls", {{"enabled", true}, {"utls", {{"enabled", true}, {"fingerprint", "chrome"}}}}}}), ""},
        {with({{"type", "hysteria2"}, {"password", "p"}}), "hysteria2 connections"},
    };
    for (const auto& c : cases) {
        ojson out;
        std::vector<std::string> secrets;
        std::string refusal = core::toV2rayOutbound(c.outbound, out, secrets);
        if (c.refusal.empty()) {
            EXPECT_EQ(refusal, "") << c.outbound.dump();
        } else {
            // Only a part of the text is compared, so the wording around the named field may
            // change without breaking the test.
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << c.outbound.dump() << " -> " << refusal;
            EXPECT_EQ(refusal.find("not-a-uuid-secret"), std::string::npos) << "a refusal repeats a secret";
        }
    }

    ojson out;
    std::vector<std::string> secrets;
    ASSERT_EQ(core::toV2rayOutbound(with({{"type", "vmess"},
                                         {"uuid", uuid},
                                         {"alter_id", 0},
                                         {"transport", {{"type", "ws"}, {"path", "/p"}, {"headers", {{"Host", "h.example"}}}}},
                                         {"tls", {{"enabled", true}, {"server_name", "sni.example"}, {"insecure", true}, {"alpn", {"h2", "http/1.1"}}}}}),
                                    out, secrets),
              "");
    EXPECT_EQ(out["settings"]["vnext"][0]["users"][0]["id"], uuid);
    EXPECT_EQ(out["streamSettings"]["network"], "ws");
    // ordered_json compares objects in the order of their keys, so this fixes the order in which
    // the translation writes them as well as their values.
    EXPECT_EQ(out["streamSettings"]["wsSettings"], ojson({{"path", "/p"}, {"headers", {{"Host", "h.example"}}}}));
    EXPECT_EQ(out["streamSettings"]["tlsSettings"],
              ojson({{"serverName", "sni.example"}, {"allowInsecure", true}, {"alpn", {"h2", "http/1.1"}}}));
    // The user id alone is handed over for masking; path, host and server name may be shown in the
    // log.
    EXPECT_EQ(secrets, std::vector<std::string>{uuid});
}

TEST(V2rayChild, AChildThatCannotBindFailsWithItsErrorAndMasksSecrets) {
    if (!haveV2ray()) GTEST_SKIP() << "v2ray is not installed";
    fixtures::TempDir dir;
    core::boxLog().open(dir.path());
    core::boxLog().setLevel(core::LogLevel::debug);
    // Holds its port for the whole test, and the relay below is given that same port, so v2ray's
    // attempt to bind it has to fail.
    peers::HttpServer taken;
    core::V2rayPlan plan;
    // "freedom" is v2ray's direct outbound. It needs no server, so the occupied port is the only
    // thing that can go wrong.
    plan.handed.push_back({"a", {{"protocol", "freedom"}}});
    core::Relay relay{taken.port(), "relay-user-secret", "relay-password-secret"};
    core::V2rayProcess child;
    core::V2rayProcess::Launch launch;
    launch.executable = v2ray_server::executable();
    launch.config = core::v2rayConfig(plan, {relay}, core::LogLevel::debug).dump();
    launch.secrets = {relay.user, relay.password};
    std::string error = child.start(launch, 10000);
    EXPECT_EQ(error.rfind("v2ray could not start: ", 0), 0u) << error;
    EXPECT_NE(error.find("address already in use"), std::string::npos) << error;
    // A failed start leaves no process number behind, so nobody can later signal a process that is
    // not ours.
    EXPECT_EQ(child.pid(), -1);
    std::string log = fixtures::readFile(dir.file("box.log"));
    EXPECT_EQ(log.find("relay-user-secret"), std::string::npos);
    EXPECT_EQ(log.find("relay-password-secret"), std::string::npos);
    core::boxLog().setLevel(core::LogLevel::warn);
}

}  // namespace

// On one CPU the child gets two Go scheduler slots, unless the user chose a number.
TEST(V2rayChild, OnOneCpuTheChildGetsTwoSchedulerSlots) {
    fixtures::TempDir dir;
    core::boxLog().open(dir.path());
    core::boxLog().setLevel(core::LogLevel::info);
    const std::string script = dir.file("fake-v2ray");
    {
        // The inner block closes the file before it is run: Linux refuses to execute a file that
        // is still open for writing. The script prints a line like v2ray's own with the GOMAXPROCS
        // it was given, or "default" if there was none, then sleeps so that it is still alive when
        // start() looks.
        std::ofstream out(script);
        out << "#!/bin/sh\ncat >/dev/null &\n"
               "echo \"2024/01/02 03:04:05 [Warning] v2ray.com/core: V2Ray slots=${GOMAXPROCS:-default} started\"\n"
               "sleep 5\n";
    }
    ASSERT_EQ(chmod(script.c_str(), 0700), 0);
    cpu_set_t all, one;
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    CPU_ZERO(&one);
    // Takes the first CPU this process may use. CPU 0 need not be among them, for instance in a
    // container, and choosing it blindly would make the call fail.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    const struct {
        const char* chosen;
        const char* expected;
    } cases[] = {{nullptr, "slots=2 started"}, {"3", "slots=3 started"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        if (c.chosen) setenv("GOMAXPROCS", c.chosen, 1);
        else unsetenv("GOMAXPROCS");
        // A child inherits the CPU set of the thread that starts it, so it is narrowed just for
        // the start and widened again before anything is checked.
        ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
        core::V2rayProcess child;
        core::V2rayProcess::Launch launch;
        launch.executable = script;
        launch.config = "{}";
        std::string error = child.start(launch, 10000);
        sched_setaffinity(0, sizeof(all), &all);
        EXPECT_EQ(error, "");
        child.stop();
        // The log holds the lines of both rounds, but "slots=2" and "slots=3" differ, so the first
        // round's line cannot satisfy the second.
        EXPECT_NE(fixtures::readFile(dir.file("box.log")).find(c.expected), std::string::npos);
    }
    unsetenv("GOMAXPROCS");
    core::boxLog().setLevel(core::LogLevel::warn);
}

// v2ray's logger drops lines when its queue is full, its "started" line among them: a child
// that never says it started runs once it listens on its ports. A port some other program
// listens on does not count: that child times out.
TEST(V2rayChild, AChildWhoseStartedLineIsLostRunsOnceItListensOnItsPorts) {
    if (!haveV2ray()) GTEST_SKIP() << "v2ray is not installed";
    fixtures::TempDir dir;
    core::boxLog().open(dir.path());
    core::boxLog().setLevel(core::LogLevel::info);
    core::V2rayPlan plan;
    plan.handed.push_back({"a", {{"protocol", "freedom"}}});
    core::Relay relay{peers::freePort(), "relay-user", "relay-password"};
    ojson silent = core::v2rayConfig(plan, {relay}, core::LogLevel::debug);
    silent["log"]["loglevel"] = "none";  // it never says it started
    const std::string quiet = dir.file("quiet-v2ray");
    {
        // The opposite case: a program that stays alive but never says it started and opens no
        // port at all.
        std::ofstream out(quiet);
        out << "#!/bin/sh\ncat >/dev/null &\nsleep 5\n";
    }
    ASSERT_EQ(chmod(quiet.c_str(), 0700), 0);
    peers::HttpServer someoneElse;
    // The first child opens the port it is asked about and must count as started. The second is
    // given a port held by this test process: it is in use, but not by the child, so the start has
    // to run into its limit.
    const struct {
        std::string executable;
        int port;
        std::string expected;
    } cases[] = {{v2ray_server::executable(), relay.port, ""}, {quiet, someoneElse.port(), "v2ray did not start within 2 s"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        core::V2rayProcess child;
        core::V2rayProcess::Launch launch;
        launch.executable = c.executable;
        launch.config = silent.dump();
        launch.listenPorts = {c.port};
        auto began = std::chrono::steady_clock::now();
        EXPECT_EQ(child.start(launch, 2000), c.expected);
        // The 2 seconds allowed plus some time to end the child. The script sleeps for 5, so
        // waiting for it to finish by itself would break this bound.
        EXPECT_LT(std::chrono::steady_clock::now() - began, std::chrono::seconds(4));
        // A process number exists exactly when the start succeeded; after a timeout the child has
        // been given up and there is none.
        EXPECT_EQ(child.pid() > 0, c.expected.empty());
        if (c.expected.empty()) EXPECT_FALSE(peers::portIsFree(relay.port));
        child.stop();
    }
    core::boxLog().setLevel(core::LogLevel::warn);
}
