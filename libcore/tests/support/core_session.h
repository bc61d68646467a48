// A test fixture that drives the core through its C functions: a fresh core per test,
// a status port, a free mixed port, a working directory and a local HTTP server; and
// helpers that read the messages the core posts.
#pragma once

#include "support/fixtures.h"
#include "support/peers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace session {

using fixtures::ojson;
using Clock = std::chrono::steady_clock;

ojson nextJson(int64_t port, int timeoutMs = 3000);    // null: nothing arrived
std::string nextText(int64_t port, int timeoutMs = 3000);  // "<nothing>" on time-out
// The first message on the port that satisfies `want`, or null after the time-out.
ojson waitFor(int64_t port, const std::function<bool(const ojson&)>& want, int timeoutMs = 8000);

const ojson* group(const ojson& groups, const std::string& tag);
int delayOf(const ojson& groups, const std::string& groupTag, const std::string& item);

class CoreSession : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void setUpCore();
    void applyOptions(const ojson& options);
    std::string writeConfig(const ojson& config, const std::string& name = "configs.json");
    // Sets up, hands over options and starts with the configuration; waits for Started.
    void startWith(const ojson& config, ojson options = {});
    void expectStatuses(const std::vector<std::string>& expected);
    void stopAndWait();

    std::string testUrl() const { return "http://127.0.0.1:" + std::to_string(http.port()) + "/generate_204"; }
    std::string boxLog() const { return fixtures::readFile(dir.file("box.log")); }

    fixtures::TempDir dir;
    peers::HttpServer http;
    int64_t statusPort = 0;
    int mixedPort = 0;
    int baselineThreads = 0;
};

}  // namespace session
