// The mixed inbound under hostile or heavy use: destinations it must not dial and the
// warnings it writes about refused connections.
#include "core.h"
#include "core_api.h"
#include "support/core_session.h"
#include "support/port_harness.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <regex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using fixtures::ojson;
using session::Clock;
using namespace std::chrono_literals;

class Inbound : public session::CoreSession {};

// Sends the bytes and reads until the core closes, at most `waitMs`.
std::string exchange(int port, const std::string& bytes, int waitMs = 3000) {
    int fd = peers::connectLoopback(port);
    if (fd < 0) return "<no connection>";
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    std::string out;
    auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    char buf[4096];
    while (Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) <= 0) continue;
        ssize_t n = recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return out;
}

std::string socks5Connect(const std::string& host, int port) {
    std::string req("\x05\x01\x00\x05\x01\x00\x03", 7);
    req += static_cast<char>(host.size());
    req += host;
    req += static_cast<char>(port >> 8);
    req += static_cast<char>(port & 0xFF);
    return req;
}

TEST_F(Inbound, RefusesDestinationsHoldingANulOrAControlCharacter) {
    startWith(fixtures::config(ojson::array()));
    std::string port = std::to_string(http.port());
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string request;
        std::string replyStart;
    };
    const std::vector<Case> cases = {
        {"CONNECT", "CONNECT 127.0.0.1\0.evil.example:"s + port + " HTTP/1.1\r\n\r\n", "HTTP/1.1 400 "},
        {"absolute form", "GET http://127.0.0.1\0.evil.example:"s + port + "/bytes/1 HTTP/1.1\r\nHost: x\r\n\r\n", "HTTP/1.1 400 "},
        {"CONNECT, control character", "CONNECT 127.0.0.1\x01:"s + port + " HTTP/1.1\r\n\r\n", "HTTP/1.1 400 "},
        {"SOCKS5 domain", socks5Connect("127.0.0.1\0.evil.example"s, http.port()), "\x05\x00\x05\x01"s},
    };
    for (const auto& c : cases) {
        std::string reply = exchange(mixedPort, c.request);
        EXPECT_EQ(reply.substr(0, c.replyStart.size()), c.replyStart) << c.name << ": " << reply;
    }
    EXPECT_EQ(http.requests.load(), 0);
    // The same destinations without the tail are carried.
    EXPECT_EQ(peers::viaConnect(mixedPort, http.port(), "/bytes/1").status, 200);
}

TEST_F(Inbound, RefusalWarningsComeAtMostOnceASecondAndCountTheRest) {
    ojson vmess = {{"tag", "V"}, {"type", "vmess"}, {"server", "127.0.0.1"}, {"server_port", http.port()}, {"uuid", "b831381d-6324-4d53-ad4f-8cda48b30811"}};
    startWith(fixtures::config(ojson::array({vmess})));
    ASSERT_STREQ(selectOutbound("select", "V"), "");
    constexpr int kBurst = 40;
    auto begun = Clock::now();
    for (int i = 0; i < kBurst; ++i) ASSERT_EQ(peers::viaConnect(mixedPort, http.port(), "/").status, 502);
    auto burst = Clock::now() - begun;
    std::this_thread::sleep_until(begun + 1100ms);
    ASSERT_EQ(peers::viaConnect(mixedPort, http.port(), "/").status, 502);
    stopAndWait();

    std::string log = boxLog();
    std::regex line("WARN outbound \"V\" \\(vmess\\): connection refused[^\\n]*");
    std::regex leftOut("(\\d+) similar warnings? left out");
    int lines = 0, counted = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) ++lines;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), leftOut); it != std::sregex_iterator(); ++it)
        counted += std::stoi((*it)[1]);
    EXPECT_GE(lines, 2) << log;  // the first of the burst and the one after the pause
    EXPECT_LE(lines, 2 + std::chrono::duration_cast<std::chrono::seconds>(burst).count()) << log;
    EXPECT_EQ(lines + counted, kBurst + 1) << log;
}

}  // namespace
