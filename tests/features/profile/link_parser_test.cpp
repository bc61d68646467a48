/*
 * Checks how pasted texts and links from other apps become a name and an address, or nothing. Two
 * tables feed the parser's two readers, one for plain web addresses and one for app links that
 * wrap such an address. A third test fixes the order in which the combined reader tries them, and
 * the last one the length limit all of them share. Each refusal is an empty optional, with no
 * reason attached.
 */
#include "features/profile/link_parser.h"

#include <gtest/gtest.h>

using LinkParser::Link;

namespace LinkParser {
// The printer has to live in the type's own namespace, because the test library finds it by the
// argument's type. Without it a failure would show raw bytes.
void PrintTo(const Link &l, std::ostream *os) {
    *os << "{name: \"" << l.name.toStdString() << "\", url: \"" << l.url.toStdString() << "\"}";
}
}  // namespace LinkParser

namespace {
struct LinkCase {
    const char *text;
    // Empty means that the text must be refused.
    std::optional<Link> expected;
};

// Names a case by its input text in the test output.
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

// Compares name and address together, so a right address with a wrong name fails too.
TEST_P(DeepLinkTest, AcceptsOnlySupportedSchemesHostsAndWebAddresses) {
    EXPECT_EQ(LinkParser::deep(QString::fromUtf8(GetParam().text)), GetParam().expected);
}

// The address is decoded exactly once: token%3Da%2Bb becomes token=a+b, where the plus stays,
// while the bare plus in My+Sub becomes a blank. Each scheme has its own hosts, so install-sub
// works with varcel but not with clash. In the import form the part after # becomes the name and
// leaves the address; in the query form it is ignored. A doubled url is refused rather than
// picking one, and so is %FF, which is not valid UTF-8.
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
    // This is no web address, so the first reader gives nothing and the second one unwraps the
    // inner address.
    EXPECT_EQ(LinkParser::parse("clash://install-config?url=https%3A%2F%2Fexample.com%2Fs&name=A"),
              (Link{"A", "https://example.com/s"}));
    // Neither reader knows this scheme, so the combined result is empty as well.
    EXPECT_EQ(LinkParser::parse("vless://uuid@1.2.3.4:443#x"), std::nullopt);
}

TEST(LinkParserTest, OverlongTextsAreNeverLinks) {
    // The path alone is as long as the limit, so any prefix puts the whole text over it. The last
    // check cuts the web address to exactly maxLinkLength characters and expects it to pass, so
    // the limit itself is still allowed.
    const QString longPath(LinkParser::maxLinkLength, QLatin1Char('a'));
    const QString web = "https://example.com/" + longPath;
    // Apart from its length this link is well formed, with a known scheme, host and address, so
    // only the limit can refuse it.
    const QString deepLink = "varcel://install-sub?url=https%3A%2F%2Fexample.com%2F" + longPath;
    EXPECT_EQ(LinkParser::simple(web), std::nullopt);
    EXPECT_EQ(LinkParser::deep(deepLink), std::nullopt);
    EXPECT_EQ(LinkParser::parse(deepLink), std::nullopt);
    // Just under the bound still counts.
    EXPECT_TRUE(LinkParser::simple(web.left(LinkParser::maxLinkLength)).has_value());
}
