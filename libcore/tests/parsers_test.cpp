// Share links, Base64, Clash YAML and core configurations read by parse().
#include "base64.h"
#include "clash_yaml.h"
#include "core_api.h"
#include "profile_parse.h"
#include "share_links.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using core::ojson;
using fixtures::TempDir;

namespace {

struct LinkCase {
    const char* name;
    std::string link;
    const char* expected;  // a JSON object whose members must all appear in the outbound
};

std::string b64(const std::string& s) { return core::encodeBase64(s); }

// Every member of `want` (recursively) is present with the same value in `got`.
void expectContains(const ojson& got, const ojson& want, const std::string& where) {
    for (auto it = want.begin(); it != want.end(); ++it) {
        ASSERT_TRUE(got.contains(it.key())) << where << ": missing " << it.key() << " in " << got.dump();
        if (it.value().is_object()) {
            expectContains(got[it.key()], it.value(), where + "." + it.key());
        } else {
            EXPECT_EQ(got[it.key()], it.value()) << where << "." << it.key();
        }
    }
}

const std::string kUuid = "b831381d-6324-4d53-ad4f-8cda48b30811";

std::vector<LinkCase> linkCases() {
    ojson vmessWs = {{"v", "2"}, {"ps", "HK 01"}, {"add", "hk.example.com"}, {"port", "443"}, {"id", kUuid}, {"aid", "0"},
                     {"scy", "auto"}, {"net", "ws"}, {"type", "none"}, {"host", "cdn.example.com"}, {"path", "/ray"},
                     {"tls", "tls"}, {"sni", "cdn.example.com"}};
    ojson vmessNumbers = {{"ps", "n"}, {"add", "1.2.3.4"}, {"port", 8080}, {"id", kUuid}, {"aid", 4}, {"net", "tcp"}};
    return {
        {"ss with Base64 user info", "ss://YWVzLTI1Ni1nY206cGFzc3dvcmQ@192.168.100.1:8888#Example1",
         R"({"type":"shadowsocks","tag":"Example1","server":"192.168.100.1","server_port":8888,"method":"aes-256-gcm","password":"password"})"},
        {"ss 2022 with percent-encoded key",
         "ss://2022-blake3-aes-256-gcm:YctPZ6U7xPPcU%2Bgp3u%2B0tx%2FtRizJN9K8y%2BuKlW2qjlI%3D@192.168.100.1:8888#Example3",
         R"({"method":"2022-blake3-aes-256-gcm","password":"YctPZ6U7xPPcU+gp3u+0tx/tRizJN9K8y+uKlW2qjlI="})"},
        {"ss legacy whole-Base64 form", "ss://" + b64("chacha20-ietf-poly1305:pw@1.2.3.4:443") + "#Legacy",
         R"({"tag":"Legacy","server":"1.2.3.4","server_port":443,"method":"chacha20-ietf-poly1305","password":"pw"})"},
        {"ss with plugin", "ss://YWVzLTEyOC1nY206dGVzdA@192.168.100.1:8888/?plugin=obfs-local%3Bobfs%3Dhttp%3Bobfs-host%3Dexample.com#Example2",
         R"({"plugin":"obfs-local","plugin_opts":"obfs=http;obfs-host=example.com"})"},
        {"vmess websocket over TLS", "vmess://" + b64(vmessWs.dump()),
         R"({"type":"vmess","tag":"HK 01","server":"hk.example.com","server_port":443,"uuid":"b831381d-6324-4d53-ad4f-8cda48b30811",
             "security":"auto","alter_id":0,"tls":{"enabled":true,"server_name":"cdn.example.com"},
             "transport":{"type":"ws","path":"/ray","headers":{"Host":"cdn.example.com"}}})"},
        {"vmess with numeric port and alter id", "vmess://" + b64(vmessNumbers.dump()), R"({"server_port":8080,"alter_id":4})"},
        {"vless reality", "vless://" + kUuid + "@jp.example.com:443?encryption=none&flow=xtls-rprx-vision&security=reality&sni=www.microsoft.com&fp=chrome&pbk=SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc&sid=6ba85179e30d4fc2&type=tcp#JP%2002",
         R"({"type":"vless","tag":"JP 02","flow":"xtls-rprx-vision","tls":{"enabled":true,"server_name":"www.microsoft.com",
             "utls":{"fingerprint":"chrome"},"reality":{"public_key":"SbVKOEMjK0sIlbwg4akyBg5mL5KZwwB-ed4eEE7YnRc","short_id":"6ba85179e30d4fc2"}}})"},
        {"vless grpc", "vless://" + kUuid + "@g.example.com:443?security=tls&type=grpc&serviceName=svc#G",
         R"({"transport":{"type":"grpc","service_name":"svc"},"tls":{"enabled":true}})"},
        {"trojan", "trojan://passw0rd@tr.example.com:443?sni=tr.example.com&allowInsecure=1#Trojan%20US",
         R"({"type":"trojan","tag":"Trojan US","password":"passw0rd","tls":{"enabled":true,"server_name":"tr.example.com","insecure":true}})"},
        {"trojan on an IPv6 literal", "trojan://pw@[2001:db8::1]:443#v6", R"({"server":"2001:db8::1","server_port":443})"},
        {"trojan without a name", "trojan://pw@host.example:443", R"({"tag":"host.example:443"})"},
        {"tuic", "tuic://" + kUuid + ":pass@tuic.example.com:443?congestion_control=bbr&alpn=h3&sni=tuic.example.com&udp_relay_mode=native#TUIC",
         R"({"type":"tuic","uuid":"b831381d-6324-4d53-ad4f-8cda48b30811","password":"pass","congestion_control":"bbr","udp_relay_mode":"native",
             "tls":{"server_name":"tuic.example.com"}})"},
        {"hysteria", "hysteria://hy.example.com:443?protocol=udp&auth=secret&peer=hy.example.com&insecure=1&upmbps=100&downmbps=200&alpn=h3#HY",
         R"({"type":"hysteria","up_mbps":100,"down_mbps":200,"auth_str":"secret","tls":{"server_name":"hy.example.com","insecure":true}})"},
        {"hy2 with obfuscation", "hy2://letmein@hy2.example.com:8443/?sni=hy2.example.com&obfs=salamander&obfs-password=gawrgura#HY2",
         R"({"type":"hysteria2","server_port":8443,"password":"letmein","obfs":{"type":"salamander","password":"gawrgura"}})"},
        {"hysteria2 with port hopping", "hysteria2://pw@h.example.com:443,5000-6000/?sni=x#Hop", R"({"server_port":443})"},
        {"socks5 with user", "socks5://user:pass@127.0.0.1:1080#S5",
         R"({"type":"socks","tag":"S5","username":"user","password":"pass","server_port":1080})"},
        {"socks with Base64 user info", "socks://dXNlcjpwYXNz@1.2.3.4:1080#S", R"({"username":"user","password":"pass"})"},
        {"http with user", "http://u:p@proxy.example.com:8080#H", R"({"type":"http","username":"u","password":"p"})"},
        {"https", "https://proxy.example.com:443#HS", R"({"type":"http","tls":{"enabled":true}})"},
        {"wireguard", "wireguard://cHJpdmF0ZQ%3D%3D@wg.example.com:51820?publickey=cHVibGlj&address=10.0.0.2/32,fd00::2/128&mtu=1280&reserved=1,2,3#WG",
         R"({"type":"wireguard","private_key":"cHJpdmF0ZQ==","peer_public_key":"cHVibGlj","mtu":1280})"},
        {"wg short scheme", "wg://a2V5@wg.example.com:51820?publickey=cHVi#W", R"({"type":"wireguard"})"},
        {"ssh", "ssh://root:pw@ssh.example.com:22?hk=ssh-ed25519%20AAAA#SSH", R"({"type":"ssh","user":"root","password":"pw"})"},
    };
}

TEST(ShareLinks, ReadsRealWorldLinks) {
    for (const auto& c : linkCases()) {
        core::LinkOutcome out = core::parseShareLink(c.link);
        ASSERT_TRUE(out.ok) << c.name << ": " << out.error;
        expectContains(out.outbound, ojson::parse(c.expected), c.name);
    }
    auto wg = core::parseShareLink(linkCases()[19].link).outbound;
    EXPECT_EQ(wg["local_address"], ojson::parse(R"(["10.0.0.2/32","fd00::2/128"])"));
    EXPECT_EQ(wg["reserved"], ojson::parse("[1,2,3]"));
}

TEST(ShareLinks, RefusesMalformedLinksWithoutRepeatingThem) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"vmess://not-base64!!", "not Base64"},
        {"vmess://" + b64("[1,2]"), "not a JSON object"},
        {"vmess://" + b64(R"({"add":"h","port":"0","id":"x"})"), "server or port"},
        {"ss://YWVz@host.example:1", "method or password"},
        {"ss://%%%@host.example:1", "not readable"},
        {"trojan://secretpw@host.example:99999", "server or port"},
        {"trojan://secretpw@:443", "server or port"},
        {"vless://@host.example:443", "user id"},
        {"wg://secretkey@host.example:51820", "key is missing"},
        {"ssr://secretstuff", "not supported"},
        {"ssh://@host.example:22", "user is missing"},
        {"no link at all", "not a link"},
    };
    for (const auto& [link, reason] : cases) {
        core::LinkOutcome out = core::parseShareLink(link);
        EXPECT_FALSE(out.ok) << link;
        EXPECT_NE(out.error.find(reason), std::string::npos) << link << " -> " << out.error;
        EXPECT_EQ(out.error.find("secret"), std::string::npos) << out.error;
    }
}

TEST(Base64, DecodesStandardUrlSafePaddedUnpaddedAndWrapped) {
    const std::string text = "ss://a?b>c~~\xff";  // bytes that differ between the two alphabets
    std::string standard = core::encodeBase64(text);
    std::string urlSafe = standard;
    for (auto& c : urlSafe) c = c == '+' ? '-' : c == '/' ? '_' : c;
    std::string unpadded = standard.substr(0, standard.find('='));
    std::string wrapped = standard.substr(0, 4) + "\r\n" + standard.substr(4, 4) + "\n " + standard.substr(8);
    for (const auto& encoded : {standard, urlSafe, unpadded, wrapped}) {
        auto decoded = core::decodeBase64(encoded);
        ASSERT_TRUE(decoded.has_value()) << encoded;
        EXPECT_EQ(*decoded, text);
    }
    for (const char* bad : {"", "====", "abc*", "QQ==QQ", "Q", "QQ==="}) EXPECT_FALSE(core::decodeBase64(bad).has_value()) << bad;
}

const char* kClashProfile = R"(port: 7890
mode: rule
proxies:
  - name: "🇭🇰 HK 01"
    type: ss
    server: hk.example.com
    port: 8388
    cipher: aes-256-gcm
    password: "pa:ss"
  - {name: JP WS, type: vmess, server: jp.example.com, port: 443, uuid: b831381d-6324-4d53-ad4f-8cda48b30811, alterId: 0, cipher: auto, tls: true, servername: cdn.example.com, network: ws, ws-opts: {path: /ray, headers: {Host: cdn.example.com}}}
  - name: US Trojan
    type: trojan
    server: us.example.com
    port: 443
    password: pw
    sni: us.example.com
    skip-cert-verify: true
  - name: SG HY2
    type: hysteria2
    server: sg.example.com
    port: 8443
    password: pw
    obfs: salamander
    obfs-password: x
  - name: Old SSR
    type: ssr
    server: ssr.example.com
    port: 1
  - name: Local SOCKS
    type: socks5
    server: 127.0.0.1
    port: 1080
    username: u
    password: p
proxy-groups:
  - name: Proxy
    type: select
    proxies: [🇭🇰 HK 01, JP WS]
)";

TEST(ClashProfile, ConvertsProxiesAndSkipsUnsupportedOnes) {
    core::ClashOutcome out = core::parseClashProfile(kClashProfile);
    ASSERT_TRUE(out.isClash);
    ASSERT_TRUE(out.error.empty()) << out.error;
    ASSERT_EQ(out.outbounds.size(), 5u);
    EXPECT_EQ(out.refused, 1u);
    EXPECT_NE(out.firstError.find("ssr"), std::string::npos);
    expectContains(out.outbounds[0], ojson::parse(R"({"tag":"🇭🇰 HK 01","type":"shadowsocks","method":"aes-256-gcm","password":"pa:ss","server_port":8388})"), "ss");
    expectContains(out.outbounds[1], ojson::parse(R"({"type":"vmess","tls":{"server_name":"cdn.example.com"},"transport":{"type":"ws","path":"/ray","headers":{"Host":"cdn.example.com"}}})"), "vmess");
    expectContains(out.outbounds[2], ojson::parse(R"({"type":"trojan","tls":{"insecure":true,"server_name":"us.example.com"}})"), "trojan");
    expectContains(out.outbounds[3], ojson::parse(R"({"type":"hysteria2","obfs":{"type":"salamander","password":"x"}})"), "hy2");
    expectContains(out.outbounds[4], ojson::parse(R"({"type":"socks","username":"u","password":"p"})"), "socks");
}

TEST(ClashProfile, ReportsUnreadableYaml) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"proxies:\n  - name: [unclosed\n", "not readable"},
        {"proxies: 5\n", "not a list"},
        {"proxies:\n" + std::string(5000, '[') + "\n", "not readable"},
    };
    for (const auto& [yaml, reason] : cases) {
        core::ClashOutcome out = core::parseClashProfile(yaml);
        EXPECT_NE(out.error.find(reason), std::string::npos) << out.error;
    }
    EXPECT_FALSE(core::parseClashProfile("port: 7890\n").isClash);
}

TEST(ProfileConversion, AcceptsEveryFormat) {
    std::string links = "# profile-title: Mine\r\n// comment\r\n\r\ntrojan://pw@a.example:443#A\r\nss://YWVzLTI1Ni1nY206cGFzc3dvcmQ@b.example:8388#B\r\n";
    ojson singbox = fixtures::config(ojson::array({fixtures::socksOutbound("S", 1080)}));
    struct Case {
        const char* name;
        std::string content;
        const char* format;
        size_t outbounds;
    } cases[] = {
        {"plain links with comments", links, "links", 5},
        {"Base64 of links", core::encodeBase64(links), "base64+links", 5},
        {"Base64 of links, URL-safe and wrapped", [&] {
             std::string e = core::encodeBase64(links + "?>?>");
             for (auto& c : e) c = c == '+' ? '-' : c == '/' ? '_' : c;
             while (!e.empty() && e.back() == '=') e.pop_back();
             return e.substr(0, 20) + "\n" + e.substr(20);
         }(), "base64+links", 5},
        {"Clash YAML", kClashProfile, "clash", 8},
        {"core configuration", singbox.dump(), "config", 4},
        {"Base64 of a core configuration", core::encodeBase64(singbox.dump()), "base64+config", 4},
        {"core configuration with a byte-order mark", "\xEF\xBB\xBF" + singbox.dump(), "config", 4},
    };
    for (const auto& c : cases) {
        core::ProfileOutcome out = core::convertProfile(c.content);
        ASSERT_TRUE(out.ok) << c.name << ": " << out.error;
        EXPECT_EQ(out.format, c.format) << c.name;
        EXPECT_EQ(out.config["outbounds"].size(), c.outbounds) << c.name;
        EXPECT_EQ(core::checkCoreConfig(out.config), "") << c.name;
    }
}

TEST(ProfileConversion, KeepsTagsUniqueAndClearOfTheCoresOwnGroups) {
    core::ProfileOutcome out = core::convertProfile(
        "trojan://pw@a.example:443#HK\ntrojan://pw@b.example:443#HK\ntrojan://pw@c.example:443#select\ntrojan://pw@d.example:443#direct\n");
    ASSERT_TRUE(out.ok) << out.error;
    std::vector<std::string> tags;
    for (const auto& o : out.config["outbounds"]) tags.push_back(o["tag"]);
    EXPECT_EQ(tags, (std::vector<std::string>{"HK", "HK §2", "select §2", "direct §2", "direct", "block", "dns-out"}));
}

TEST(ProfileConversion, RefusesBadContentWithAReason) {
    ojson dupTags = fixtures::config(ojson::array({fixtures::socksOutbound("S", 1), fixtures::socksOutbound("S", 2)}));
    ojson badMember = fixtures::config(ojson::array({{{"tag", "G"}, {"type", "selector"}, {"outbounds", {"nope"}}}}));
    ojson reserved = fixtures::config(ojson::array({fixtures::socksOutbound("auto", 1)}));
    ojson noPort = fixtures::config(ojson::array({{{"tag", "V"}, {"type", "vmess"}, {"server", "h"}}}));
    ojson unknownType = fixtures::config(ojson::array({{{"tag", "X"}, {"type", "teleport"}}}));
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "empty"},
        {" \n\t ", "empty"},
        {"{\"outbounds\": [", "not valid JSON"},
        {"{\"inbounds\": []}", "no \"outbounds\""},
        {"{\"outbounds\": []}", "no outbounds"},
        {"{\"outbounds\": [5]}", "not an object"},
        {dupTags.dump(), "used twice"},
        {badMember.dump(), "unknown member"},
        {reserved.dump(), "reserved"},
        {noPort.dump(), "server_port"},
        {unknownType.dump(), "unknown type"},
        {"{" + std::string(100000, '[') , "nested too deeply"},
        {"trojan://secretpw@:1\nvmess://zzz\n", "no usable share links"},
        {"just some words", "neither"},
        {std::string(core::kMaxProfileBytes + 1, 'a'), "16 MiB"},
    };
    for (const auto& [content, reason] : cases) {
        core::ProfileOutcome out = core::convertProfile(content);
        EXPECT_FALSE(out.ok) << reason;
        EXPECT_NE(out.error.find(reason), std::string::npos) << "want " << reason << ", got " << out.error;
        EXPECT_EQ(out.error.find("secretpw"), std::string::npos);
    }
}

TEST(ProfileConversion, AcceptsTheEmergencySocksConfiguration) {
    // The shape the client builds from the bootstrap document's SOCKS servers.
    std::string text =
        R"({"log":{},"dns":{},"inbounds":[],"outbounds":[{"tag":"direct","type":"direct"},{"tag":"block","type":"block"},)"
        R"({"tag":"dns-out","type":"dns"},{"tag":"s1","type":"socks","server":"socks.example.com:8080/x","server_port":1080,)"
        R"("username":"u","password":"p"},{"tag":"s2","type":"socks","server":"1.2.3.4","server_port":1081}],"route":{},"experimental":{}})";
    core::ProfileOutcome out = core::convertProfile(text);
    ASSERT_TRUE(out.ok) << out.error;
    EXPECT_EQ(out.config["outbounds"].size(), 5u);
}

TEST(ParseFunction, WritesTheConfigurationAtomicallyWithOwnerOnlyMode) {
    TempDir dir;
    std::string temp = dir.file("p.tmp"), path = dir.file("p.json");
    fixtures::writeFile(temp, "trojan://pw@a.example:443#A\n");
    ASSERT_STREQ(parse(path.c_str(), temp.c_str(), 0), "");
    ojson written = ojson::parse(fixtures::readFile(path));
    EXPECT_EQ(written["outbounds"][0]["tag"], "A");
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A refused profile leaves the earlier configuration as it was, and no stray file.
    fixtures::writeFile(temp, "nothing useful");
    std::string before = fixtures::readFile(path);
    EXPECT_STRNE(parse(path.c_str(), temp.c_str(), 0), "");
    EXPECT_EQ(fixtures::readFile(path), before);
    EXPECT_NE(std::string(parse(path.c_str(), dir.file("missing.tmp").c_str(), 0)).find("cannot read the profile"), std::string::npos);
    fixtures::writeFile(temp, "trojan://pw@a.example:443#A\n");
    EXPECT_NE(std::string(parse(dir.file("no/such/dir/p.json").c_str(), temp.c_str(), 0)).find("cannot write"), std::string::npos);
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
    EXPECT_EQ(files, 2);
}

}  // namespace
