/*
 * Reads a style sheet or a style attribute in two passes over one string and writes it out again
 * in a plain form. The first pass, run by the constructor, blanks comments and reports characters
 * that are refused everywhere; the second moves one shared cursor through selectors, names and
 * values. Both passes add to the same problem list, and reading goes on after a problem so that
 * one call can report several. The rewritten text is handed out only if that list is still empty
 * at the end, so a helper that gives up on a part must note a problem.
 */
#include "panel/notice/notice_css.h"

#include <QSet>

namespace {

using notice_css::Reading;

// Past this many problems a text is not read further: it is left out all the same.
constexpr int kMaxProblems = 10;

// Letters and digits are Unicode ones here, so names are not limited to ASCII.
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'-' || c == u'_'; }
bool isQuote(QChar c) { return c == u'"' || c == u'\''; }

// Hand-written: the CSS the rich text draws is small, and no library at hand reads it with
// positions for its problems. Linear in the text.
class CssReader {
public:
    // If this pass alone reaches the problem limit, the loops of the second pass never start.
    explicit CssReader(const QString &text) : m_s(text) { blankComments(); }

    // Each round takes one rule, one at-rule or one stray character. "P{Color:Red;}" comes out as
    // "P { color: Red }": property names are lowered, selectors and values keep their case.
    Reading sheet() {
        QStringList rules;
        while (!stopped()) {
            skipSpaces();
            if (atEnd())
                break;
            const QChar c = m_s[m_i];
            if (c == u'@') {
                atRule();
                continue;
            }
            if (c == u'}' || c == u';') {
                problem(m_i, QStringLiteral("unexpected '%1'").arg(c));
                ++m_i;
                continue;
            }
            const qsizetype start = m_i;
            // Quoted parts are jumped over whole, so a brace inside quotes does not end the
            // selector.
            while (!atEnd() && m_s[m_i] != u'{' && m_s[m_i] != u'}' && m_s[m_i] != u';')
                isQuote(m_s[m_i]) ? skipString() : void(++m_i);
            const QString selector = m_s.mid(start, m_i - start).simplified();
            // The cursor stays on the ';' or '}' that stopped the selector, and the next round
            // consumes it with a problem of its own: "p;" gives two problems, both at column 2.
            if (atEnd() || m_s[m_i] != u'{') {
                problem(m_i, QStringLiteral("expected '{' after the selector"));
                continue;
            }
            if (selector.isEmpty())
                problem(start, QStringLiteral("a rule without a selector"));
            checkSelector(selector, start);
            ++m_i;  // '{'
            // Reading the declarations also moves the cursor past the closing '}', so the next
            // round starts at a new rule.
            rules << selector + QStringLiteral(" { ") + declarationList(true).join(QStringLiteral("; ")) + QStringLiteral(" }");
        }
        return finish(rules.join(u' '));
    }

    Reading attribute() { return finish(declarationList(false).join(QStringLiteral("; "))); }

private:
    // Comments become spaces (positions stay where they were); what is never read anywhere
    // is a problem here.
    void blankComments() {
        // The quote mark that is open now, null outside quotes.
        QChar quote;
        for (qsizetype i = 0; i < m_s.size() && !stopped(); ++i) {
            const QChar c = m_s[i];
            // Tested before the quote handling, so both characters are refused inside quotes too.
            // The notice writer puts the result between style tags unescaped and relies on it
            // holding no '<'.
            if (c == u'\\')
                problem(i, QStringLiteral("escapes are not read"));
            else if (c == u'<')
                problem(i, QStringLiteral("unexpected '<'"));
            if (!quote.isNull()) {
                if (c == quote)
                    quote = QChar();
                else if (c == u'\n')
                    problem(i, QStringLiteral("a text without its closing quote"));
                // Nothing inside quotes can open a comment.
                continue;
            }
            if (isQuote(c)) {
                quote = c;
            } else if (c == u'/' && i + 1 < m_s.size() && m_s[i + 1] == u'*') {
                const qsizetype end = m_s.indexOf(QStringLiteral("*/"), i + 2);
                if (end < 0) {
                    problem(i, QStringLiteral("a comment without its end"));
                    // Without the cut, the second pass would read the comment's words as rules and
                    // report them as well.
                    m_s.truncate(i);
                    break;
                }
                // Newlines stay because problem() counts them to find the line.
                for (qsizetype j = i; j < end + 2; ++j)
                    if (m_s[j] != u'\n')
                        m_s[j] = u' ';
                i = end + 1;
            }
        }
        if (!quote.isNull())
            problem(m_s.size(), QStringLiteral("a text without its closing quote"));
    }

    QStringList declarationList(bool inBlock) {
        QStringList out;
        while (!stopped()) {
            skipSpaces();
            if (atEnd()) {
                if (inBlock)
                    problem(m_i, QStringLiteral("expected '}' at the end"));
                return out;
            }
            const QChar c = m_s[m_i];
            if (c == u'}') {
                ++m_i;
                if (inBlock)
                    return out;
                problem(m_i - 1, QStringLiteral("unexpected '}'"));
                continue;
            }
            if (c == u';') {
                ++m_i;
                continue;
            }
            const QString name = identifier();
            if (name.isEmpty()) {
                // identifier() consumed nothing, so the cursor is still on c; skipDeclaration()
                // then moves on by at least one character, since c is neither ';' nor '}' here,
                // and the loop cannot stall.
                problem(m_i, QStringLiteral("unexpected '%1'").arg(c));
                skipDeclaration();
                continue;
            }
            skipSpaces();
            if (atEnd() || m_s[m_i] != u':') {
                problem(m_i, QStringLiteral("expected ':' after '%1'").arg(name));
                skipDeclaration();
                continue;
            }
            ++m_i;
            if (const std::optional<QString> read = value(name))
                out << name.toLower() + QStringLiteral(": ") + *read;
        }
        return out;
    }

    // A value up to its ';' or '}'; colours may be written as functions, nothing else is.
    std::optional<QString> value(const QString &name) {
        static const QSet<QString> functions{"rgb", "rgba", "hsl", "hsla"};
        const qsizetype start = m_i;
        int depth = 0;
        bool read = true;
        while (!atEnd() && !stopped()) {
            const QChar c = m_s[m_i];
            // Separators end the value only outside parentheses. In "color: rgb(1, 2; top: 0" the
            // ';' is passed over, and the missing ')' is reported at the end of the text.
            if (depth == 0 && (c == u';' || c == u'}'))
                break;
            if (isQuote(c)) {
                skipString();
                continue;
            }
            if (c == u'{') {
                problem(m_i, QStringLiteral("unexpected '{'"));
                read = false;
            } else if (c == u'(') {
                // Walks back over the name in front of the parenthesis, never before the value's
                // start. "URL(" gives "url" and is refused; "rgb (" gives an empty name, because
                // the space stops the walk, and is refused too.
                qsizetype at = m_i;
                while (at > start && isNameChar(m_s[at - 1]))
                    --at;
                const QString function = m_s.mid(at, m_i - at).toLower();
                if (!functions.contains(function)) {
                    problem(at, function.isEmpty() ? QStringLiteral("unexpected '('") : QStringLiteral("'%1()' is not read").arg(function));
                    read = false;
                }
                ++depth;
            } else if (c == u')') {
                if (depth == 0) {
                    problem(m_i, QStringLiteral("unexpected ')'"));
                    read = false;
                } else {
                    --depth;
                }
            }
            ++m_i;
        }
        if (depth > 0) {
            problem(m_i, QStringLiteral("expected ')'"));
            read = false;
        }
        const QString text = m_s.mid(start, m_i - start).simplified();
        if (text.isEmpty()) {
            problem(start, QStringLiteral("'%1' has no value").arg(name));
            read = false;
        }
        return read ? std::optional<QString>(text) : std::nullopt;
    }

    // Quotes are allowed but what they hold is checked like the rest, so a quoted '{' is refused.
    // The selector has had its spaces collapsed by now, so the problem points at its start and not
    // at the character.
    void checkSelector(const QString &selector, qsizetype at) {
        static const QString allowed = QStringLiteral(" -_.#*>+~:,[]=\"'()|^$");
        for (const QChar c : selector)
            if (!c.isLetterOrNumber() && !allowed.contains(c))
                return problem(at, QStringLiteral("unexpected '%1' in the selector").arg(c));
    }

    // At-rules (@import, @media, @font-face...) are not read: skipped with their block.
    void atRule() {
        // The position of '@' is kept first, because identifier() moves the cursor while the
        // message is built.
        const qsizetype at = m_i++;
        problem(at, QStringLiteral("'@%1' rules are not read").arg(identifier()));
        int depth = 0;
        while (!atEnd()) {
            const QChar c = m_s[m_i];
            if (isQuote(c)) {
                skipString();
                continue;
            }
            ++m_i;
            // A rule without a block ends at its ';'. With blocks, "@media x {a{b:c}}" takes the
            // depth through 1, 2, 1 and 0, and ends at the last brace.
            if (c == u';' && depth == 0)
                return;
            if (c == u'{')
                ++depth;
            else if (c == u'}' && --depth <= 0)
                return;
        }
    }

    // To the next declaration: past its ';', or up to the '}' that ends the block.
    void skipDeclaration() {
        while (!atEnd()) {
            const QChar c = m_s[m_i];
            if (isQuote(c)) {
                skipString();
                continue;
            }
            // The '}' is left for declarationList(), which needs it to close the block.
            if (c == u'}')
                return;
            ++m_i;
            if (c == u';')
                return;
        }
    }

    QString identifier() {
        const qsizetype start = m_i;
        while (!atEnd() && isNameChar(m_s[m_i]))
            ++m_i;
        return m_s.mid(start, m_i - start);
    }
    void skipString() {
        const QChar quote = m_s[m_i];
        const qsizetype end = m_s.indexOf(quote, m_i + 1);
        // Without a closing quote the rest of the text is consumed; blankComments() has already
        // reported it.
        m_i = end < 0 ? m_s.size() : end + 1;
    }
    void skipSpaces() {
        while (!atEnd() && m_s[m_i].isSpace())
            ++m_i;
    }
    bool atEnd() const { return m_i >= m_s.size(); }
    bool stopped() const { return m_problems.size() >= kMaxProblems; }

    void problem(qsizetype at, const QString &what) {
        if (stopped())
            return;
        const qsizetype lineStart = at == 0 ? 0 : m_s.lastIndexOf(u'\n', at - 1) + 1;
        const qsizetype line = m_s.left(at).count(u'\n') + 1;
        // The message goes in last: arg() would take a percent sign and digit inside it for a
        // place to fill.
        m_problems << QStringLiteral("line %1, column %2: %3").arg(line).arg(at - lineStart + 1).arg(what);
    }

    Reading finish(const QString &css) const { return {m_problems.isEmpty() ? css : QString(), m_problems}; }

    QString m_s;
    qsizetype m_i = 0;
    QStringList m_problems;
};

}  // namespace

namespace notice_css {

Reading styleSheet(const QString &text) { return CssReader(text).sheet(); }

Reading declarations(const QString &text) { return CssReader(text).attribute(); }

}  // namespace notice_css
