/*
 * Checks the e-mail rule against a table of accepted and refused addresses, and the password rule
 * against a smaller one. The e-mail table is run twice: once in order, and once reversed with
 * another address checked before each entry, which would expose a result that depends on an
 * earlier call. Both rules are measured in UTF-16 code units, so the boundary rows are built from
 * repeated characters of known count.
 */
#include "panel/utils/email_validator.h"
#include "panel/utils/panel_validator.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace {

struct Address {
    QString text;
    bool accepted;
};

std::vector<Address> addresses() {
    // The two sides of the limit on a domain label: 63 characters pass and 64 are refused. The
    // part before "@" has its own limit, 64 accepted and 65 refused.
    const QString label63(63, u'a'), label64(64, u'a');
    // 64 + 1 + 189 = 254 characters, the longest text the check reads.
    const QString longest = QString(64, u'x') + "@" + QString(60, u'b') + "." + QString(60, u'b') + "." +
                            QString(60, u'b') + "." + QString(6, u'c');
    // Rows come in pairs around a boundary where there is one. A top-level label may end in a
    // digit when a letter is in it only in some places: "c0m" passes and "c1" is refused, so keep
    // both when changing that rule. The last rows test total length and embedded null characters,
    // which must not end the text early.
    return {
        // Accepted.
        {"a@b.c", true},
        {"first.last@example.com", true},
        {"\"john doe\"@example.com", true},
        {"\"quoted\\\"inside\"@example.com", true},
        {"user+tag@mail-1.example.c0m", true},
        {"o'neil!#$%&*/=?^_`{|}~-@example.org", true},
        {"用户@例子.广告", true},
        {"user@bücher.de", true},
        {"user@[192.168.1.1]", true},
        {"user@[1.2.3.45]", true},
        {"user@[IPv6:2001:db8:0:0:0:0:0:1]", true},
        {"user@[ipv6:2001:db8::1]", true},
        {"user@[IPV6:::1]", true},
        {"user@[IPv6:2001:db8:0:0:0:0:1.2.3.4]", true},
        {"user@[IPv6:2001:db8::1.2.3.4]", true},
        {"u@" + label63 + ".com", true},
        {QString(64, u'x') + "@example.com", true},
        // Refused.
        {"", false},
        {"userexample.com", false},
        {"user@", false},
        {"@example.com", false},
        {QString(65, u'x') + "@example.com", false},
        {"first..last@example.com", false},
        {".first@example.com", false},
        {"first.@example.com", false},
        {"user@localhost", false},
        {"user@-example.com", false},
        {"user@example-.com", false},
        {"user@example.com-", false},
        {"u@" + label64 + ".com", false},
        {"user@example.c1", false},
        {"user@1.2.3.4", false},
        {"user@example..com", false},
        {"user@example.com.", false},
        {"user@[256.1.1.1]", false},
        {"user@[1.2.3.1234]", false},
        {"user@[1.2.3.4]", false},  // only eight characters after "["
        {"user@[1.2.3]", false},
        {"user@[IPv6:1::2::3]", false},
        {"user@[IPv6:12345::1]", false},
        {"user@[IPv6:1:2:3:4::5:6:7:8]", false},
        {"user@[IPv6:1:2:3:4:5:6:7]", false},
        {"user@[192.168.1.1]x", false},
        {"user@[192.168.1.1", false},
        {"\"unclosed@example.com", false},
        {"\"quoted\"", false},
        {"us er@example.com", false},
        {"user@exa mple.com", false},
        {longest, true},
        {longest + "c", false},  // 255 characters
        {QString(1, QChar(0)) + "@example.com", false},
        {"user@example.com" + QString(1, QChar(0)), false},
    };
}

}  // namespace

TEST(EmailValidator, AcceptsAndRefusesTheAddressTable) {
    for (const Address &a : addresses())
        EXPECT_EQ(EmailValidator::validate(a.text), a.accepted) << a.text.toStdString();
}

// No answer depends on what was checked before.
TEST(EmailValidator, SameAnswerWhateverCameBefore) {
    // Reversing the table gives each address different neighbours from those in the test above.
    std::vector<Address> table = addresses();
    std::reverse(table.begin(), table.end());
    for (const Address &a : table) {
        // Three refused addresses that stop the check at different places (top-level label, second
        // "::", open quote) and one accepted address, each a chance to leave something behind.
        for (const char *before : {"user@example.c1", "user@[IPv6:1::2::3]", "\"x", "a@b.c"}) {
            // The answer is ignored on purpose; the call is made for what it might leave behind.
            EmailValidator::validate(QString::fromUtf8(before));
            EXPECT_EQ(EmailValidator::validate(a.text), a.accepted) << a.text.toStdString() << " after " << before;
        }
    }
}

// Unpaired surrogates and lone high code units are letters like any code unit of 128 or more.
TEST(EmailValidator, CodeUnitsPastAsciiCountAsLetters) {
    // A high surrogate alone before "@" and a low one alone after it, so neither forms a pair. The
    // one-letter ".x" is enough as a top-level label.
    EXPECT_TRUE(EmailValidator::validate(QString(1, QChar(0xD800)) + "@" + QString(1, QChar(0xDFFF)) + ".x"));
    EXPECT_TRUE(EmailValidator::validate("a@b." + QString(1, QChar(0xFFFF))));
}

// The password rule every panel form shares: at least 8 UTF-16 code units, whatever they are.
TEST(PanelValidator, PasswordsOfEightOrMoreCodeUnitsPass) {
    struct Case {
        QString text;
        bool accepted;
    };
    // In UTF-8 these letters take two bytes each, so the first seven make 14 bytes. That row is
    // refused all the same, which shows that bytes are not what is counted.
    const QString accents = QString::fromUtf8("\u00e9\u00e8\u00ea\u00eb\u00e0\u00e2\u00ee\u00ef");  // 8 letters past ASCII
    // Null and empty texts are both refused. Three emoji and one letter make 3 * 2 + 1 = 7 units,
    // one short, and the last row shows no upper limit at 10000.
    const Case cases[] = {
        {QString(), false},
        {"", false},
        {"1234567", false},
        {"12345678", true},
        {"        ", true},  // spaces count like any character
        {accents, true},
        {accents.left(7), false},
        {QString::fromUtf8("\U0001F600\U0001F600\U0001F600\U0001F600"), true},  // 4 emoji: 8 code units
        {QString::fromUtf8("\U0001F600\U0001F600\U0001F600") + "a", false},
        {QString(10000, QLatin1Char('x')), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Validator::isValidPassword(c.text), c.accepted) << c.text.toStdString();
}
