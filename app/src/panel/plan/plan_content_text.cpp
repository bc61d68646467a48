/*
 * Turns a plan's content, whether feature lines, HTML or Markdown, into a bounded list of lines
 * for display. Feature lines go through the notice sanitiser; other content is cut, stripped of
 * tags if it has some, split at line breaks and cleared of Markdown line by line. The order
 * matters: tags go before entities are decoded, and escaping comes last, in displayLines.
 */
#include "panel/plan/plan_content_text.h"

#include "panel/notice/notice_html.h"
#include "panel/utils/panel_format.h"

#include <QRegularExpression>
#include <QSet>
#include <nlohmann/json.hpp>

namespace {

// The first `size` characters, never ending inside a surrogate pair.
QString leftWhole(const QString &text, qsizetype size) {
    if (text.size() <= size)
        return text;
    QString part = text.left(size);
    // A cut between the two halves of a pair would leave a lone surrogate, so the result may be
    // one unit shorter than asked.
    if (!part.isEmpty() && part.back().isHighSurrogate())
        part.chop(1);
    return part;
}

// Elements whose content is never text to show.
const QSet<QString> &hiddenElements() {
    static const QSet<QString> names{"script", "style", "title", "head", "template", "svg", "math", "iframe",
                                     "object", "noscript", "textarea", "select", "audio", "video", "canvas"};
    return names;
}
// Elements that begin or end a line.
const QSet<QString> &lineElements() {
    static const QSet<QString> names{"br", "p", "div", "li", "tr", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol",
                                     "table", "blockquote", "pre", "hr", "dt", "dd", "section", "article", "header",
                                     "footer"};
    return names;
}

// Decodes in a single pass over the original text, so "&amp;lt;" becomes "&lt;" and is not decoded
// again to "<".
QString decodeEntities(const QString &text) {
    if (!text.contains(u'&'))
        return text;
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]{1,7}|#[xX][0-9a-fA-F]{1,6}|[a-zA-Z]{2,8});"));
    QString out;
    qsizetype at = 0;
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += QStringView(text).mid(at, match.capturedStart() - at);
        at = match.capturedEnd();
        const QString name = match.captured(1);
        if (name.startsWith(u'#')) {
            bool ok = false;
            // "&#x41;" is captured as "#x41"; skipping two characters leaves "41", read in base 16
            // as 65, the letter A.
            const uint code = name.startsWith(QStringLiteral("#x"), Qt::CaseInsensitive) ? name.mid(2).toUInt(&ok, 16)
                                                                                           : name.mid(1).toUInt(&ok, 10);
            // Zero, surrogates and values above 0x10FFFF are no characters to show; such an entity
            // vanishes from the text.
            if (ok && code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF))
                out += QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
            continue;
        }
        static const QHash<QString, QString> named{{"amp", "&"},   {"lt", "<"},     {"gt", ">"},
                                                   {"quot", "\""}, {"apos", "'"},   {"nbsp", " "},
                                                   {"middot", "\u00B7"}, {"bull", "\u2022"}, {"yen", "\u00A5"},
                                                   {"hellip", "\u2026"}, {"mdash", "\u2014"}, {"ndash", "\u2013"}};
        // Names match in either case, and an unknown one stays as written, with its ampersand and
        // semicolon.
        out += named.value(name.toLower(), match.captured(0));
    }
    out += QStringView(text).mid(at);
    return out;
}

// The text of HTML with a line break wherever a block begins or ends; a linear pass that
// takes anything it cannot read as text.
QString htmlText(const QString &html) {
    // A comment without an end runs to the end of the text. Comments and declarations leave the
    // name group empty, so they are dropped without a line break.
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-zA-Z][a-zA-Z0-9]*)[^<>]*>|<!--.*?(-->|$)|<![^<>]*>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    QString out;
    qsizetype at = 0;
    QString hiddenUntil;  // the element whose content is being skipped
    // For "a<br>b<style>x</style>c" the text grows to "a", a line break, "b", then skips "x" and
    // ends with "c".
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (hiddenUntil.isEmpty())
            out += QStringView(html).mid(at, match.capturedStart() - at);
        at = match.capturedEnd();
        const QString name = match.captured(2).toLower();
        const bool closing = !match.captured(1).isEmpty();
        if (!hiddenUntil.isEmpty()) {
            // Only the closing tag of the same name ends the skipping; other tags inside are
            // passed over.
            if (closing && name == hiddenUntil)
                hiddenUntil.clear();
            continue;
        }
        // A self-closed element such as "<svg/>" has no content, so it must not start the
        // skipping.
        if (!closing && hiddenElements().contains(name) && !match.captured(0).endsWith(QStringLiteral("/>")))
            hiddenUntil = name;
        else if (lineElements().contains(name))
            out += u'\n';
    }
    // When a hidden element is never closed, the rest of the text belongs to it and is left out.
    if (hiddenUntil.isEmpty())
        out += QStringView(html).mid(at);
    // Decoding last keeps "&lt;b&gt;" as the visible text "<b>" instead of having it removed as a
    // tag.
    return decodeEntities(out);
}

// One line of Markdown as plain text: block markers, pictures, link targets and emphasis
// markers removed.
QString markdownText(QString line) {
    // The group repeats, so nested markers such as "> - 1. " go in one step.
    static const QRegularExpression block(QStringLiteral("^\\s*(?:#{1,6}\\s+|>\\s*|[-*+]\\s+|[0-9]{1,9}[.)]\\s+)+"));
    static const QRegularExpression rule(QStringLiteral("^\\s*([-*_=])(\\s*\\1){2,}\\s*$"));
    static const QRegularExpression picture(QStringLiteral("!\\[[^\\[\\]\\n]*\\]\\([^()\\n]*\\)"));
    static const QRegularExpression link(QStringLiteral("\\[([^\\[\\]\\n]*)\\]\\([^()\\n]*\\)"));
    static const QRegularExpression emphasis(QStringLiteral("\\*\\*|__|~~|`"));
    // A marker counts only at the start or after a space or bracket, so the underscore in
    // "snake_case" stays.
    static const QRegularExpression single(QStringLiteral("(^|[\\s(])[*_]([^*_\\s][^*_]*?)[*_](?=$|[\\s).,!?:;])"));
    // Tested before the block markers go: "* * *" would otherwise lose two stars and leave the
    // third as text.
    if (rule.match(line).hasMatch())
        return {};
    line.remove(block);
    // Pictures go before links, since the link pattern would turn "![a](b)" into "!a".
    line.remove(picture);
    line.replace(link, QStringLiteral("\\1"));
    line.remove(emphasis);
    line.replace(single, QStringLiteral("\\1\\2"));
    return line;
}

}  // namespace

namespace plan_content {

QString featureLine(const QString &html) {
    return panel_format::withoutBidiControls(notice_html::excerpt(leftWhole(html, kMaxLineInput)));
}

QStringList plainLines(const QString &content) {
    // A "<" counts as markup only before a letter, slash or exclamation mark, so "5 < 10" is kept
    // as plain text.
    static const QRegularExpression markup(QStringLiteral("<[a-zA-Z/!]"));
    const QString input = leftWhole(content, kMaxPlainInput);
    const QString text = markup.match(input).hasMatch() ? htmlText(input) : input;
    QStringList lines;
    for (const QString &raw : text.split(u'\n')) {
        QString line = panel_format::withoutBidiControls(markdownText(raw)).simplified();
        if (line.isEmpty())
            continue;
        // The cut keeps at most 511 units and adds the ellipsis, so a line never exceeds 512.
        if (line.size() > kMaxPlainLine)
            line = leftWhole(line, kMaxPlainLine - 1) + QStringLiteral("\u2026");
        lines << line;
        // Counts lines kept, not lines read: empty ones do not use up the limit.
        if (lines.size() == kMaxLines)
            break;
    }
    return lines;
}

QStringList displayLines(const std::optional<QString> &content, const std::optional<QList<PlanContentEntity>> &lines) {
    QStringList shown;
    // A list that is present decides alone, even when empty; the raw content is then not
    // consulted.
    if (lines) {
        for (const PlanContentEntity &line : lines->mid(0, kMaxLines))
            shown << featureLine(line.feature.value_or(QString()));
        return shown;
    }
    // Content that parses as JSON but came without a list shows nothing, so a bare "42" or "{}"
    // does not appear as a line.
    if (!content || content->trimmed().isEmpty() || nlohmann::json::accept(content->toStdString()))
        return shown;
    // Decoded entities may have put "<" and "&" back into the text, so it is escaped before it is
    // shown as StyledText.
    for (const QString &line : plainLines(*content))
        shown << line.toHtmlEscaped();
    return shown;
}

}  // namespace plan_content
