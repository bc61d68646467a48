/*
 * Pins the JSON, text, equality and enum forms of the sing-box option set. Two sets feed the JSON
 * test: a default-constructed one and the one from filledOptions, each paired with a literal
 * holding its exact compact JSON. The filled set is then reused for the logged forms, where
 * credentials must be masked, and for equality and hashing. A field added to the options therefore
 * has to be added to both literals and to the member count as well.
 */
#include "core/singbox/model/singbox_config_option.h"

#include <QSet>
#include <gtest/gtest.h>

namespace {
using namespace std::chrono_literals;

// Port and protocol stay unset so that the expected JSON shows them as null, while the network
// tcpAndUdp comes out as an empty string. Each call returns a fresh value, so a test can change
// one copy without touching another.
SingboxRule regionRule() {
    return SingboxRule{QStringLiteral("domain:.cn,geosite:cn"), QStringLiteral("geoip:cn"), std::nullopt,
                       std::nullopt, RuleNetwork::tcpAndUdp, RuleOutbound::bypass};
}

// Every nested object filled, every enumeration away from its first member.
SingboxConfigOption filledOptions() {
    // Members not assigned below keep their defaults: enable-tun-service and set-system-proxy stay
    // false in kFilledJson for that reason.
    SingboxConfigOption o;
    o.executeConfigAsIs = true;
    o.logLevel = singbox::LogLevel::debug;
    o.resolveDestination = true;
    o.ipv6Mode = IPv6Mode::prefer;
    o.remoteDnsAddress = QStringLiteral("udp://1.1.1.1");
    o.remoteDnsDomainStrategy = DomainStrategy::preferIpv4;
    o.directDnsAddress = QStringLiteral("223.5.5.5");
    o.directDnsDomainStrategy = DomainStrategy::ipv6Only;
    o.mixedPort = 2334;
    o.tproxyPort = 2335;
    o.localDnsPort = 16450;
    o.tunImplementation = TunImplementation::gvisor;
    o.mtu = 9000;
    o.strictRoute = true;
    o.connectionTestUrl = QStringLiteral("http://cp.cloudflare.com");
    // The 0.9 s is there on purpose: the JSON must show 90, while the text form must still show
    // 90.9 seconds.
    o.urlTestInterval = 90900ms;
    o.enableClashApi = true;
    o.clashApiPort = 6756;
    o.enableTun = true;
    o.bypassLan = true;
    o.allowConnectionFromLan = true;
    o.enableFakeDns = true;
    o.enableDnsRouting = true;
    o.independentDnsCache = true;
    o.geoipPath = QStringLiteral("geo-assets/sagernet-sing-geoip-geoip.db");
    o.geositePath = QStringLiteral("geo-assets/sagernet-sing-geosite-geosite.db");
    o.rules = {regionRule()};
    // Positional values follow the member order: enable, padding, max-streams, protocol.
    o.mux = {true, true, 8, MuxProtocol::yamux};
    // The order is enable-fragment, fragment-size, fragment-sleep, mixed-sni-case, enable-padding,
    // padding-size. The range from 0 to 500 shows that a lower bound of zero is written as "0-500"
    // and not taken for an unset one.
    o.tlsTricks = {true, OptionalRange(1, 500), OptionalRange(0, 500), true, true, OptionalRange(1, 1500)};
    // The configuration holds a real line break, which has to leave as an escape in the JSON. Its
    // word PrivateKey is also one of the strings the masking test searches for.
    o.warp = {true,           WarpDetourMode::warpOverProxy, QStringLiteral("[Interface]\nPrivateKey = abc"),
              QStringLiteral("LICENSE-123"), QStringLiteral("acc-1"), QStringLiteral("tok-1"),
              QStringLiteral("162.159.192.1"), 2408, OptionalRange(1, 3), OptionalRange(10, 30)};
    // Disabled and with a licence key as its single credential. The masking test can thus see that
    // masking does not depend on the enable flag, and that empty credentials next to a masked one
    // are left empty.
    o.warp2 = {false, WarpDetourMode::proxyOverWarp, {}, QStringLiteral("LICENSE-456"), {}, {}, {}, 0, {}, {}};
    return o;
}

// Compared as text, so member order, spelling and the lack of spaces between members all count.
// The adjacent raw literals are joined by the compiler, which adds nothing between them, so each
// piece has to carry its own commas.
constexpr const char *kDefaultJson =
    R"({"execute-config-as-is":false,"log-level":"warn","resolve-destination":false,"ipv6-mode":"ipv4_only",)"
    R"("remote-dns-address":"","remote-dns-domain-strategy":"","direct-dns-address":"","direct-dns-domain-strategy":"",)"
    R"("mixed-port":0,"tproxy-port":0,"local-dns-port":0,"tun-implementation":"mixed","mtu":0,"strict-route":false,)"
    R"("connection-test-url":"","url-test-interval":0,"enable-clash-api":false,"clash-api-port":0,"enable-tun":false,)"
    R"("enable-tun-service":false,"set-system-proxy":false,"bypass-lan":false,"allow-connection-from-lan":false,)"
    R"("enable-fake-dns":false,"enable-dns-routing":false,"independent-dns-cache":false,"geoip-path":"",)"
    R"("geosite-path":"","rules":[],)"
    R"("mux":{"enable":false,"padding":false,"max-streams":0,"protocol":"h2mux"},)"
    R"("tls-tricks":{"enable-fragment":false,"fragment-size":"","fragment-sleep":"","mixed-sni-case":false,)"
    R"("enable-padding":false,"padding-size":""},)"
    R"("warp":{"enable":false,"mode":"proxy_over_warp","wireguard-config":"","license-key":"","account-id":"",)"
    R"("access-token":"","clean-ip":"","clean-port":0,"noise":"","noise-delay":""},)"
    R"("warp2":{"enable":false,"mode":"proxy_over_warp","wireguard-config":"","license-key":"","account-id":"",)"
    R"("access-token":"","clean-ip":"","clean-port":0,"noise":"","noise-delay":""}})";

// In a raw literal the \n stays a backslash and an n, which is the JSON escape for the line break
// set in filledOptions. The interval reads 90 for the 90900 ms given there.
constexpr const char *kFilledJson =
    R"({"execute-config-as-is":true,"log-level":"debug","resolve-destination":true,"ipv6-mode":"prefer_ipv6",)"
    R"("remote-dns-address":"udp://1.1.1.1","remote-dns-domain-strategy":"prefer_ipv4",)"
    R"("direct-dns-address":"223.5.5.5","direct-dns-domain-strategy":"ipv6_only",)"
    R"("mixed-port":2334,"tproxy-port":2335,"local-dns-port":16450,"tun-implementation":"gvisor","mtu":9000,)"
    R"("strict-route":true,"connection-test-url":"http://cp.cloudflare.com","url-test-interval":90,)"
    R"("enable-clash-api":true,"clash-api-port":6756,"enable-tun":true,"enable-tun-service":false,)"
    R"("set-system-proxy":false,"bypass-lan":true,"allow-connection-from-lan":true,"enable-fake-dns":true,)"
    R"("enable-dns-routing":true,"independent-dns-cache":true,)"
    R"("geoip-path":"geo-assets/sagernet-sing-geoip-geoip.db","geosite-path":"geo-assets/sagernet-sing-geosite-geosite.db",)"
    R"("rules":[{"domains":"domain:.cn,geosite:cn","ip":"geoip:cn","port":null,"protocol":null,"network":"","outbound":"bypass"}],)"
    R"("mux":{"enable":true,"padding":true,"max-streams":8,"protocol":"yamux"},)"
    R"("tls-tricks":{"enable-fragment":true,"fragment-size":"1-500","fragment-sleep":"0-500","mixed-sni-case":true,)"
    R"("enable-padding":true,"padding-size":"1-1500"},)"
    R"("warp":{"enable":true,"mode":"warp_over_proxy","wireguard-config":"[Interface]\nPrivateKey = abc",)"
    R"("license-key":"LICENSE-123","account-id":"acc-1","access-token":"tok-1","clean-ip":"162.159.192.1",)"
    R"("clean-port":2408,"noise":"1-3","noise-delay":"10-30"},)"
    R"("warp2":{"enable":false,"mode":"proxy_over_warp","wireguard-config":"","license-key":"LICENSE-456",)"
    R"("account-id":"","access-token":"","clean-ip":"","clean-port":0,"noise":"","noise-delay":""}})";
}  // namespace

// Runs both sets through one comparison. Comparing text instead of parsed JSON is what catches a
// changed member order, which a comparison of unordered objects would let through.
TEST(SingboxConfigOptionTest, CompactJsonKeepsMemberOrderAndValueForms) {
    struct Case {
        const char *name;
        SingboxConfigOption options;
        const char *json;
    };
    const Case cases[] = {{"default set", SingboxConfigOption{}, kDefaultJson},
                          {"every nested object filled", filledOptions(), kFilledJson}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.options.toCompactJson().toStdString(), c.json);
        // Counts top-level members only: mux, tls-tricks, warp and warp2 are one each, however
        // many members they hold.
        EXPECT_EQ(c.options.toJson().size(), 33u);
    }
}

// Seconds are cut, not rounded: 90900 ms is 90.9 s and gives 90, where rounding would give 91. The
// 600 s case shows that a whole number passes unchanged.
TEST(SingboxConfigOptionTest, UrlTestIntervalDropsTheFraction) {
    SingboxConfigOption o;
    o.urlTestInterval = 600s;
    EXPECT_EQ(o.toJson()["url-test-interval"], 600);
    o.urlTestInterval = 90900ms;
    EXPECT_EQ(o.toJson()["url-test-interval"], 90);
}

// Covers format() and toString(), the two forms meant for logs, against toCompactJson(), which has
// to keep the real values.
TEST(SingboxConfigOptionTest, LoggedFormsMaskWarpCredentials) {
    const SingboxConfigOption o = filledOptions();
    const QString formatted = o.format();
    const QString debugText = o.toString();
    // The list takes credentials from both warp sections. PrivateKey is searched for instead of
    // the whole configuration, whose line break would be escaped in the output and so never match.
    for (const char *secret : {"LICENSE-123", "LICENSE-456", "acc-1", "tok-1", "PrivateKey"}) {
        EXPECT_FALSE(formatted.contains(QLatin1String(secret))) << secret;
        EXPECT_FALSE(debugText.contains(QLatin1String(secret))) << secret;
    }
    EXPECT_TRUE(o.toCompactJson().contains(QStringLiteral("LICENSE-123")));

    // Indented by two spaces, masks in place of non-empty credentials, empty ones stay empty.
    const auto logged = nlohmann::ordered_json::parse(formatted.toStdString());
    // Checked on the raw text, because the parsed copy no longer knows the indentation.
    EXPECT_TRUE(formatted.startsWith(QStringLiteral("{\n  \"execute-config-as-is\": true,")));
    EXPECT_EQ(logged["warp"]["license-key"], kMaskedCredential);
    EXPECT_EQ(logged["warp2"]["license-key"], kMaskedCredential);
    EXPECT_EQ(logged["warp2"]["account-id"], "");
    // The address is not treated as a credential and stays readable in the log.
    EXPECT_EQ(logged["warp"]["clean-ip"], "162.159.192.1");

    EXPECT_TRUE(o.mux.toString().startsWith(QStringLiteral("SingboxMuxOption(enable: true, padding: true")));
    // 90900 ms is 1 minute and 30.9 seconds, printed with six fraction digits. The text form keeps
    // the fraction that the JSON drops.
    EXPECT_TRUE(debugText.contains(QStringLiteral("urlTestInterval: 0:01:30.900000")));
}

// Equality has to look into the nested objects and the rule list, and the hash has to agree with
// it.
TEST(SingboxConfigOptionTest, ValueEqualityAndHash) {
    SingboxConfigOption a = filledOptions();
    SingboxConfigOption b = filledOptions();
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // The set finds duplicates by hash and then by equality, so it shrinks to one element only if
    // both treat the two values as the same.
    EXPECT_EQ(QSet<SingboxConfigOption>({a, b}).size(), 1);

    SingboxRule other = regionRule();
    other.outbound = RuleOutbound::block;
    // Both lists hold the same two rules in opposite order. They must differ, so the order of the
    // rules is part of the value.
    a.rules = {regionRule(), other};
    b.rules = {other, regionRule()};
    EXPECT_NE(a, b);

    b = filledOptions();
    // Only the upper bound of one nested range changes, from 3 to 4, which shows that the
    // comparison reaches through warp into the range.
    b.warp.noise = OptionalRange(1, 4);
    EXPECT_NE(filledOptions(), b);
}

// Keeps three spellings of an enumeration member apart: the key used in JSON, the member's own
// name, and the text form with the type in front.
TEST(SingboxConfigEnumTest, KeysNamesAndLookups) {
    EXPECT_EQ(enumKey(WarpDetourMode::warpOverProxy), QStringLiteral("warp_over_proxy"));
    EXPECT_EQ(memberName(WarpDetourMode::warpOverProxy), QStringLiteral("warpOverProxy"));
    // Key and name can be unrelated: tun has the key "vpn", so neither can be derived from the
    // other.
    EXPECT_EQ(enumKey(ServiceMode::tun), QStringLiteral("vpn"));
    EXPECT_EQ(enumByKey<ServiceMode>(QStringLiteral("vpn-service")), ServiceMode::tunService);
    EXPECT_EQ(enumByKey<DomainStrategy>(QString()), DomainStrategy::auto_);
    // The underscore is needed in C++ because auto is a keyword; the reported name leaves it out.
    EXPECT_EQ(memberName(DomainStrategy::auto_), QStringLiteral("auto"));
    EXPECT_EQ(enumByName<singbox::LogLevel>(QStringLiteral("panic")), singbox::LogLevel::panic);
    // Lookup by name respects case and answers an unknown name with nullopt, not with a default
    // member.
    EXPECT_EQ(enumByName<MuxProtocol>(QStringLiteral("H2MUX")), std::nullopt);
    EXPECT_EQ(textForm(IPv6Mode::only), QStringLiteral("IPv6Mode.only"));
    EXPECT_EQ(typeName<TunImplementation>(), QStringLiteral("TunImplementation"));
    // tunService has a key and can be looked up, yet it is not among the choices offered here.
    EXPECT_EQ(serviceModeChoices(), (QList<ServiceMode>{ServiceMode::systemProxy, ServiceMode::tun}));
}
