// The eleven C functions driven the way the client drives them, with real traffic
// through the mixed port and the messages read from harness ports.
#include "core.h"
#include "core_api.h"
#include "support/core_session.h"
#include "support/fixtures.h"
#include "support/peers.h"
#include "support/port_harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using fixtures::ojson;
using session::Clock;
using session::delayOf;
using session::group;
using session::nextJson;
using session::nextText;
using session::waitFor;

// Each test asks the core for something through the C functions, pushes real traffic through the
// mixed port, and then checks three outputs: the returned text, the messages arriving on harness
// ports and the contents of box.log. The calls that change the core's state only request the work,
// so a test waits for the expected statuses before it relies on the new state. Several tests end
// by comparing the thread count with the baseline taken by the fixture, so anything a test starts
// itself has to be closed before that comparison.
class CoreApi : public session::CoreSession {};

// The calls fail with different texts because they check different conditions: start, stop and
// restart want a finished setup, while selectOutbound and urlTest want a running core.
// changeConfigOptions and parse need neither and must succeed here.
TEST_F(CoreApi, BeforeSetUpOnlyParseAndOptionsWork) {
    const char* first = start("/nowhere.json", 0);
    EXPECT_STREQ(first, "the core is not set up: call setup first");
    EXPECT_STREQ(stop(), "the core is not set up: call setup first");
    EXPECT_STREQ(restart("/nowhere.json", 1), "the core is not set up: call setup first");
    EXPECT_STREQ(selectOutbound("select", "x"), "the core is not running");
    EXPECT_STREQ(urlTest("select"), "the core is not running");
    EXPECT_NE(std::string(startCommandClient(1, harness_open_port())).find("port API is missing"), std::string::npos);
    // The port API is still missing at this point, so this answer shows that the command number is
    // checked before the port API. With the order reversed, the text would be the one command 1
    // got above.
    EXPECT_NE(std::string(startCommandClient(7, harness_open_port())).find("unknown command 7"), std::string::npos);
    EXPECT_STREQ(changeConfigOptions(fixtures::options(mixedPort).dump().c_str()), "");
    std::string temp = dir.file("in.tmp");
    fixtures::writeFile(temp, "trojan://pw@a.example:443#A\n");
    EXPECT_STREQ(parse(dir.file("out.json").c_str(), temp.c_str(), 0), "");
    // An answer stays readable until the next call of the same function.
    EXPECT_STREQ(first, "the core is not set up: call setup first");
    // The failed calls above must not have posted a status either; a short wait of 100 ms is
    // enough to notice one.
    EXPECT_EQ(nextText(statusPort, 100), "<nothing>");
    EXPECT_EQ(fixtures::threadCount(), baselineThreads);  // no work without a request
}

// The steps go from no port API, through unusable ones, to a good one, and setup is retried after
// each. setupOnce itself gives no answer, so a bad table shows up in the text of the setup that
// follows it.
TEST_F(CoreApi, SetupNeedsAUsablePortApiAndAnAbsoluteWorkingDirectory) {
    EXPECT_NE(std::string(setup(dir.path().c_str(), dir.path().c_str(), "/tmp", statusPort, 0)).find("port API is missing"), std::string::npos);
    setupOnce(nullptr);
    EXPECT_NE(std::string(setup(dir.path().c_str(), dir.path().c_str(), "/tmp", statusPort, 0)).find("port API is missing"), std::string::npos);
    // The changed field sits in a copy, because the harness table is shared and is handed over
    // unchanged further down. Version and size are spoiled in separate copies, so each check has
    // to refuse on its own.
    CorePortApi future = *harness_api();
    future.version = 2;
    setupOnce(&future);
    EXPECT_NE(std::string(setup(dir.path().c_str(), dir.path().c_str(), "/tmp", statusPort, 0)).find("incompatible"), std::string::npos);
    CorePortApi truncated = *harness_api();
    truncated.size = 8;
    setupOnce(&truncated);
    EXPECT_NE(std::string(setup(dir.path().c_str(), dir.path().c_str(), "/tmp", statusPort, 0)).find("incompatible"), std::string::npos);
    setupOnce(const_cast<CorePortApi*>(harness_api()));
    EXPECT_NE(std::string(setup("rel", "relative/dir", "/tmp", statusPort, 0)).find("absolute"), std::string::npos);
    // The first argument is an existing absolute directory here, so the refusal can come only from
    // the second one, the working directory.
    EXPECT_NE(std::string(setup("/", dir.file("missing").c_str(), "/tmp", statusPort, 0)).find("does not exist"), std::string::npos);
    EXPECT_STREQ(setup(dir.path().c_str(), dir.path().c_str(), "/tmp", statusPort, 0), "");
    // setupOnce before every setup keeps the latest API; a second setup moves the status port.
    int64_t second = harness_open_port();
    setupOnce(const_cast<CorePortApi*>(harness_api()));
    EXPECT_STREQ(setup(dir.path().c_str(), dir.path().c_str(), "/tmp", second, 0), "");
    EXPECT_STREQ(stop(), "");
    EXPECT_EQ(nextText(second), R"({"status":"Stopped"})");
}

// The configuration has no outbounds of its own, so the traffic goes straight to the local server.
// Four ways in are covered: a proxied GET, a proxied POST, a CONNECT tunnel and SOCKS5 with a host
// name, each checked by the number of bytes that arrive.
TEST_F(CoreApi, CarriesHttpAndSocksTrafficDirectlyAndStopsCleanly) {
    ojson config = fixtures::config(ojson::array());
    startWith(config);
    EXPECT_FALSE(peers::portIsFree(mixedPort));

    std::string url = "http://127.0.0.1:" + std::to_string(http.port());
    peers::HttpReply plain = peers::viaHttpProxy(mixedPort, "GET", url + "/bytes/100000");
    EXPECT_EQ(plain.status, 200) << plain.error;
    EXPECT_EQ(plain.body.size(), 100000u);
    peers::HttpReply upload = peers::viaHttpProxy(mixedPort, "POST", url + "/upload", std::string(70000, 'u'));
    // The test server answers an upload with the number of bytes it received, so the body proves
    // that all 70000 bytes went through.
    EXPECT_EQ(upload.body, "70000");
    peers::HttpReply tunnel = peers::viaConnect(mixedPort, http.port(), "/bytes/5000");
    EXPECT_EQ(tunnel.status, 200) << tunnel.error;
    EXPECT_EQ(tunnel.body.size(), 5000u);
    peers::HttpReply socks = peers::viaSocks5(mixedPort, "localhost", http.port(), "/bytes/3000");
    EXPECT_EQ(socks.status, 200) << socks.error;
    EXPECT_EQ(socks.body.size(), 3000u);
    // Nothing listens on a port just reported free, so the connection fails. An HTTP client learns
    // this as status 502, a SOCKS5 client as reply code 5, which the protocol defines as
    // connection refused.
    EXPECT_EQ(peers::viaConnect(mixedPort, peers::freePort(), "/").status, 502);
    EXPECT_EQ(peers::socks5ConnectReply(mixedPort, "127.0.0.1", peers::freePort()), 5);

    // A connection still open when the core stops is ended, and nothing is left behind.
    int idle = peers::connectLoopback(mixedPort);
    // The idle connection has sent no request, so the core is still waiting for its first bytes.
    // The limit of three seconds shows that stopping does not wait for such a client to speak or
    // leave.
    auto begun = Clock::now();
    stopAndWait();
    EXPECT_LT(Clock::now() - begun, std::chrono::seconds(3));
    char byte;
    // Zero means the core closed the connection in order and -1 that it was reset; either counts
    // as ended. A positive count would mean that the core sent data to a client that had asked for
    // nothing.
    EXPECT_LE(recv(idle, &byte, 1, 0), 0);
    close(idle);
    EXPECT_TRUE(peers::portIsFree(mixedPort));
    EXPECT_EQ(fixtures::threadCount(), baselineThreads);
}

// The client may call from a thread that must not block, so each call has 50 ms to answer and
// leaves the longer work to the background. An empty answer therefore means that the request was
// accepted, not that it is finished.
TEST_F(CoreApi, EveryCallReturnsPromptly) {
    peers::Socks5Server upstream;
    ojson config = fixtures::config(ojson::array({fixtures::socksOutbound("A", upstream.port())}));
    setUpCore();
    applyOptions(fixtures::options(mixedPort, testUrl()));
    std::string path = writeConfig(config);
    int64_t statsPort = harness_open_port();
    auto timed = [](auto call) {
        auto t0 = Clock::now();
        std::string answer = call();
        EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(50));
        return answer;
    };
    EXPECT_EQ(timed([&] { return std::string(start(path.c_str(), 0)); }), "");
    // The calls below need a running core: without this wait selectOutbound and urlTest could
    // still answer that it is not running.
    expectStatuses({"Starting", "Started"});
    EXPECT_EQ(timed([&] { return std::string(startCommandClient(1, statsPort)); }), "");
    EXPECT_EQ(timed([&] { return std::string(urlTest("select")); }), "");
    EXPECT_EQ(timed([&] { return std::string(selectOutbound("select", "A")); }), "");
    EXPECT_EQ(timed([&] { return std::string(restart(path.c_str(), 1)); }), "");
    // This stop arrives while the restart requested just before may still be in progress, and it
    // must answer as quickly as the others.
    EXPECT_EQ(timed([&] { return std::string(stop()); }), "");
    harness_close_port(statsPort);
    EXPECT_EQ(timed([&] { return std::string(stopCommandClient(1)); }), "");
    // The restart and the stop were only requested above, so the test waits for them here before
    // its local upstream server and the fixture go away.
    core::Core::instance().waitIdle();
}

// A start that fails later than its call is reported through the status port: the call still
// answers "", then Starting is posted, then Stopped with an alert and a message. The alert names
// the stage that failed and the message gives the detail.
TEST_F(CoreApi, ReportsStatusesForStopRestartAndFailedStarts) {
    startWith(fixtures::config(ojson::array()));
    // start while running restarts; so does restart.
    ASSERT_STREQ(start(dir.file("configs.json").c_str(), 0), "");
    expectStatuses({"Stopping", "Starting", "Started"});
    ASSERT_STREQ(restart(dir.file("configs.json").c_str(), 0), "");
    expectStatuses({"Stopping", "Starting", "Started"});
    stopAndWait();
    // stop when stopped posts a plain stop.
    ASSERT_STREQ(stop(), "");
    // The whole text is compared, so a stop without a failure must carry neither an alert nor a
    // message.
    EXPECT_EQ(nextText(statusPort), R"({"status":"Stopped"})");

    std::string invalid = dir.file("invalid.json");
    fixtures::writeFile(invalid, "{\"outbounds\": 3}");
    std::string empty = dir.file("empty.json");
    fixtures::writeFile(empty, "  \n");
    std::string good = writeConfig(fixtures::config(ojson::array()));
    struct Case {
        std::string path;
        ojson options;
        std::string alert;
        std::string message;
    };
    ojson geo = fixtures::options(mixedPort);
    geo["geoip-path"] = "geo-assets/geoip.db";
    peers::HttpServer occupant;  // already holds the port the next case wants
    // The cases follow the stages of a start. A file that is missing or holds only white space
    // gives EmptyConfiguration; content or options that cannot be used, such as "outbounds": 3 in
    // otherwise valid JSON, give CreateService; a port already taken gives StartService.
    std::vector<Case> cases = {
        {dir.file("missing.json"), fixtures::options(mixedPort), "EmptyConfiguration", "No such file"},
        {empty, fixtures::options(mixedPort), "EmptyConfiguration", "empty"},
        {invalid, fixtures::options(mixedPort), "CreateService", "outbounds"},
        {good, geo, "CreateService", "geoip database not found: geo-assets/geoip.db"},
        {good, fixtures::options(occupant.port()), "StartService", "cannot listen on 127.0.0.1:" + std::to_string(occupant.port())},
    };
    for (const auto& c : cases) {
        // Options are applied before each start because they belong to the core and not to the
        // call; the options of the previous case would otherwise still hold.
        applyOptions(c.options);
        ASSERT_STREQ(start(c.path.c_str(), 0), "");
        EXPECT_EQ(nextJson(statusPort)["status"], "Starting");
        ojson stopped = nextJson(statusPort);
        EXPECT_EQ(stopped["status"], "Stopped");
        EXPECT_EQ(stopped["alert"], c.alert) << stopped.dump();
        ASSERT_TRUE(stopped.contains("message"));
        EXPECT_NE(stopped["message"].get<std::string>().find(c.message), std::string::npos) << stopped.dump();
    }
    // With the geo databases in place the same options start.
    std::filesystem::create_directories(dir.file("geo-assets"));
    // The options name the database by a relative path, which is looked up under the test's
    // directory. The two bytes "db" are enough to start, so the core checks that the file is there
    // and not what it holds.
    fixtures::writeFile(dir.file("geo-assets/geoip.db"), "db");
    applyOptions(geo);
    ASSERT_STREQ(start(good.c_str(), 0), "");
    expectStatuses({"Starting", "Started"});
}

// One core serves three upstreams in turn, and selectOutbound moves new connections to the next
// one without a restart. The counters of the upstream servers prove which of them carried the
// request and whether the credentials arrived.
TEST_F(CoreApi, ForwardsThroughSocksAndHttpUpstreamsWithCredentials) {
    peers::Socks5Server socks("alice", "s3cret-pass");
    // This server expects a different password from the one its outbound is configured with below,
    // so its login has to fail.
    peers::Socks5Server wrongSocks("alice", "other");
    peers::ConnectProxy httpProxy("Basic Ym9iOmh1bnRlcjI=");  // bob:hunter2
    ojson outbounds = ojson::array({fixtures::socksOutbound("S", socks.port(), "alice", "s3cret-pass"),
                                    fixtures::socksOutbound("Wrong", wrongSocks.port(), "alice", "s3cret-pass"),
                                    {{"tag", "H"}, {"type", "http"}, {"server", "127.0.0.1"}, {"server_port", httpProxy.port()},
                                     {"username", "bob"}, {"password", "hunter2"}}});
    startWith(fixtures::config(outbounds));
    std::string url = "http://127.0.0.1:" + std::to_string(http.port()) + "/bytes/20000";

    ASSERT_STREQ(selectOutbound("select", "S"), "");
    EXPECT_EQ(peers::viaHttpProxy(mixedPort, "GET", url).body.size(), 20000u);
    EXPECT_EQ(socks.authenticated.load(), 1);
    ASSERT_STREQ(selectOutbound("select", "H"), "");
    EXPECT_EQ(peers::viaSocks5(mixedPort, "localhost", http.port(), "/bytes/1000").body.size(), 1000u);
    EXPECT_EQ(httpProxy.connects.load(), 1);
    ASSERT_STREQ(selectOutbound("select", "Wrong"), "");
    EXPECT_EQ(peers::viaHttpProxy(mixedPort, "GET", url).status, 502);
    // The server got as far as the login but was never asked to connect, so the 502 comes from the
    // refused credentials and not from an unreachable target.
    EXPECT_EQ(wrongSocks.connects.load(), 0);
    stopAndWait();
    std::string log = boxLog();
    // Only a part of the password is searched for, so a password logged in shortened form would be
    // found as well.
    EXPECT_EQ(log.find("s3cret"), std::string::npos);
    EXPECT_EQ(log.find("hunter2"), std::string::npos);
}

// Two refusals must look different to the client. An outbound that the core cannot carry is a
// failure, status 502; a block outbound is a decision, status 403 over HTTP and reply code 2, not
// allowed by the rules, over SOCKS5.
TEST_F(CoreApi, BlocksAndRefusesProtocolsItCannotCarry) {
    ojson outbounds = ojson::array({{{"tag", "V"}, {"type", "hysteria2"}, {"server", "127.0.0.1"}, {"server_port", http.port()},
                                     {"password", "p"}},
                                    {{"tag", "Deny"}, {"type", "block"}},
                                    {{"tag", "Gate"}, {"type", "selector"}, {"outbounds", {"Deny", "V"}}}});
    startWith(fixtures::config(outbounds));
    std::string url = "http://127.0.0.1:" + std::to_string(http.port()) + "/bytes/10";
    ASSERT_STREQ(selectOutbound("select", "V"), "");
    EXPECT_EQ(peers::viaHttpProxy(mixedPort, "GET", url).status, 502);
    // The outbound points at the port of a live HTTP server, so a core that simply connected would
    // reach something. The count of zero shows that no request was passed on in clear.
    EXPECT_EQ(http.requests.load(), 0);
    ASSERT_STREQ(selectOutbound("select", "Gate"), "");
    // Gate names no default, so its first member, Deny, is in use, and the block works through two
    // levels of groups.
    EXPECT_EQ(peers::viaHttpProxy(mixedPort, "GET", url).status, 403);
    EXPECT_EQ(peers::socks5ConnectReply(mixedPort, "localhost", http.port()), 2);
    stopAndWait();
    EXPECT_NE(boxLog().find("outbound \"V\" (hysteria2): connection refused: the development core cannot carry hysteria2 connections"),
              std::string::npos)
        << boxLog();
}

// Totals are compared with known transfers: 1048576 bytes down and 300000 bytes up. Request and
// reply heads cross the inbound too, so each total must lie above the size of the body, but by
// less than 4096 bytes.
TEST_F(CoreApi, StatisticsCountTheBytesThatCrossedTheInbound) {
    startWith(fixtures::config(ojson::array()));
    int64_t stats = harness_open_port();
    ASSERT_STREQ(startCommandClient(1, stats), "");
    ojson first = nextJson(stats, 500);  // at once
    ASSERT_TRUE(first.is_object());
    for (const char* key : {"connections-in", "connections-out", "uplink", "downlink", "uplink-total", "downlink-total"})
        EXPECT_TRUE(first[key].is_number_integer()) << key;
    // No traffic has passed yet, so the total starts from zero and the bounds below can be
    // absolute numbers.
    EXPECT_EQ(first["downlink-total"], 0);

    std::string base = "http://127.0.0.1:" + std::to_string(http.port());
    ASSERT_EQ(peers::viaHttpProxy(mixedPort, "GET", base + "/bytes/1048576").body.size(), 1048576u);
    ASSERT_EQ(peers::viaHttpProxy(mixedPort, "POST", base + "/upload", std::string(300000, 'u')).body, "300000");
    // Messages come repeatedly and one may catch a transfer halfway, so the test reads on until
    // both totals have passed the body sizes. The comparison is strict because the heads add to
    // the bodies.
    ojson counted = waitFor(stats, [](const ojson& j) { return j["downlink-total"] > 1048576 && j["uplink-total"] > 300000; });
    ASSERT_TRUE(counted.is_object());
    EXPECT_LT(counted["downlink-total"].get<int64_t>(), 1048576 + 4096);
    EXPECT_GT(counted["uplink-total"].get<int64_t>(), 300000);
    EXPECT_LT(counted["uplink-total"].get<int64_t>(), 300000 + 4096);
    // The two rates are added because the last bytes before this message may have gone in either
    // direction.
    EXPECT_GT(counted["downlink"].get<int64_t>() + counted["uplink"].get<int64_t>(), 0);

    // An open connection shows in both counts.
    int held = peers::connectLoopback(mixedPort);
    // A bare connection to the mixed port names no target; the CONNECT request makes the core open
    // the outgoing side, so that both counts can reach 1.
    std::string connect = "CONNECT 127.0.0.1:" + std::to_string(http.port()) + " HTTP/1.1\r\n\r\n";
    send(held, connect.data(), connect.size(), 0);
    ojson open = waitFor(stats, [](const ojson& j) { return j["connections-in"] == 1 && j["connections-out"] == 1; });
    EXPECT_TRUE(open.is_object());
    close(held);
    // Rates and the connection count must fall back to zero after the close, while the totals are
    // left out because they keep what was counted.
    ojson quiet = waitFor(stats, [](const ojson& j) { return j["uplink"] == 0 && j["downlink"] == 0 && j["connections-in"] == 0; });
    EXPECT_TRUE(quiet.is_object());
    harness_close_port(stats);
    EXPECT_STREQ(stopCommandClient(1), "");
}

// Command 5 delivers the groups with all their members, command 13 the same groups with just the
// member in use. Both must send again after a selection, without being asked.
TEST_F(CoreApi, GroupsListTheCoresGroupsThenTheConfigurationsAndFollowSelection) {
    peers::Socks5Server a, b;
    ojson outbounds = ojson::array({fixtures::socksOutbound("A", a.port()), fixtures::socksOutbound("B", b.port()),
                                    {{"tag", "Mine"}, {"type", "selector"}, {"outbounds", {"B", "A"}}, {"default", "A"}}});
    startWith(fixtures::config(outbounds));
    int64_t groupsPort = harness_open_port(), activePort = harness_open_port();
    ASSERT_STREQ(startCommandClient(5, groupsPort), "");
    ASSERT_STREQ(startCommandClient(13, activePort), "");
    ojson groups = nextJson(groupsPort);
    ASSERT_TRUE(groups.is_array()) << groups.dump();
    ASSERT_EQ(groups.size(), 3u);
    // The text is compared as a whole, which also fixes the order of the keys and members. "Mine"
    // is a member of select but not of auto: auto measures plain outbounds, while select offers
    // groups as well.
    EXPECT_EQ(groups[0].dump(), R"({"tag":"select","type":"selector","selected":"auto","items":[{"tag":"auto","type":"urltest","url-test-delay":0},{"tag":"A","type":"socks","url-test-delay":0},{"tag":"B","type":"socks","url-test-delay":0},{"tag":"Mine","type":"selector","url-test-delay":0}]})");
    EXPECT_EQ(groups[1].dump(), R"({"tag":"auto","type":"urltest","selected":"A","items":[{"tag":"A","type":"socks","url-test-delay":0},{"tag":"B","type":"socks","url-test-delay":0}]})");
    // "Mine" lists B first but names A as its default, so the default wins over the order.
    EXPECT_EQ((*group(groups, "Mine"))["selected"], "A");
    ojson active = nextJson(activePort);
    ASSERT_EQ(active.size(), 3u);
    for (const auto& g : active) {
        ASSERT_EQ(g["items"].size(), 1u);
        EXPECT_EQ(g["items"][0]["tag"], g["selected"]);
    }

    std::string url = "http://127.0.0.1:" + std::to_string(http.port()) + "/bytes/10";
    peers::viaHttpProxy(mixedPort, "GET", url);
    EXPECT_EQ(a.connects.load(), 1);  // select -> auto -> A, the first member before any test

    ASSERT_STREQ(selectOutbound("select", "Mine"), "");
    ASSERT_STREQ(selectOutbound("Mine", "B"), "");
    // Two selections may produce an intermediate message with only the first change, so the test
    // waits for one that shows both. Index 0 is select and index 2 is "Mine", after the core's own
    // two groups.
    ojson after = waitFor(groupsPort, [](const ojson& j) { return j[0]["selected"] == "Mine" && j[2]["selected"] == "B"; });
    EXPECT_TRUE(after.is_array());
    ojson activeAfter = waitFor(activePort, [](const ojson& j) { return j[0]["items"][0]["tag"] == "Mine"; });
    EXPECT_TRUE(activeAfter.is_array());
    peers::viaHttpProxy(mixedPort, "GET", url);
    // The request now runs select, "Mine", B; neither change needed a restart.
    EXPECT_EQ(b.connects.load(), 1);

    EXPECT_EQ(std::string(selectOutbound("nope", "A")), "no group with the tag \"nope\"");
    // "direct" is refused because it is not in this group's list. The group auto is refused below
    // for another reason: its member is chosen by the latency tests, not by the client.
    EXPECT_EQ(std::string(selectOutbound("Mine", "direct")), "\"direct\" is not a member of the group \"Mine\"");
    EXPECT_NE(std::string(selectOutbound("auto", "A")).find("cannot be set"), std::string::npos);
    EXPECT_NE(std::string(urlTest("nope")).find("no group"), std::string::npos);

    // The groups are gone once the core stops.
    stopAndWait();
    EXPECT_TRUE(waitFor(groupsPort, [](const ojson& j) { return j.is_array() && j.empty(); }).is_array());
}

// Two members point at a closed port and two at live servers, with each kind tested once as socks
// and once as naive. "Closed" stands first on purpose: auto uses its first member until it has
// results, so a reachable choice afterwards proves that the test moved it.
TEST_F(CoreApi, LatencyTestsMeasureReachableOutboundsAndMarkClosedOnesFailed) {
    peers::Socks5Server upstream;
    int closedPort = peers::freePort();
    ojson outbounds = ojson::array({{{"tag", "Closed"}, {"type", "naive"}, {"server", "127.0.0.1"}, {"server_port", closedPort}},
                                    fixtures::socksOutbound("Socks", upstream.port()),
                                    {{"tag", "Naive"}, {"type", "naive"}, {"server", "127.0.0.1"}, {"server_port", http.port()}},
                                    fixtures::socksOutbound("DeadSocks", closedPort)});
    startWith(fixtures::config(outbounds));
    int64_t groupsPort = harness_open_port();
    ASSERT_STREQ(startCommandClient(5, groupsPort), "");
    ASSERT_TRUE(nextJson(groupsPort).is_array());
    ASSERT_STREQ(urlTest("auto"), "");
    ojson tested = waitFor(groupsPort, [](const ojson& g) {
        for (const char* t : {"Closed", "Socks", "Naive", "DeadSocks"}) {
            // A delay of 0 means not tested yet. A failed test gives 65535, which is positive, so
            // failed members count as finished and the wait can end.
            if (delayOf(g, "auto", t) <= 0) return false;
        }
        return true;
    });
    ASSERT_TRUE(tested.is_array());
    EXPECT_EQ(delayOf(tested, "auto", "Closed"), 65535);
    EXPECT_EQ(delayOf(tested, "auto", "DeadSocks"), 65535);
    int socksDelay = delayOf(tested, "auto", "Socks");
    EXPECT_GT(socksDelay, 0);
    EXPECT_LT(socksDelay, 5000);
    EXPECT_LT(delayOf(tested, "auto", "Naive"), 5000);   // a TCP connect to its server
    EXPECT_EQ(http.requests.load(), 1);                  // the request that went through the socks upstream
    // auto picks the fastest reachable member; select shows the delay of what auto uses.
    const ojson* autoGroup = group(tested, "auto");
    // Both live members answer from this machine and either may be faster, so the test accepts
    // both.
    EXPECT_TRUE((*autoGroup)["selected"] == "Socks" || (*autoGroup)["selected"] == "Naive");
    // For example, if auto settled on "Socks" at 3 ms, the entry for auto inside select must show
    // 3 as well.
    EXPECT_EQ(delayOf(tested, "select", "auto"), delayOf(tested, "auto", (*autoGroup)["selected"]));
    harness_close_port(groupsPort);
    ASSERT_STREQ(stopCommandClient(5), "");
    stopAndWait();
    // The upstream belongs to the test and not to the core; it is closed before the count so that
    // any thread of its own is not mistaken for one the core left behind.
    upstream.close();
    EXPECT_EQ(fixtures::threadCount(), baselineThreads);
}

// The service is built directly and measured without being started, so this needs no setup, status
// port or mixed port.
TEST(Latency, FollowsEveryFormOfTheTestAddress) {
    peers::HttpServer http;
    int closed = peers::freePort();
    std::string at = "127.0.0.1:" + std::to_string(http.port());
    core::OutboundSpec direct;
    direct.tag = "direct";
    direct.type = "direct";
    struct Case {
        std::string url;
        bool reachable;
        int requests;  // requests the server has seen after the case
    };
    // The request counts add up over the cases, since one server sees them all. The https case is
    // reachable although the server speaks plain HTTP: the count stays at 3 because no request is
    // sent. Port 99999 is above 65535 and has to fail like a closed port, not wrap round to a
    // valid one.
    const std::vector<Case> cases = {
        {"http://" + at + "/generate_204", true, 1},
        {"//" + at + "/generate_204", true, 2},  // no scheme: plain http
        {" HTTP://" + at + "/generate_204 ", true, 3},
        {"https://" + at + "/", true, 3},         // timed to the connection standing
        {"http://127.0.0.1:" + std::to_string(closed) + "/", false, 3},
        {"http://" + at.substr(0, at.find(':')) + ":99999/", false, 3},
    };
    for (const auto& c : cases) {
        core::CoreOptions options;
        options.connectionTestUrl = c.url;
        // A new service for each case takes the address from its own options, so no result carries
        // over from the case before.
        core::Service service(options, std::make_unique<core::Router>(), nullptr);
        int delay = service.measure(direct);
        if (c.reachable) {
            EXPECT_GT(delay, 0) << c.url;
            EXPECT_LT(delay, core::kDelayFailed) << c.url;
        } else {
            EXPECT_EQ(delay, core::kDelayFailed) << c.url;
        }
        EXPECT_EQ(http.requests.load(), c.requests) << c.url;
    }
}

// stopCommandClient names a command but no port, so with several clients the core has to find out
// which one left. The rule tested here is that the client whose port is closed goes and the one
// still listening stays.
TEST_F(CoreApi, SeveralClientsPerCommandAndStoppingOneKeepsTheOthers) {
    startWith(fixtures::config(ojson::array({fixtures::socksOutbound("A", 1), fixtures::socksOutbound("B", 2)})));
    int64_t first = harness_open_port(), second = harness_open_port();
    ASSERT_STREQ(startCommandClient(13, first), "");
    ASSERT_STREQ(startCommandClient(13, second), "");
    ASSERT_TRUE(nextJson(first).is_array());
    ASSERT_TRUE(nextJson(second).is_array());
    // The client closes the port of the stream whose listener left, then stops command 13.
    harness_close_port(second);
    ASSERT_STREQ(stopCommandClient(13), "");
    // The selection is changed just to cause a message; its arrival on the first port proves that
    // this client survived the stop.
    ASSERT_STREQ(selectOutbound("select", "B"), "");
    EXPECT_TRUE(waitFor(first, [](const ojson& j) { return j[0]["selected"] == "B"; }).is_array());

    // A group change between the close and the stop meets the closed port first; the
    // stop that follows must not end a client that still listens.
    int64_t third = harness_open_port();
    ASSERT_STREQ(startCommandClient(13, third), "");
    ASSERT_TRUE(nextJson(third).is_array());
    harness_close_port(third);
    ASSERT_STREQ(selectOutbound("select", "A"), "");
    ASSERT_TRUE(waitFor(first, [](const ojson& j) { return j[0]["selected"] == "A"; }).is_array());
    ASSERT_STREQ(stopCommandClient(13), "");
    // A client stopped at once, before or after its first message went out.
    for (int i = 0; i < 10; ++i) {
        int64_t brief = harness_open_port();
        ASSERT_STREQ(startCommandClient(13, brief), "");
        // Closing straight after the start may hit the client before or after its first message,
        // and ten rounds make both orders likely.
        harness_close_port(brief);
        ASSERT_STREQ(stopCommandClient(13), "");
    }
    ASSERT_STREQ(selectOutbound("select", "B"), "");
    EXPECT_TRUE(waitFor(first, [](const ojson& j) { return j[0]["selected"] == "B"; }).is_array());
    // The last client leaves in the same order, port first and then stop, so that no client thread
    // remains for the count below.
    harness_close_port(first);
    ASSERT_STREQ(stopCommandClient(13), "");
    stopAndWait();
    EXPECT_EQ(fixtures::threadCount(), baselineThreads);
}

// The first run checks that warnings and info lines are written, the second that the level "error"
// suppresses both. The changes that the core declines to make are logged as warnings and do not
// stop it from starting.
TEST_F(CoreApi, LogsWhatTheRealCoreWouldChangeAndFiltersByLevel) {
    ojson options = fixtures::options(mixedPort, testUrl());
    options["set-system-proxy"] = true;
    options["warp"]["license-key"] = "WARP-LICENSE-SECRET";
    startWith(fixtures::config(ojson::array()), options);
    stopAndWait();
    std::string log = boxLog();
    EXPECT_NE(log.find("WARN set-system-proxy: the development core leaves the system proxy unchanged"), std::string::npos) << log;
    EXPECT_NE(log.find("INFO started; mixed port 127.0.0.1:"), std::string::npos) << log;
    EXPECT_EQ(log.find("WARP-LICENSE-SECRET"), std::string::npos);

    // The log is emptied while the core is stopped, so what is read at the end comes from the
    // second run alone.
    fixtures::writeFile(dir.file("box.log"), "");
    options["set-system-proxy"] = false;
    options["enable-tun"] = true;
    options["log-level"] = "error";
    applyOptions(options);
    ASSERT_STREQ(start(dir.file("configs.json").c_str(), 0), "");
    expectStatuses({"Starting", "Started"});
    stopAndWait();
    EXPECT_EQ(boxLog(), "");  // the enable-tun warning and the info lines are below "error"
}

// The script forces answers and posts messages in place of the real work, and the trace records
// each call as one JSON line. Client tests can thus produce failures that are hard to cause for
// real.
TEST_F(CoreApi, TraceAndScriptHooksForClientTests) {
    std::string trace = dir.file("trace.jsonl"), script = dir.file("script.jsonl");
    // Both variables are set before setUpCore, because the trace is expected to begin with
    // setupOnce and setup.
    setenv("VARCEL_CORE_TRACE", trace.c_str(), 1);
    setenv("VARCEL_CORE_SCRIPT", script.c_str(), 1);
    // Rules are tried in order and "times":1 uses one up, so the first start gets the forced
    // failure and the second falls to the next rule. "to":"status" posts to the status port and
    // "to":"arg" to the port passed in the call. The comment and the line that is not a rule must
    // be skipped without spoiling the others.
    fixtures::writeFile(script,
                        "# forced answers and extra messages\n"
                        R"({"call":"start","times":1,"answer":"forced failure"})" "\n"
                        R"({"call":"start","times":1,"answer":"","post":[{"to":"status","text":"{\"status\":\"Starting\"}"},{"to":"status","text":"{\"status\":\"Stopped\",\"alert\":\"RequestVPNPermission\",\"message\":\"m\"}","delay-ms":20}]})" "\n"
                        R"({"call":"startCommandClient","command":1,"answer":"","post":[{"to":"arg","text":"error: boom"},{"to":"arg","text":"not json"}]})" "\n"
                        "this line is not a rule\n");
    setUpCore();
    ojson options = fixtures::options(mixedPort);
    options["warp"]["access-token"] = "TOKEN-SECRET";
    applyOptions(options);
    EXPECT_STREQ(start("/a.json", 0), "forced failure");
    EXPECT_STREQ(start("/a.json", 0), "");
    EXPECT_EQ(nextText(statusPort), R"({"status":"Starting"})");
    EXPECT_EQ(nextText(statusPort), R"({"status":"Stopped","alert":"RequestVPNPermission","message":"m"})");
    int64_t stats = harness_open_port();
    EXPECT_STREQ(startCommandClient(1, stats), "");
    EXPECT_EQ(nextText(stats), "error: boom");
    EXPECT_EQ(nextText(stats), "not json");
    EXPECT_EQ(nextText(stats, 1500), "<nothing>");  // the forced answer skipped the real client
    // The environment belongs to the whole process, so later tests would otherwise be scripted and
    // traced too.
    unsetenv("VARCEL_CORE_TRACE");
    unsetenv("VARCEL_CORE_SCRIPT");

    std::vector<ojson> calls;
    std::istringstream lines(fixtures::readFile(trace));
    for (std::string line; std::getline(lines, line);) calls.push_back(ojson::parse(line));
    std::vector<std::string> names;
    for (const auto& c : calls) names.push_back(c["call"]);
    // The list must match exactly, so forced calls are recorded like real ones, in the order they
    // were made.
    EXPECT_EQ(names, (std::vector<std::string>{"setupOnce", "setup", "changeConfigOptions", "start", "start", "startCommandClient"}));
    EXPECT_EQ(calls[1]["args"][3], statusPort);
    // The options went in as text but are recorded as JSON, with the token replaced and ordinary
    // values such as the mixed port kept readable.
    EXPECT_EQ(calls[2]["args"][0]["warp"]["access-token"], "***");
    EXPECT_EQ(calls[2]["args"][0]["mixed-port"], mixedPort);
    EXPECT_EQ(calls[3]["answer"], "forced failure");
    EXPECT_EQ(fixtures::readFile(trace).find("TOKEN-SECRET"), std::string::npos);
}

}  // namespace
