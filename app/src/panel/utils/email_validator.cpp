/*
 * Checks the form of an e-mail address by moving one position through the text from left to right.
 * Scanner's validate drives the pass through local part, "@" and domain or bracketed literal; each
 * skip method moves m_pos past what it accepts, and a false from it ends the whole check. The
 * scanner only refers to the text, so it must not outlive it.
 */
#include "panel/utils/email_validator.h"

namespace {

// Only Numeric has an effect, in the last test of skipDomain.
enum class DomainType { None, Alphabetic, Numeric };

bool isLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool isLetterOrDigit(char16_t c) { return isLetter(c) || isDigit(c); }
bool isHexDigit(char16_t c) { return isDigit(c) || (c >= u'A' && c <= u'F') || (c >= u'a' && c <= u'f'); }
bool isAtomChar(char16_t c) {
    static const QString specials = QStringLiteral("!#$%&'*+-/=?^_`{|}~");
    return c >= 128 || isLetterOrDigit(c) || specials.contains(QChar(c));
}

// One check: the text, the scan position and the class of the last domain character.
class Scanner {
public:
    explicit Scanner(const QString &text) : m_text(text), m_length(text.size()) {}

    bool validate() {
        // Lengths count UTF-16 code units, so a character stored as a surrogate pair counts twice;
        // 254 is the longest accepted.
        if (m_length == 0 || m_length >= 255)
            return false;
        if (at(0) == u'"') {
            if (!skipQuoted() || atEnd())
                return false;
        } else {
            if (!skipAtom() || atEnd())
                return false;
            // Each dot needs an atom behind it, so "a..b@" and "a.@" fail here.
            while (at(m_pos) == u'.') {
                ++m_pos;
                if (atEnd() || !skipAtom() || atEnd())
                    return false;
            }
        }
        // m_pos now equals the length of the local part, quotes included: 64 passes, 65 fails. At
        // least one character must follow the "@".
        if (m_pos > 64 || m_length - m_pos < 2 || at(m_pos) != u'@')
            return false;
        ++m_pos;

        if (at(m_pos) != u'[')
            return skipDomain() && atEnd();
        ++m_pos;
        if (m_length - m_pos <= 8)
            return false;
        if (m_text.sliced(m_pos - 1).toLower().contains(QLatin1String("ipv6:"))) {
            m_pos += 5;
            if (!skipIPv6Literal())
                return false;
        } else if (!skipIPv4Literal()) {
            return false;
        }
        if (at(m_pos) != u']')
            return false;
        ++m_pos;
        return atEnd();
    }

private:
    bool atEnd() const { return m_pos >= m_length; }
    // The code unit at i; 0 past the end, which no rule accepts.
    char16_t at(qsizetype i) const { return i >= 0 && i < m_length ? m_text.at(i).unicode() : char16_t(0); }

    bool skipAtom() {
        const qsizetype start = m_pos;
        while (!atEnd() && isAtomChar(at(m_pos)))
            ++m_pos;
        return m_pos > start;
    }

    bool skipQuoted() {
        ++m_pos;  // the opening quote
        bool escaped = false;
        for (; !atEnd(); ++m_pos) {
            const char16_t c = at(m_pos);
            // Backslashes cancel in pairs: after one, a quote is content; after two, it closes the
            // local part.
            if (c == u'\\')
                escaped = !escaped;
            else if (c == u'"' && !escaped)
                break;
            else
                escaped = false;
        }
        if (atEnd())
            return false;
        ++m_pos;  // the closing quote
        return true;
    }

    // Also records the character's class, because the loop in skipSubDomain starts at the second
    // character. A hyphen is refused, so no label begins with one.
    bool isDomainStart(char16_t c) {
        if (c >= 128 || isLetter(c)) {
            m_domainType = DomainType::Alphabetic;
            return true;
        }
        if (isDigit(c)) {
            m_domainType = DomainType::Numeric;
            return true;
        }
        m_domainType = DomainType::None;
        return false;
    }

    bool skipSubDomain() {
        const qsizetype start = m_pos;
        if (atEnd() || !isDomainStart(at(m_pos)))
            return false;
        ++m_pos;
        for (; !atEnd(); ++m_pos) {
            const char16_t c = at(m_pos);
            if (c >= 128 || isLetter(c) || c == u'-')
                m_domainType = DomainType::Alphabetic;
            else if (isDigit(c))
                m_domainType = DomainType::Numeric;
            else
                break;
        }
        // A label holds at most 63 code units and cannot end in a hyphen. Reading m_pos - 1 is
        // valid because the first character was already consumed.
        return m_pos - start < 64 && at(m_pos - 1) != u'-';
    }

    bool skipDomain() {
        if (!skipSubDomain())
            return false;
        if (at(m_pos) != u'.')
            return false;  // a single label
        do {
            ++m_pos;
            if (atEnd() || !skipSubDomain())
                return false;
        } while (at(m_pos) == u'.');
        return m_domainType != DomainType::Numeric;
    }

    bool skipIPv4Literal() {
        int groups = 0;
        while (!atEnd() && groups < 4) {
            const qsizetype start = m_pos;
            int value = 0;
            // Up to four digits are taken, so that "1234" is refused as too long below instead of
            // being read as 123 with a 4 left over.
            while (!atEnd() && isDigit(at(m_pos)) && m_pos - start <= 3) {
                value = value * 10 + (at(m_pos) - u'0');
                ++m_pos;
            }
            if (m_pos == start || m_pos - start > 3 || value > 255)
                return false;
            ++groups;
            // A missing dot needs no test of its own: the next turn finds no digit there and fails
            // on the empty group.
            if (groups < 4 && at(m_pos) == u'.')
                ++m_pos;
        }
        return groups == 4;
    }

    // Counts colons instead of groups. In "2001:db8::1" the single colon gives 1 and the "::" adds
    // 2; the total of 3 is accepted because a "::" was seen.
    bool skipIPv6Literal() {
        bool compact = false;
        int colons = 0;
        while (!atEnd()) {
            const qsizetype start = m_pos;
            while (!atEnd() && isHexDigit(at(m_pos)))
                ++m_pos;
            if (atEnd())
                break;
            const qsizetype digits = m_pos - start;
            if (digits > 0 && colons > 2 && at(m_pos) == u'.') {
                m_pos = start;
                if (!skipIPv4Literal())
                    return false;
                return compact ? colons < 6 : colons == 6;
            }
            if (digits > 4)
                return false;
            if (at(m_pos) != u':')
                break;
            const qsizetype run = m_pos;
            while (!atEnd() && at(m_pos) == u':')
                ++m_pos;
            const qsizetype count = m_pos - run;
            if (count > 2)
                return false;
            if (count == 2) {
                // A second "::" would leave open how many zero groups each one stands for.
                if (compact)
                    return false;
                compact = true;
                colons += 2;
            } else {
                colons += 1;
            }
        }
        // Eight written groups have seven colons between them; with "::" fewer are enough.
        return colons >= 2 && (compact ? colons < 7 : colons == 7);
    }

    const QString &m_text;
    const qsizetype m_length;
    qsizetype m_pos = 0;
    DomainType m_domainType = DomainType::None;
};

}  // namespace

bool EmailValidator::validate(const QString &text) { return Scanner(text).validate(); }
