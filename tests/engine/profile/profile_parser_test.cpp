/*
 * Checks how a subscription's link, response headers and body comment lines turn into a profile.
 * The data passes SubscriptionHeaderReader first: fromResponse keeps the headers it knows, and
 * populateHeaders adds missing ones from the body when fewer than four were found.
 * ProfileParser::parse then takes the name, the interval and the usage figures from that map. Two
 * outcomes are kept apart throughout: a header of broken form fails the whole parse, while a
 * well-formed one with unusable figures only leaves its information out or falls back to a
 * default.
 */
#include "engine/profile/link_parser.h"
#include "engine/profile/profile_parser.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {
QString b64(const QByteArray &bytes) { return QString::fromLatin1(bytes.toBase64()); }

// The map is keyed by lower-case header name and holds a list of values, since a header may come
// more than once; this builds the plain case of one name with one value.
SubscriptionHeaders one(const QString &name, const QString &value) { return {{name, {value}}}; }

// Stands for the total when the header gives 0, a negative number or no number.
constexpr qint64 kUnlimited = std::numeric_limits<qint64>::max();
// The same fallback for the expiry. The product, 92233720368000, needs 64 bits, hence the qint64
// before multiplying.
const QDateTime kNoExpiry = QDateTime::fromMSecsSinceEpoch(qint64(92233720368) * 1000);
}  // namespace

TEST(ProfileParser, NamesTheProfileFromTitleFileNameFragmentOrPathButNeverTheQuery) {
    const QString link = "https://example.com/api/sub.yaml?token=secret";
    struct Case {
        const char *what;
        QString url;
        SubscriptionHeaders headers;
        QString name;
    };
    // The sources rank as title, file name, fragment, last path piece. Only the path piece loses
    // its extension: "sub.yaml" gives "sub", but the file name "nodes.yaml" stays whole. A Base64
    // title of blanks still counts as given, so it ends at "Remote Profile" and not at the path's
    // "sub". %FF is no UTF-8, so that file name gives way to the quoted one.
    const QList<Case> cases{
        {"trimmed title", link, one("profile-title", "  My Sub "), "My Sub"},
        {"Base64 title, not trimmed", link, one("profile-title", "base64:" + b64(" 中文 名")), " 中文 名"},
        {"Base64 title of blanks", link, one("profile-title", "base64:" + b64("   ")), "Remote Profile"},
        {"quoted file name", link, one("content-disposition", R"(attachment; filename="nodes.yaml")"), "nodes.yaml"},
        {"RFC 5987 file name first", link,
         one("content-disposition", R"(attachment; filename="plain.yaml"; filename*=UTF-8''%E4%B8%AD%E6%96%87.yaml)"),
         "中文.yaml"},
        {"broken RFC 5987 name falls back to the quoted one", link,
         one("content-disposition", R"(attachment; filename="plain.yaml"; filename*=UTF-8''%FF)"), "plain.yaml"},
        {"title before file name", link,
         SubscriptionHeaders{{"profile-title", {"T"}}, {"content-disposition", {R"(filename="f")"}}}, "T"},
        {"fragment, not decoded", "https://example.com/sub?token=secret#Home%20Sub", {}, "Home%20Sub"},
        {"path piece without extension and query", link, {}, "sub"},
        {"path piece without query", "https://example.com/api/v1/client/subscribe?token=secret", {}, "subscribe"},
        {"link ending in a slash", "https://example.com/sub/", {}, "Remote Profile"},
        {"a title given twice (joined by the network layer) is not read", link,
         SubscriptionHeaderReader::fromResponse({{"Profile-Title", "A, B"}}), "sub"},
        {"a title header given twice is not read", link, SubscriptionHeaders{{"profile-title", {"A", "B"}}}, "sub"},
    };
    for (const auto &c : cases) {
        const auto profile = ProfileParser::parse(c.url, c.headers);
        ASSERT_TRUE(profile) << c.what;
        EXPECT_EQ(profile->name, c.name) << c.what;
        EXPECT_EQ(profile->url, c.url) << c.what;
        EXPECT_FALSE(profile->active);
        // No case carries subscription-userinfo, so there is nothing to build the info from.
        EXPECT_FALSE(profile->subInfo);
    }
    // Each parse makes a new id, so the same link parsed twice gives two distinct profiles.
    EXPECT_NE(ProfileParser::parse(link, {})->id, ProfileParser::parse(link, {})->id);
}

TEST(ProfileParser, MalformedHeadersFailWithoutTheLinkInTheError) {
    const QString link = "https://example.com/sub?token=secret";
    // The two title cases fail at different steps: "%%%" cannot be decoded as Base64, while ff fe
    // decodes but is not UTF-8. The closing ";" fails because splitting there leaves a last, empty
    // part without "=".
    const QList<QPair<const char *, SubscriptionHeaders>> cases{
        {"title not Base64", one("profile-title", "base64:%%%")},
        {"title not UTF-8", one("profile-title", "base64:" + b64("\xff\xfe"))},
        {"interval with a unit", one("profile-update-interval", "24h")},
        {"interval not whole", one("profile-update-interval", "1.5")},
        {"userinfo part without =", one("subscription-userinfo", "upload=1; download")},
        {"userinfo ending in ;", one("subscription-userinfo", "upload=1;download=2;total=3;expire=4;")},
    };
    for (const auto &[what, headers] : cases) {
        const auto profile = ProfileParser::parse(link, headers);
        ASSERT_FALSE(profile) << what;
        EXPECT_TRUE(profile.error().isUnexpected()) << what;
        // The link's query can hold an access token, so an error must not quote the link.
        EXPECT_FALSE(profile.error().toString().contains("secret")) << what;
    }
}

TEST(ProfileParser, ReadsSubscriptionInfo) {
    struct Case {
        QString text;
        std::optional<SubscriptionInfo> info;
    };
    // Leaves the last two members empty: the text parsed here is the userinfo header alone, and
    // the addresses have headers of their own.
    const auto info = [](qint64 up, qint64 down, qint64 total, QDateTime expire) {
        return std::optional(SubscriptionInfo{up, down, total, expire, std::nullopt, std::nullopt});
    };
    // All four keys must be present, and upload and download must be numbers, or there is no info,
    // though the parse still succeeds. Total and expire may be unusable and then take their
    // fallbacks. Fractions are cut (1.9 gives 1), exponents are read (2e3 gives 2000), the last of
    // two equal keys wins, and text after a second "=" is ignored. For the expiry, 253402300799 is
    // still seconds, 1735689600123 is above that and so milliseconds, and 253402300800000
    // milliseconds is one second past the bound, so no expiry.
    const QList<Case> cases{
        {" upload = 1 ;download= 2; total =3; expire= 4", info(1, 2, 3, QDateTime::fromMSecsSinceEpoch(4000))},
        {"upload=1;download=2;total=0;expire=0", info(1, 2, kUnlimited, kNoExpiry)},
        {"upload=1;download=2;total=lots;expire=", info(1, 2, kUnlimited, kNoExpiry)},
        {"upload=1.9;download=2e3;total=3;expire=4=5", info(1, 2000, 3, QDateTime::fromMSecsSinceEpoch(4000))},
        {"upload=1;upload=7;download=2;total=3;expire=4", info(7, 2, 3, QDateTime::fromMSecsSinceEpoch(4000))},
        {"upload=1;download=2", std::nullopt},
        {"upload=1;download=2;total=3", std::nullopt},
        {"upload=x;download=2;total=3;expire=4", std::nullopt},
        // Negative, infinite and over-64-bit values count as no number.
        {"upload=1;download=-2;total=3;expire=4", std::nullopt},
        {"upload=1;download=2;total=-3;expire=-4", info(1, 2, kUnlimited, kNoExpiry)},
        {"upload=1;download=2;total=inf;expire=nan", info(1, 2, kUnlimited, kNoExpiry)},
        {"upload=1;download=2;total=99999999999999999999;expire=1e30", info(1, 2, kUnlimited, kNoExpiry)},
        // Past the year 9999 in seconds, an expiry is in milliseconds; past it then too, none.
        {"upload=1;download=2;total=3;expire=253402300799", info(1, 2, 3, QDateTime::fromSecsSinceEpoch(253402300799))},
        {"upload=1;download=2;total=3;expire=1735689600123", info(1, 2, 3, QDateTime::fromMSecsSinceEpoch(1735689600123))},
        {"upload=1;download=2;total=3;expire=253402300800000", info(1, 2, 3, kNoExpiry)},
    };
    for (const auto &c : cases) {
        const auto parsed = ProfileParser::parseSubscriptionInfo(c.text);
        ASSERT_TRUE(parsed) << c.text.toStdString();
        EXPECT_EQ(*parsed, c.info) << c.text.toStdString();
        // QDateTime's == compares the moment only, so the local time spec needs a check of its
        // own.
        if (*parsed)
            EXPECT_EQ((*parsed)->expire.timeSpec(), Qt::LocalTime);
    }
}

TEST(ProfileParser, ReadsIntervalAndAddressesOnlyWithSubscriptionInfo) {
    const QString link = "https://example.com/sub";
    SubscriptionHeaders headers{{"profile-update-interval", {" 24 "}},
                                {"support-url", {"https://example.com/help"}},
                                {"profile-web-page-url", {"not an address"}}};
    auto profile = ProfileParser::parse(link, headers);
    ASSERT_TRUE(profile);
    EXPECT_EQ(profile->options, ProfileOptions{24h});
    EXPECT_FALSE(profile->subInfo);  // the valid support address is dropped without it

    // Only the userinfo header is added, so the addresses seen below come from headers that were
    // already there in the first parse.
    headers.insert("subscription-userinfo", {"upload=1;download=2;total=3;expire=4"});
    profile = ProfileParser::parse(link, headers);
    ASSERT_TRUE(profile && profile->subInfo);
    EXPECT_EQ(profile->subInfo->supportUrl, std::optional<QString>("https://example.com/help"));
    // An invalid address is left out without failing the parse, unlike an invalid interval.
    EXPECT_EQ(profile->subInfo->webPageUrl, std::nullopt);

    // 0 hours (or fewer) is an interval of 0: refreshed every round of the periodic update.
    EXPECT_EQ(ProfileParser::parse(link, one("profile-update-interval", "0"))->options, ProfileOptions{0h});
    EXPECT_EQ(ProfileParser::parse(link, one("profile-update-interval", "-3"))->options, ProfileOptions{0h});
}

TEST(SubscriptionHeaderReader, CompletesFewResponseHeadersFromTheBodysFirstCommentLines) {
    ScopedLogCapture logs;
    const QList<QPair<QByteArray, QByteArray>> threeHeaders{
        {"Profile-Title", "Mine"}, {"Support-Url", "https://example.com/help"}, {"Profile-Web-Page-Url", "https://example.com"},
        {"Content-Type", "text/plain"}};
    // Content-Type is not a known header and is dropped, which leaves three: one below the count
    // that would leave the body unread.
    const SubscriptionHeaders response = SubscriptionHeaderReader::fromResponse(threeHeaders);
    EXPECT_EQ(response.size(), 3);

    // The share link on top shows that other lines do not end the search. Both "#" and "//" open a
    // header line, a blank may follow, and the key's case does not matter.
    const QByteArray body = "vmess://a\n"
                            "# profile-title: Body title\n"
                            "#profile-update-interval: 24\n"
                            "//Subscription-Userinfo: upload=1;download=2;total=3;expire=4\n"
                            "#profile-update-interval: 48\n"
                            "# unknown-header: x\n";
    auto populated = SubscriptionHeaderReader::populateHeaders(response, body);
    ASSERT_TRUE(populated);
    EXPECT_EQ(populated->value("profile-title"), QStringList{"Mine"});  // the response's own is kept
    EXPECT_EQ(populated->value("profile-update-interval"), QStringList{"24"});  // the first line wins
    EXPECT_EQ(populated->value("subscription-userinfo"), QStringList{"upload=1;download=2;total=3;expire=4"});
    EXPECT_FALSE(populated->contains("unknown-header"));
    EXPECT_TRUE(logs.capture->messages().contains("only [3] headers found, checking file content for possible information"));

    // A line without a value does not take its key from a later line.
    EXPECT_EQ(SubscriptionHeaderReader::parseHeadersFromContent("#profile-update-interval:\n#profile-title: \n"
                                                                "#profile-update-interval: 12\n#profile-title: T\n"),
              (SubscriptionHeaders{{"profile-update-interval", {"12"}}, {"profile-title", {"T"}}}));

    // The same lines as Base64 of the whole body are read too.
    EXPECT_EQ(SubscriptionHeaderReader::parseHeadersFromContent(b64(body)),
              SubscriptionHeaderReader::parseHeadersFromContent(QString::fromUtf8(body)));

    // Only the first ten lines are searched, and overlong lines are skipped.
    QByteArray late = QByteArray("#x\n").repeated(10) + "#profile-update-interval: 24\n";
    // The ten "#x" lines use up the search although none holds a header, so the interval on line
    // eleven is not seen.
    EXPECT_TRUE(SubscriptionHeaderReader::parseHeadersFromContent(QString::fromUtf8(late)).isEmpty());
    // The value alone has exactly the permitted length; the 16 characters before it push the line
    // over, as the limit covers the whole line.
    const QString longLine = "#profile-title: " + QString(SubscriptionHeaderReader::kMaxValueLength, u'a');
    EXPECT_TRUE(SubscriptionHeaderReader::parseHeadersFromContent(longLine).isEmpty());

    // Four found headers, one of them given twice, leave the body unread; so does a body that
    // is not UTF-8 then. With fewer, such a body fails.
    const SubscriptionHeaders four = SubscriptionHeaderReader::fromResponse(
        threeHeaders + QList<QPair<QByteArray, QByteArray>>{{"subscription-userinfo", "upload=1, upload=2"}});
    // The value is split at the comma, so the list has two entries under one key; keys are what
    // the count of four goes by.
    EXPECT_EQ(four.value("subscription-userinfo").size(), 2);
    // Equality with the input also shows that the body's interval line was not picked up.
    EXPECT_EQ(*SubscriptionHeaderReader::populateHeaders(four, "\xff#profile-update-interval: 24"), four);

    // An overlong header counts as found but is never read.
    const SubscriptionHeaders overlong = SubscriptionHeaderReader::fromResponse(
        {{"subscription-userinfo", "upload=1;" + QByteArray(SubscriptionHeaderReader::kMaxValueLength, ' ')}});
    EXPECT_TRUE(overlong.contains("subscription-userinfo"));
    // Success is the proof that the value was not read: the blanks after "upload=1;" form a part
    // without "=", which would fail the parse.
    const auto unread = ProfileParser::parse("https://example.com/sub", overlong);
    ASSERT_TRUE(unread);
    EXPECT_FALSE(unread->subInfo);
    // This response has three headers, so the body is needed and its bad bytes matter.
    const auto notText = SubscriptionHeaderReader::populateHeaders(response, "\xff\xfe");
    ASSERT_FALSE(notText);
    EXPECT_TRUE(notText.error().isUnexpected());
}

// The body is checked as UTF-8 whole but only its first lines become text: marks, Base64
// forms, characters of several bytes at the length limit and faults anywhere in it.
TEST(SubscriptionHeaderReader, ReadsTheBodyAsWholeTextWouldReadIt) {
    const QByteArray lines = "#profile-title: Body\n#profile-update-interval: 24\nvless://a\n";
    const QByteArray bom = "\xEF\xBB\xBF";
    // 500,000 bytes of share links, far beyond the ten lines searched, so that a fault placed
    // after them tests the check of the whole body.
    const QByteArray tail = QByteArray("vmess://x\n").repeated(50000);
    // What the limit leaves for the title once the 15 characters of the key are counted. The cast
    // keeps the subtraction signed.
    const qsizetype room = SubscriptionHeaderReader::kMaxValueLength - qsizetype(strlen("#profile-title:"));
    // This character is one QChar but three bytes in UTF-8, so the line fits only if the limit
    // counts characters, not bytes.
    const QString wideTitle = QString(room, QChar(0x4E2D));
    const QByteArray wide = "#profile-title:" + wideTitle.toUtf8() + "\n";                    // just fits
    const QByteArray tooWide = "#profile-title:" + wideTitle.toUtf8() + "\xE4\xB8\xAD\n";  // one over
    const std::optional<QString> failed;  // not UTF-8: the unexpected failure
    const QString none;                   // no title found
    // The line break is inserted before the blank because position 4 lies ahead of 8 and would
    // shift it. The "?\?>>" title puts an "_" into the URL-safe text where standard Base64 has
    // "/". Base64 of bytes that are no text is itself plain ASCII, so it succeeds and merely
    // yields no title. The three faults are a cut-off sequence, an encoded U+D800 and a two-byte
    // form of "/".
    const struct {
        const char *name;
        QByteArray body;
        std::optional<QString> title;
    } cases[] = {
        {"plain", lines + tail, "Body"},
        {"byte-order mark", bom + lines, "Body"},
        {"Base64", (lines + tail).toBase64(), "Body"},
        {"Base64 with blanks and line breaks", lines.toBase64().insert(8, "\r\n").insert(4, " "), "Body"},
        {"Base64 of text with a mark", (bom + lines).toBase64(), "Body"},
        {"URL-safe Base64", QByteArray("#profile-title: ?\?>>\n").toBase64(QByteArray::Base64UrlEncoding), "?\?>>"},
        {"Base64 of bytes that are no text", QByteArray("\xff\xfe\xfd\xfc").toBase64(), none},
        {"a mark before Base64", bom + lines.toBase64(), "Body"},
        {"characters of three bytes at the limit", wide + lines, wideTitle},
        {"characters of three bytes past the limit", tooWide + lines, "Body"},
        {"no comment lines", tail, none},
        {"a fault after the first lines", lines + tail + "\xC3", failed},
        {"a surrogate encoded", lines + "\xED\xA0\x80", failed},
        {"an overlong encoding", lines + "\xC0\xAF", failed},
        {"empty", QByteArray(), none},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Starting with no headers makes the body be read in every case.
        const auto got = SubscriptionHeaderReader::populateHeaders({}, c.body);
        ASSERT_EQ(bool(got), bool(c.title));
        // Decoding the whole body is the reference: reading only the first lines must accept and
        // refuse exactly the same bodies.
        ASSERT_EQ(bool(got), bool(decodeUtf8(c.body)));  // as the whole text's decoding says
        if (!got)
            continue;
        // Without a title the list is empty and value(0) gives an empty string, which equals none.
        EXPECT_EQ(got->value("profile-title").value(0), *c.title);
        // "Body" comes only from the shared lines, whose second line is the interval, so both must
        // have been found.
        if (*c.title == "Body")
            EXPECT_EQ(got->value("profile-update-interval"), QStringList{"24"});
    }
}
