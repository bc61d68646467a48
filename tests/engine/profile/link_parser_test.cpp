#include "engine/profile/link_parser.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using LinkParser::Link;

namespace LinkParser {
void PrintTo(const Link &l, std::ostream *os) {
    *os << "{name: \"" << l.name.toStdString() << "\", url: \"" << l.url.toStdString() << "\"}";
}
}  // namespace LinkParser

namespace {
struct LinkCase {
    const char *text;
    std::optional<Link> expected;
};

void PrintTo(const LinkCase &c, std::ostream *os) { *os << c.text; }
}  // namespace

class SimpleLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(SimpleLinkTest, AcceptsOnlyPublicWebAddresses) {
    EXPECT_EQ(LinkParser::simple(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SimpleLinkTest,
    ::testing::Values(
        LinkCase{"https://sub.example.com/api?token=abc&name=My+Sub%21",
                 Link{"My Sub!", "https://sub.example.com/api?token=abc&name=My+Sub%21"}},
        LinkCase{"  HTTPS://Sub.Example.com/s  ", Link{"", "https://sub.example.com/s"}},
        LinkCase{"http://8.8.8.8:8080/sub", Link{"", "http://8.8.8.8:8080/sub"}},
        LinkCase{"http://127.0.0.1/sub", std::nullopt},
        LinkCase{"http://192.168.1.10/sub", std::nullopt},
        LinkCase{"http://10.0.0.1/sub", std::nullopt},
        LinkCase{"http://172.16.0.1/sub", std::nullopt},
        LinkCase{"http://localhost:9090/sub", std::nullopt},
        LinkCase{"file:///etc/passwd", std::nullopt},
        LinkCase{"vmess://eyJhZGQiOiIxLjIuMy40In0=", std::nullopt},
        LinkCase{"clash://install-config?url=https%3A%2F%2Fexample.com%2Fs", std::nullopt},
        LinkCase{"not a link", std::nullopt}));

class DeepLinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(DeepLinkTest, AcceptsOnlySupportedSchemesHostsAndWebAddresses) {
    EXPECT_EQ(LinkParser::deep(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeepLinkTest,
    ::testing::Values(
        // The query rows: "url" decoded (a plus sign is a blank), "name" or "".
        LinkCase{"clash://install-config?url=https%3A%2F%2Fexample.com%2Fsub%3Ftoken%3Da%2Bb&name=My+Sub",
                 Link{"My Sub", "https://example.com/sub?token=a+b"}},
        LinkCase{"clash://install-config?url=https%3A%2F%2Fexample.com%2Fsub", Link{"", "https://example.com/sub"}},
        LinkCase{"clashmeta://install-config?url=http://example.com/s&name=%E6%9D%B1%E4%BA%AC",
                 Link{"東京", "http://example.com/s"}},
        LinkCase{"sing-box://import-remote-profile?url=https%3A%2F%2Fexample.com%2Fs#x",
                 Link{"", "https://example.com/s"}},
        LinkCase{"varcel://install-sub?url=https%3A%2F%2Fexample.com%2Fs", Link{"", "https://example.com/s"}},
        LinkCase{"VARCEL://Install-Config?url=https%3A%2F%2Fexample.com%2Fs", Link{"", "https://example.com/s"}},
        // The import row: path, query and fragment as they are.
        LinkCase{"varcel://import/https://example.com/sub?token=abc&flag=1#Home",
                 Link{"Home", "https://example.com/sub?token=abc&flag=1"}},
        LinkCase{"varcel://import/https://example.com/sub?", Link{"", "https://example.com/sub?"}},
        LinkCase{"varcel://import/https://example.com/sub", Link{"", "https://example.com/sub"}},
        // Another scheme or host.
        LinkCase{"clash://install-sub?url=https%3A%2F%2Fexample.com%2Fs", std::nullopt},
        LinkCase{"sing-box://install-config?url=https%3A%2F%2Fexample.com%2Fs", std::nullopt},
        LinkCase{"varcel://import-remote-profile?url=https%3A%2F%2Fexample.com%2Fs", std::nullopt},
        LinkCase{"other://install-config?url=https%3A%2F%2Fexample.com%2Fs", std::nullopt},
        LinkCase{"clash://user@install-config?url=https%3A%2F%2Fexample.com%2Fs", std::nullopt},
        LinkCase{"clash://install-config:80?url=https%3A%2F%2Fexample.com%2Fs", std::nullopt},
        LinkCase{"clash:install-config?url=https%3A%2F%2Fexample.com%2Fs", std::nullopt},
        LinkCase{"https://example.com/install-config?url=https%3A%2F%2Fexample.com%2Fs", std::nullopt},
        // No address, an ambiguous one, or one that is not http(s).
        LinkCase{"varcel://install-config", std::nullopt},
        LinkCase{"varcel://install-config?name=x", std::nullopt},
        LinkCase{"clash://install-config?url=", std::nullopt},
        LinkCase{"clash://install-config?url=https%3A%2F%2Fa.com&url=https%3A%2F%2Fb.com", std::nullopt},
        LinkCase{"clash://install-config?url=file%3A%2F%2F%2Fetc%2Fpasswd", std::nullopt},
        LinkCase{"clash://install-config?url=file:///etc/passwd", std::nullopt},
        LinkCase{"clash://install-config?url=javascript%3Aalert(1)", std::nullopt},
        LinkCase{"clash://install-config?url=ftp%3A%2F%2Fexample.com%2Fs", std::nullopt},
        LinkCase{"clash://install-config?url=https%3A%2F%2F", std::nullopt},
        LinkCase{"clash://install-config?url=https%3A%2F%2Fexample.com%2F%FF", std::nullopt},
        LinkCase{"varcel://import/file:///etc/passwd#Home", std::nullopt},
        LinkCase{"varcel://import", std::nullopt},
        LinkCase{"", std::nullopt}));

TEST(LinkParserTest, ParseTriesTheWebAddressFirstThenTheDeepLink) {
    // A web address whose query looks like a deep link's is taken as itself.
    EXPECT_EQ(LinkParser::parse("https://example.com/install-config?url=https%3A%2F%2Fother.com&name=A"),
              (Link{"A", "https://example.com/install-config?url=https%3A%2F%2Fother.com&name=A"}));
    EXPECT_EQ(LinkParser::parse("clash://install-config?url=https%3A%2F%2Fexample.com%2Fs&name=A"),
              (Link{"A", "https://example.com/s"}));
    EXPECT_EQ(LinkParser::parse("vless://uuid@1.2.3.4:443#x"), std::nullopt);
}

TEST(LinkParserTest, OverlongTextsAreNeverLinks) {
    const QString longPath(LinkParser::maxLinkLength, QLatin1Char('a'));
    const QString web = "https://example.com/" + longPath;
    const QString deepLink = "varcel://install-sub?url=https%3A%2F%2Fexample.com%2F" + longPath;
    EXPECT_EQ(LinkParser::simple(web), std::nullopt);
    EXPECT_EQ(LinkParser::deep(deepLink), std::nullopt);
    EXPECT_EQ(LinkParser::parse(deepLink), std::nullopt);
    // Just under the bound still counts.
    EXPECT_TRUE(LinkParser::simple(web.left(LinkParser::maxLinkLength)).has_value());
}

TEST(SafeDecodeBase64, DecodesBase64OfUtf8TextAndLeavesEverythingElseAlone) {
    const struct {
        QString text, expected;
    } cases[] = {
        {"aGVsbG8=", "hello"},
        {"aGVs\r\nbG8=\n", "hello"},        // line breaks of wrapped Base64
        {"5p2x5Lqs", QString::fromUtf8("東京")},
        {"Pz8_", "???"},                    // the URL alphabet
        {"/w==", "/w=="},                   // Base64, but of no UTF-8 text
        {"hello world!", "hello world!"},
        {"vmess://abc", "vmess://abc"},
        {QString::fromUtf8("東京"), QString::fromUtf8("東京")},
        {"", ""},
        {" \n", " \n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(safeDecodeBase64(c.text), c.expected) << c.text.toStdString();
}

namespace {
struct ContentCase {
    const char *content;
    const char *name;
};
void PrintTo(const ContentCase &c, std::ostream *os) { *os << c.content; }
}  // namespace

class ProtocolNameTest : public ::testing::TestWithParam<ContentCase> {};

TEST_P(ProtocolNameTest, NamesTheContentByItsFirstKnownLinkOrItsTitleLine) {
    const QString content = QString::fromUtf8(GetParam().content);
    const auto result = LinkParser::protocol(content);
    ASSERT_TRUE(result) << result.error().toString().toStdString();
    EXPECT_EQ(result->name, QString::fromUtf8(GetParam().name));
    EXPECT_EQ(result->content, content);  // plain content comes back as it is
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ProtocolNameTest,
    ::testing::Values(
        ContentCase{"vmess://eyJhZGQiOiIxLjIuMy40In0=#Named\ntrojan://pw@1.2.3.4:443#Tokyo", "VMess"},
        ContentCase{"trojan://pw@1.2.3.4:443#Tokyo\nvmess://eyJhZGQiOiIxLjIuMy40In0=", "Tokyo"},
        ContentCase{"ss://YWVzLTI1Ni1nY206cA@1.2.3.4:8388", "Shadowsocks"},
        ContentCase{"ssconf://example.com/s.json", "Shadowsocks"},
        ContentCase{"vless://uuid@1.2.3.4:443?type=tcp", "VLESS"},
        ContentCase{"trojan://pw@1.2.3.4:443", "Trojan"},
        ContentCase{"tuic://uuid:pw@1.2.3.4:443", "TUIC"},
        ContentCase{"hy2://pw@1.2.3.4:443", "Hysteria2"},
        ContentCase{"hysteria2://pw@1.2.3.4:443#", "Hysteria2"},  // an empty "#" name is none
        ContentCase{"hy://1.2.3.4:443", "Hysteria"},
        ContentCase{"hysteria://1.2.3.4:443", "Hysteria"},
        ContentCase{"ssh://user@1.2.3.4:22", "SSH"},
        ContentCase{"wg://key@1.2.3.4:51820#Office%20VPN", "Office VPN"},
        ContentCase{"warp://auto", "Warp"},
        ContentCase{"TROJAN://pw@1.2.3.4:443#%E6%9D%B1%E4%BA%AC", "東京"},
        ContentCase{"trojan://pw@1.2.3.4:443#Tokyo\r\nvless://u@h:1#Osaka\r\n", "Tokyo"},
        // Unknown schemes and text are passed over.
        ContentCase{"https://example.com/sub\nnot a link\nwg://key@1.2.3.4:51820", "WireGuard"},
        ContentCase{"proxies:\n  - name: a\n    type: ss", "Unknown"},
        ContentCase{"", "Unknown"},
        // A title comment line names the content, unless it is the default name.
        ContentCase{"#profile-title: My Title\nfoo://x", "My Title"},
        ContentCase{"//profile-title: base64:5p2x5Lqs\nvless://u@h:1#Osaka", "東京"},
        ContentCase{"#profile-title: Remote Profile\nvless://u@h:1#Osaka", "Osaka"},
        ContentCase{"#content-disposition: attachment; filename=\"work.yaml\"\nvless://u@h:1", "work.yaml"},
        ContentCase{"1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n#profile-title: Too Late\nvless://u@h:1", "VLESS"}));

TEST(ProtocolContent, Base64ContentIsAnsweredDecodedWithItsTitle) {
    const QString plain = QString::fromUtf8("#profile-title: Work\ntrojan://pw@1.2.3.4:443#Tokyo\n");
    const auto result = LinkParser::protocol(QString::fromLatin1(plain.toUtf8().toBase64()));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (LinkParser::ProtocolContent{plain, "Work"}));
}

TEST(ProtocolContent, AnUndecodableNameOrAMalformedCommentLineIsAnError) {
    for (const char *content : {
             "trojan://pw@1.2.3.4:443#%FF",
             "vmess://eyJhZGQiOiIxLjIuMy40In0=\ntrojan://pw@1.2.3.4:443#%E6%9D",  // also after a name was found
             "#profile-update-interval: soon\nvless://u@h:1",
             "#subscription-userinfo: upload=1; download\nvless://u@h:1",
             "#profile-title: base64:%%%\nvless://u@h:1",
         }) {
        const auto result = LinkParser::protocol(QString::fromUtf8(content));
        ASSERT_FALSE(result) << content;
        EXPECT_TRUE(result.error().as<ProfileUnexpectedFailure>()) << content;
    }
}

TEST(ProtocolContent, LargeContentIsNamedInLinearTime) {
    // Pasted content may be as large as the core takes (16 MiB).
    QString many;
    for (int i = 0; many.size() < 16 * 1024 * 1024; ++i)
        many += QStringLiteral("vless://uuid@1.2.3.4:443?type=tcp&security=tls#node-%1\n").arg(i);
    QElapsedTimer timer;
    timer.start();
    auto result = LinkParser::protocol(many);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, "node-0");
    const QString oneLine = "trojan://" + QString(16 * 1024 * 1024, QLatin1Char('a'));
    result = LinkParser::protocol(oneLine);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->name, "Trojan");
    EXPECT_LT(timer.elapsed(), 20000);
}
