/*
 * Parses dotenv text line by line into a key table. Each line loses its comment, is split at the
 * first "=", has its value unquoted and, unless single-quoted, has its references filled in.
 * References see the table built so far, so the order of lines matters.
 */
#include "core/env/dotenv.h"

#include <QRegularExpression>

namespace {

// A "#" starts a comment unless a quote follows it on the same line.
QString stripComment(const QString &line) {
    const int hash = line.indexOf(QLatin1Char('#'));
    if (hash < 0)
        return line;
    const QStringView rest = QStringView(line).mid(hash);
    // In A="x#y" a quote follows the "#", so the line stays whole; in A="x" # note the tail is
    // cut.
    if (rest.contains(QLatin1Char('"')) || rest.contains(QLatin1Char('\'')))
        return line;
    return line.left(hash);
}

// Finds the closing quote that is not escaped; at least one character lies between the quotes.
int closingQuote(const QString &value, QChar quote) {
    // Index 0 is the opening quote and index 1 must be content, so the search starts at 2.
    for (int i = 2; i < value.size(); ++i) {
        if (value[i] == quote && value[i - 1] != QLatin1Char('\\'))
            return i;
    }
    return -1;
}

QString interpolate(const QString &value, const QHash<QString, QString> &defined) {
    // Groups: 1 the escaping backslash, 2 the opening brace, 3 the name, 4 the closing brace.
    static const QRegularExpression reference(QStringLiteral(R"((\\?)\$(\{?)([A-Za-z_][A-Za-z0-9_]*)(\}?))"));
    QString out;
    int last = 0;
    auto it = reference.globalMatch(value);
    while (it.hasNext()) {
        const auto match = it.next();
        out += value.mid(last, match.capturedStart() - last);
        last = match.capturedEnd();
        const bool braced = !match.captured(2).isEmpty();
        const bool closed = !match.captured(4).isEmpty();
        if (!match.captured(1).isEmpty()) {  // escaped: kept, the backslash goes below
            out += match.captured(0);
            continue;
        }
        // An undefined name is replaced by nothing.
        out += defined.value(match.captured(3));
        // The pattern also takes a "}" that no "{" opened, so it is put back: with A=1, "$A}"
        // gives "1}" and "${A}" gives "1".
        if (closed && !braced)
            out += match.captured(4);
    }
    out += value.mid(last);
    // Runs over the finished text, so it also unescapes a "\$5", which the pattern skips because a
    // name cannot start with a digit.
    out.replace(QStringLiteral("\\$"), QStringLiteral("$"));
    return out;
}

}  // namespace

QHash<QString, QString> Dotenv::parse(const QString &text) {
    static const QRegularExpression exportPrefix(QStringLiteral(R"(^\s*export\s?)"));
    QHash<QString, QString> values;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &raw : lines) {
        const QString line = stripComment(raw).trimmed();
        // Only the first "=" splits, so URL=a?b=c keeps "a?b=c" as its value.
        const int eq = line.indexOf(QLatin1Char('='));
        if (line.isEmpty() || eq < 0)
            continue;
        QString key = line.left(eq);
        key.remove(exportPrefix);
        key = key.trimmed();
        if (key.isEmpty())
            continue;
        QString value = line.mid(eq + 1).trimmed();
        bool singleQuoted = false;
        const QChar first = value.isEmpty() ? QChar() : value[0];
        const int close = (first == QLatin1Char('"') || first == QLatin1Char('\'')) ? closingQuote(value, first) : -1;
        if (close > 0) {
            value = value.mid(1, close - 1);
            if (first == QLatin1Char('\'')) {
                singleQuoted = true;
                value.replace(QStringLiteral("\\'"), QStringLiteral("'"));
            } else {
                value.replace(QStringLiteral("\\\""), QStringLiteral("\""));
                value.replace(QStringLiteral("\\n"), QStringLiteral("\n"));
            }
        } else {
            // A "#" can still be here when a later quote made stripComment() keep the line: A=1 #
            // it's ends up as "1".
            const int hash = value.indexOf(QLatin1Char('#'));
            if (hash >= 0)
                value = value.left(hash).trimmed();
        }
        if (!singleQuoted)
            value = interpolate(value, values);
        // With A=1, A=2 and B=$A, both A and B are "1".
        if (!values.contains(key))
            values.insert(key, value);
    }
    return values;
}
