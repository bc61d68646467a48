// The option set handed over by changeConfigOptions.
#include "options.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace {

using fixtures::ojson;

// Sets a member by a dotted path ("warp.clean-port", "rules.0.network").
void setPath(ojson& j, const std::string& path, const ojson& value) {
    ojson* node = &j;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        std::string key = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        bool index = !key.empty() && std::isdigit(static_cast<unsigned char>(key[0]));
        if (dot == std::string::npos) {
            if (value.is_discarded()) node->erase(key);
            else if (index) (*node)[std::stoul(key)] = value;
            else (*node)[key] = value;
            return;
        }
        node = index ? &(*node)[std::stoul(key)] : &(*node)[key];
        start = dot + 1;
    }
}

TEST(Options, AcceptsTheClientsOptionSet) {
    ojson o = fixtures::options(3456, "http://cp.example.com/generate_204");
    o["set-system-proxy"] = true;
    o["allow-connection-from-lan"] = true;
    o["log-level"] = "debug";
    o["geoip-path"] = "geo-assets/sagernet-sing-geoip-geoip.db";
    o["rules"] = ojson::parse(R"([{"domains":"domain:.cn,geosite:cn","ip":"geoip:cn","port":null,"protocol":null,"network":"","outbound":"bypass"}])");
    o["tls-tricks"]["padding-size"] = "5";
    o["warp"]["noise"] = "";
    core::CoreOptions out;
    ASSERT_EQ(core::readOptions(o.dump(), out), "");
    EXPECT_EQ(out.mixedPort, 3456);
    EXPECT_TRUE(out.setSystemProxy);
    EXPECT_TRUE(out.allowConnectionFromLan);
    EXPECT_EQ(out.logLevel, core::LogLevel::debug);
    EXPECT_EQ(out.connectionTestUrl, "http://cp.example.com/generate_204");
    EXPECT_EQ(out.geoipPath, "geo-assets/sagernet-sing-geoip-geoip.db");

    // Test addresses the client's own check lets through.
    for (const char* url : {"//cp.example.com/generate_204", "  HTTP://CP.EXAMPLE.COM/  ", "https://user@cp.example.com:99999/",
                            "ftp://files.example.com/"}) {
        o["connection-test-url"] = url;
        EXPECT_EQ(core::readOptions(o.dump(), out), "") << url;
    }
}

TEST(Options, RefusesBadValuesNamingTheKey) {
    ojson missing;
    missing = nlohmann::json::value_t::discarded;
    const std::vector<std::tuple<std::string, ojson, std::string>> cases = {
        {"mixed-port", 0, "mixed-port: must be a port from 1 to 65535"},
        {"mixed-port", 70000, "mixed-port: must be a port"},
        {"mixed-port", "2020", "mixed-port: must be a whole number"},
        {"mixed-port", 20.5, "mixed-port: must be a whole number"},
        {"tproxy-port", -1, "tproxy-port: must be a port"},
        {"log-level", "WARN", "log-level: must be one of"},
        {"ipv6-mode", "disable", "ipv6-mode: must be one of"},
        {"remote-dns-domain-strategy", "auto", "remote-dns-domain-strategy: must be one of"},
        {"remote-dns-address", "  ", "remote-dns-address: must not be blank"},
        {"connection-test-url", "not a url", "connection-test-url: must be an http, https or ftp address"},
        {"connection-test-url", "gopher://x/", "connection-test-url"},
        {"enable-tun", "yes", "enable-tun: must be true or false"},
        {"enable-tun", true, "at most one of"},
        {"url-test-interval", -5, "url-test-interval"},
        {"geoip-path", missing, "geoip-path: missing"},
        {"rules", ojson::object(), "rules: must be a list"},
        {"mux.max-streams", 0, "mux.max-streams: must be greater than 0"},
        {"mux.protocol", "quic", "mux.protocol"},
        {"tls-tricks.fragment-size", "10-20-30", "tls-tricks.fragment-size: must be a range"},
        {"tls-tricks.padding-size", "a-b", "tls-tricks.padding-size"},
        {"warp.clean-port", 70000, "warp.clean-port: must be a port from 0 to 65535"},
        {"warp.mode", "warpOverProxy", "warp.mode: must be one of"},
        {"warp2", "off", "warp2: must be an object"},
    };
    for (const auto& [path, value, expected] : cases) {
        ojson o = fixtures::options(2020);
        o["set-system-proxy"] = path == "enable-tun" && value == true;
        setPath(o, path, value);
        core::CoreOptions out;
        std::string error = core::readOptions(o.dump(), out);
        EXPECT_EQ(error.rfind("invalid options: ", 0), 0u) << path << ": " << error;
        EXPECT_NE(error.find(expected), std::string::npos) << path << ": " << error;
    }
    core::CoreOptions out;
    EXPECT_EQ(core::readOptions("[1]", out), "invalid options: the option set is not a JSON object");
    EXPECT_EQ(core::readOptions("{", out), "invalid options: the option set is not valid JSON");
}

TEST(Options, NeverRepeatsACredentialOrValue) {
    for (const char* key : {"license-key", "access-token", "wireguard-config", "account-id"}) {
        ojson o = fixtures::options(2020);
        o["warp"][key] = ojson{{"secret", "TOP-SECRET-VALUE"}};
        core::CoreOptions out;
        std::string error = core::readOptions(o.dump(), out);
        EXPECT_NE(error.find(std::string("warp.") + key), std::string::npos) << error;
        EXPECT_EQ(error.find("TOP-SECRET"), std::string::npos) << error;
    }
    ojson o = fixtures::options(2020);
    o["log-level"] = "TOP-SECRET-VALUE";
    core::CoreOptions out;
    EXPECT_EQ(core::readOptions(o.dump(), out).find("TOP-SECRET"), std::string::npos);
}

}  // namespace
