/*
 * Drives the core from tests through its C functions and checks what it posts back. Messages
 * arrive on a harness port as heap text, which the readers here copy or parse and then free. A
 * session resets the core and opens a status port, then sets up, hands over options and starts, in
 * that order. Reading takes a message off the port, so one helper's message is gone for the next.
 */
#include "support/core_session.h"

#include "core.h"
#include "core_api.h"
#include "support/port_harness.h"

#include <algorithm>
#include <cstdlib>

namespace session {

ojson nextJson(int64_t port, int timeoutMs) {
    char* text = harness_next(port, timeoutMs);
    if (text == nullptr) return ojson();
    // With exceptions off, malformed text gives a discarded value, not null, so null from the
    // time-out stays distinct.
    ojson j = ojson::parse(text, nullptr, false);
    std::free(text);
    return j;
}

std::string nextText(int64_t port, int timeoutMs) {
    char* text = harness_next(port, timeoutMs);
    if (text == nullptr) return "<nothing>";
    std::string s = text;
    std::free(text);
    return s;
}

// Messages that fail the test are dropped, so a later wait cannot find them.
ojson waitFor(int64_t port, const std::function<bool(const ojson&)>& want, int timeoutMs) {
    auto until = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < until) {
        // The cast truncates: with 0.4 ms left it gives 0, which is raised to 1.
        int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
        ojson j = nextJson(port, std::max(left, 1));
        if (!j.is_null() && want(j)) return j;
    }
    return ojson();
}

// The pointer leads into the argument, so the caller must keep that value alive and unchanged
// while using it.
const ojson* group(const ojson& groups, const std::string& tag) {
    for (const auto& g : groups) {
        if (g["tag"] == tag) return &g;
    }
    return nullptr;
}

// Gives -1 when either the group or the item is missing.
int delayOf(const ojson& groups, const std::string& groupTag, const std::string& item) {
    const ojson* g = group(groups, groupTag);
    if (g == nullptr) return -1;
    for (const auto& i : (*g)["items"]) {
        if (i["tag"] == item) return i["url-test-delay"];
    }
    return -1;
}

void CoreSession::SetUp() {
    core::Core::instance().resetForTests();
    harness_reset();
    // Counted after the reset and before this test starts a core, as the figure to compare with
    // later.
    baselineThreads = fixtures::threadCount();
    statusPort = harness_open_port();
    mixedPort = peers::freePort();
}

void CoreSession::TearDown() { core::Core::instance().resetForTests(); }

void CoreSession::setUpCore() {
    setupOnce(const_cast<CorePortApi*>(harness_api()));
    ASSERT_STREQ(setup(dir.path().c_str(), dir.path().c_str(), "/tmp", statusPort, 0), "");
}

void CoreSession::applyOptions(const ojson& options) { ASSERT_STREQ(changeConfigOptions(options.dump().c_str()), ""); }

std::string CoreSession::writeConfig(const ojson& config, const std::string& name) {
    std::string path = dir.file(name);
    fixtures::writeFile(path, config.dump());
    return path;
}

void CoreSession::startWith(const ojson& config, ojson options) {
    setUpCore();
    // Null options, the default, stand for the fixture's own port and test address.
    applyOptions(options.is_null() ? fixtures::options(mixedPort, testUrl()) : options);
    ASSERT_STREQ(start(writeConfig(config).c_str(), 0), "");
    expectStatuses({"Starting", "Started"});
}

void CoreSession::expectStatuses(const std::vector<std::string>& expected) {
    for (const auto& status : expected) {
        // Past the 10 s the core gives v2ray to start, on a loaded machine.
        ojson j = nextJson(statusPort, 15000);
        ASSERT_TRUE(j.is_object()) << "waiting for " << status << "\n" << boxLog();
        EXPECT_EQ(j["status"], status) << j.dump() << "\n" << boxLog();
    }
}

void CoreSession::stopAndWait() {
    ASSERT_STREQ(stop(), "");
    expectStatuses({"Stopping", "Stopped"});
    core::Core::instance().waitIdle();
}

}  // namespace session
