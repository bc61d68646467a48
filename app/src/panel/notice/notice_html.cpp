#include "panel/notice/notice_html.h"

#include "panel/notice/notice_css.h"
#include "panel/notice/picture_fetch.h"
#include "panel/utils/panel_format.h"

#include "core/utils/uri_utils.h"

#include <QRegularExpression>
#include <QSet>
#include <QVariantMap>
#include <cmath>
#include <optional>

namespace {

using notice_html::Segment;

// The page's style rules in the rich text's CSS (which has no line clamp and no
// :first-child; the first cell of a ".second-table" row is marked while writing instead).
const QString kDetailsStyle = QStringLiteral(
    "<style>table { background-color: #50EEEEEE; } th { padding: 6px; background-color: #9E9E9E; } "
    "td { padding: 6px; border-bottom: 1px solid #9E9E9E; } .second-table { background-color: transparent; }"
    "</style>");

const QSet<QString> &keptTags() {
    static const QSet<QString> tags{
        "a",      "abbr",   "b",    "big",   "blockquote", "br",    "caption", "center", "cite", "code",
        "col",    "colgroup", "dd", "del",   "dfn",        "div",   "dl",      "dt",     "em",   "font",
        "h1",     "h2",     "h3",   "h4",    "h5",         "h6",    "hr",      "i",      "img",  "ins",
        "kbd",    "li",     "ol",   "p",     "pre",        "q",     "s",       "samp",   "small", "span",
        "strike", "strong", "sub",  "sup",   "table",      "tbody", "td",      "tfoot",  "th",   "thead",
        "tr",     "tt",     "u",    "ul",    "var"};
    return tags;
}
// Elements dropped with everything inside them.
const QSet<QString> &droppedTags() {
    static const QSet<QString> tags{"script", "style",  "title", "iframe", "object", "embed",    "noscript", "template",
                                    "svg",    "math",   "video", "audio",  "canvas", "textarea", "select",   "head",
                                    "frameset", "frame", "applet", "button", "xmp", "plaintext", "noembed", "noframes"};
    return tags;
}
const QSet<QString> &voidTags() {
    static const QSet<QString> tags{"br", "hr", "img", "col"};
    return tags;
}
const QSet<QString> &keptAttributes() {
    static const QSet<QString> names{"href",   "src",   "alt",   "width",       "height",      "align", "valign",
                                     "colspan", "rowspan", "border", "cellpadding", "cellspacing", "bgcolor", "color",
                                     "face",   "size",  "class", "dir",         "start",       "type",  "style"};
    return names;
}
// What a card keeps: links and inline emphasis (StyledText draws these and can elide).
const QSet<QString> &inlineTags() {
    static const QSet<QString> tags{"a", "b", "strong", "i", "em", "u", "s"};
    return tags;
}

bool isWebAddress(const QString &text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// A picture's declared size in pixels: a plain number, "px" allowed; nothing for any other.
std::optional<double> pictureLength(QString value) {
    value = value.trimmed();
    if (value.endsWith(QStringLiteral("px"), Qt::CaseInsensitive))
        value.chop(2);
    bool ok = false;
    const double length = value.toDouble(&ok);
    return ok && std::isfinite(length) && length >= 0 ? std::optional<double>(length) : std::nullopt;
}

// The width and height a picture declares, scaled together to fit the decoding bound: a
// declared size never makes the drawing larger than the decoded picture may be.
QString pictureSizeAttributes(const QList<QPair<QString, QString>> &attributes) {
    std::optional<double> width, height;
    for (const auto &[name, value] : attributes) {
        if (name == u"width")
            width = pictureLength(value);
        else if (name == u"height")
            height = pictureLength(value);
    }
    const double largest = qMax(width.value_or(0), height.value_or(0));
    const double scale = largest > PictureFetch::kMaxSide ? PictureFetch::kMaxSide / largest : 1.0;
    QString out;
    if (width)
        out += QStringLiteral(" width=\"%1\"").arg(qRound(*width * scale));
    if (height)
        out += QStringLiteral(" height=\"%1\"").arg(qRound(*height * scale));
    return out;
}

QString escaped(const QString &text) { return text.toHtmlEscaped(); }

// An address in StyledText, which reads an attribute as it stands (no entities) up to either
// quote: the characters that could end it or open a tag, none of which an address holds
// unencoded, are percent-encoded.
QString styledAttribute(QString value) {
    value.replace(u'"', QStringLiteral("%22"));
    value.replace(u'\'', QStringLiteral("%27"));
    value.replace(u'<', QStringLiteral("%3C"));
    value.replace(u'>', QStringLiteral("%3E"));
    return value;
}

// The first `size` characters of a text, never ending inside an entity or a surrogate pair.
QString cutText(const QString &text, qsizetype size) {
    if (text.size() <= size)
        return text;
    QString part = text.left(size);
    const qsizetype amp = part.lastIndexOf(u'&');
    if (amp >= 0 && part.indexOf(u';', amp) < 0)
        part.truncate(amp);
    if (!part.isEmpty() && part.back().isHighSurrogate())
        part.chop(1);
    return part;
}

// Elements that begin or end a block: an h5 left open ends at one.
const QSet<QString> &blockTags() {
    static const QSet<QString> tags{"blockquote", "caption", "center", "col", "colgroup", "dd", "div", "dl", "dt",
                                    "h1", "h2", "h3", "h4", "h6", "hr", "li", "ol", "p", "pre", "table", "tbody",
                                    "td", "tfoot", "th", "thead", "tr", "ul"};
    return tags;
}

struct Tag {
    QString name;
    bool closing = false;
    bool selfClosing = false;
    QList<QPair<QString, QString>> attributes;
};

// A bounded, linear reader of HTML: text runs and tags in order, comments and declarations
// skipped. Malformed input never fails: what is not a tag is text.
class Reader {
public:
    explicit Reader(const QString &html) : m_s(html.left(notice_html::kMaxInput)) {}

    bool atEnd() const { return m_i >= m_s.size(); }

    // The text up to the next tag, as written (entities untouched, "<" and ">" escaped).
    QString text() {
        QString out;
        while (m_i < m_s.size()) {
            const QChar c = m_s[m_i];
            if (c == u'<' && startsMarkup())
                break;
            if (c == u'<')
                out += QStringLiteral("&lt;");
            else if (c == u'>')
                out += QStringLiteral("&gt;");
            else
                out += c;
            ++m_i;
        }
        return out;
    }

    // The tag at the cursor; nothing for a comment or declaration (skipped).
    std::optional<Tag> tag() {
        ++m_i;  // '<'
        if (m_i < m_s.size() && m_s[m_i] == u'!') {
            if (m_s.mid(m_i, 3) == u"!--") {
                const qsizetype end = m_s.indexOf(QStringLiteral("-->"), m_i + 3);
                m_i = end < 0 ? m_s.size() : end + 3;
            } else {
                skipPast(u'>');
            }
            return std::nullopt;
        }
        if (m_i < m_s.size() && m_s[m_i] == u'?') {
            skipPast(u'>');
            return std::nullopt;
        }
        Tag tag;
        if (m_s[m_i] == u'/') {
            tag.closing = true;
            ++m_i;
        }
        tag.name = name();
        while (m_i < m_s.size() && m_s[m_i] != u'>') {
            const QChar c = m_s[m_i];
            if (c == u'/') {
                tag.selfClosing = true;
                ++m_i;
                continue;
            }
            if (c.isSpace()) {
                ++m_i;
                continue;
            }
            QString attribute = name();
            if (attribute.isEmpty()) {
                ++m_i;  // a stray character
                continue;
            }
            skipSpaces();
            QString value;
            if (m_i < m_s.size() && m_s[m_i] == u'=') {
                ++m_i;
                skipSpaces();
                value = attributeValue();
            }
            tag.attributes.append({attribute, value});
        }
        ++m_i;  // '>'
        return tag;
    }

    // The raw text up to the closing tag of `name` (for style texts), the cursor past it.
    QString rawUntilClose(const QString &name) {
        const QString close = QStringLiteral("</") + name;
        const qsizetype end = m_s.indexOf(close, m_i, Qt::CaseInsensitive);
        const QString raw = m_s.mid(m_i, end < 0 ? -1 : end - m_i);
        m_i = end < 0 ? m_s.size() : end;
        if (end >= 0)
            skipPast(u'>');
        return raw;
    }

private:
    bool startsMarkup() const {
        if (m_i + 1 >= m_s.size())
            return false;
        const QChar n = m_s[m_i + 1];
        return (n.isLetter() && n.unicode() < 128) || n == u'/' || n == u'!' || n == u'?';
    }
    QString name() {
        const qsizetype start = m_i;
        while (m_i < m_s.size() && (m_s[m_i].isLetterOrNumber() || m_s[m_i] == u'-' || m_s[m_i] == u':' ||
                                    m_s[m_i] == u'_') && m_s[m_i].unicode() < 128)
            ++m_i;
        return m_s.mid(start, m_i - start).toLower();
    }
    QString attributeValue() {
        if (m_i >= m_s.size())
            return {};
        const QChar quote = m_s[m_i];
        if (quote == u'"' || quote == u'\'') {
            const qsizetype end = m_s.indexOf(quote, m_i + 1);
            const QString value = m_s.mid(m_i + 1, end < 0 ? -1 : end - m_i - 1);
            m_i = end < 0 ? m_s.size() : end + 1;
            return decodeEntities(value);
        }
        const qsizetype start = m_i;
        while (m_i < m_s.size() && !m_s[m_i].isSpace() && m_s[m_i] != u'>')
            ++m_i;
        return decodeEntities(m_s.mid(start, m_i - start));
    }
    // The few entities an address or a class name carries; the value is escaped again on
    // output, so nothing here can open a tag.
    static QString decodeEntities(QString value) {
        if (!value.contains(u'&'))
            return value;
        value.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        value.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
        value.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
        value.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
        value.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        return value;
    }
    void skipSpaces() {
        while (m_i < m_s.size() && m_s[m_i].isSpace())
            ++m_i;
    }
    void skipPast(QChar c) {
        const qsizetype end = m_s.indexOf(c, m_i);
        m_i = end < 0 ? m_s.size() : end + 1;
    }

    QString m_s;
    qsizetype m_i = 0;
};

// Writes the kept elements, balanced, within a size budget.
class Writer {
public:
    enum class Mode { details, excerpt };
    Writer(Mode mode, qsizetype budget, QStringList *styleProblems = nullptr)
        : m_mode(mode), m_budget(budget), m_styleProblems(styleProblems) {}

    QList<Segment> run(const QString &html) {
        Reader reader(html);
        while (!reader.atEnd() && !m_full) {
            emitText(reader.text());
            if (reader.atEnd() || m_full)
                break;
            const std::optional<Tag> tag = reader.tag();
            if (!tag || tag->name.isEmpty())
                continue;
            if (!tag->closing && droppedTags().contains(tag->name)) {
                const QString raw = tag->selfClosing ? QString() : reader.rawUntilClose(tag->name);
                if (tag->name == u"style" && m_mode == Mode::details && !m_heading) {
                    const std::optional<QString> rules = readStyle(notice_css::styleSheet(raw));
                    if (rules)
                        append(QStringLiteral("<style>") + *rules + QStringLiteral("</style>"));  // holds no "<"
                }
                continue;
            }
            if (m_mode == Mode::excerpt)
                inlineTag(*tag);
            else if (m_heading)
                headingTag(*tag);
            else
                detailsTag(*tag);
            splitIfLong();
        }
        const bool cutInHeading = m_heading && m_full;
        if (cutInHeading)
            m_current += QStringLiteral("\u2026");
        if (m_heading)
            endHeading();
        closeAll();
        if (m_full && !cutInHeading)
            m_current += QStringLiteral("\u2026");
        finishSegment();
        return m_segments;
    }

private:
    void emitText(const QString &text) {
        if (text.isEmpty())
            return;
        if (m_mode == Mode::excerpt || m_heading) {
            const qsizetype room = notice_html::kMaxExcerpt - (m_written - m_headingStart);
            if (m_heading && room <= 0)
                return;
            QString flat = m_heading ? cutText(text, room) : text;
            flat.replace(u'\n', u' ');
            append(flat);
        } else if (m_tableDepth > 0) {
            append(text);
        } else {
            // A long run of text is split too, at a space where there is one, never inside
            // an entity.
            qsizetype at = 0;
            while (at < text.size() && !m_full) {
                qsizetype end = qMin(text.size(), at + notice_html::kPieceSize);
                if (end < text.size()) {
                    const qsizetype space = text.lastIndexOf(u' ', end - 1);
                    if (space > at)
                        end = space + 1;
                    const qsizetype amp = text.lastIndexOf(u'&', end - 1);
                    if (amp >= at && text.indexOf(u';', amp) >= end && amp > at)
                        end = amp;
                    if (end - 1 > at && text[end - 1].isHighSurrogate())
                        --end;
                }
                append(text.mid(at, end - at));
                at = end;
                splitIfLong();
            }
        }
    }

    // Outside tables, a long piece ends here: its open elements are closed and open again at
    // the start of the next one.
    void splitIfLong() {
        if (m_mode != Mode::details || m_heading || m_tableDepth > 0 || m_current.size() < notice_html::kPieceSize)
            return;
        splitHere();
    }
    // Ends the piece here: its open elements are closed, and written again to open the next
    // one.
    void splitHere() {
        QString reopen;
        for (const Open &open : m_open)
            reopen += open.opening;
        for (qsizetype i = m_open.size() - 1; i >= 0; --i)
            m_current += QStringLiteral("</") + m_open[i].name + u'>';
        finishSegment();
        m_current = reopen;
    }

    // An h5 outside tables and lists: a piece of its own, written like a card's text, until
    // its end or the next block. The piece before it is ended only when the heading has text.
    void beginHeading() {
        m_beforeHeading = m_current;
        m_current.clear();
        m_headingOpen = m_open;
        m_open.clear();
        m_heading = true;
        m_headingStart = m_written;
        m_headingTags.clear();
    }
    void endHeading() {
        while (!m_open.isEmpty())
            m_current += QStringLiteral("</") + m_open.takeLast().name + u'>';
        const QString text = m_current.simplified();
        const bool shown = headingHasText();
        m_heading = false;
        m_open = m_headingOpen;
        m_current = m_beforeHeading;
        if (!shown)
            return;
        // The elements around it close before it and open again after it.
        splitHere();
        m_segments.append({false, text, true});
    }
    bool headingMayStandAlone() const {
        // Split around a heading, a list item, a definition or a link would lose its place.
        static const QSet<QString> keepsItIn{"li", "dd", "dt", "a"};
        for (const Open &open : m_open)
            if (keepsItIn.contains(open.name))
                return false;
        return true;
    }
    // Whether the heading so far shows any text (tags and no-break spaces aside).
    bool headingHasText() const {
        static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
        static const QRegularExpression spaces(QStringLiteral("&(nbsp|#160|#[xX][aA]0);"));
        QString text = m_current;
        text.remove(tags);
        text.replace(spaces, QStringLiteral(" "));
        return !text.trimmed().isEmpty();
    }
    void headingTag(const Tag &tag) {
        if (tag.name == u"h5") {
            if (tag.closing)
                endHeading();
            return;
        }
        // A heading left open ends where a block begins after its text, or where a block or
        // an element around it ends; what opened inside it ends inside it.
        if (!tag.closing) {
            if (blockTags().contains(tag.name) && headingHasText()) {
                endHeading();
                return detailsTag(tag);
            }
            if (!voidTags().contains(tag.name))
                ++m_headingTags[tag.name];
        } else if (m_headingTags.value(tag.name) > 0) {
            --m_headingTags[tag.name];
        } else {
            bool enclosing = false;
            for (const Open &open : m_headingOpen)
                enclosing = enclosing || open.name == tag.name;
            if (blockTags().contains(tag.name) || enclosing) {
                endHeading();
                return detailsTag(tag);
            }
            return;
        }
        // Two lines never hold more: the rest of a longer heading is left out.
        if (m_written - m_headingStart >= notice_html::kMaxExcerpt)
            return;
        inlineTag(tag);
    }

    void append(const QString &text) {
        if (m_written + text.size() > m_budget) {
            // Cut at the budget, never inside an entity or a surrogate pair.
            m_current += cutText(text, qMax<qsizetype>(0, m_budget - m_written));
            m_written = m_budget;
            m_full = true;
            return;
        }
        m_current += text;
        m_written += text.size();
    }

    void inlineTag(const Tag &tag) {
        if (!inlineTags().contains(tag.name)) {
            if (keptTags().contains(tag.name) && tag.name != u"span" && tag.name != u"font")
                append(QStringLiteral(" "));
            return;
        }
        if (tag.closing)
            return close(tag.name);
        if (m_open.size() >= notice_html::kMaxDepth)
            return;
        QString open = QStringLiteral("<") + tag.name;
        if (tag.name == u"a") {
            for (const auto &[name, value] : tag.attributes)
                if (name == u"href")
                    open += QStringLiteral(" href=\"") + styledAttribute(value) + u'"';
        }
        append(open + u'>');
        m_open.append({tag.name, false, open + u'>'});
    }

    void detailsTag(const Tag &tag) {
        if (!keptTags().contains(tag.name))
            return;
        if (tag.name == u"h5" && m_tableDepth == 0 && (m_heading || headingMayStandAlone())) {
            if (!tag.closing)
                beginHeading();
            return;
        }
        if (tag.closing) {
            close(tag.name);
            if (tag.name == u"table" && m_tableDepth == 0)
                finishSegment();
            return;
        }
        if (tag.name == u"img" && !hasWebSource(tag))
            return;
        const bool isVoid = voidTags().contains(tag.name);
        if (!isVoid && m_open.size() >= notice_html::kMaxDepth)
            return;
        if (tag.name == u"table" && m_tableDepth == 0) {
            // A table of the top level scrolls on its own: it gets a piece of its own.
            closeAll();
            finishSegment();
            m_segmentIsTable = true;
        }
        const bool picture = tag.name == u"img";
        QString attributes = picture ? pictureSizeAttributes(tag.attributes) : QString();
        bool secondTable = false;
        for (const auto &[name, value] : tag.attributes) {
            if (!keptAttributes().contains(name))
                continue;
            if ((name == u"href" && tag.name != u"a") || (name == u"src" && !picture))
                continue;
            // A picture's size is what it declares, bounded above; no style may make it larger.
            if (picture && (name == u"width" || name == u"height" || name == u"style"))
                continue;
            QString kept = value;
            if (name == u"style") {
                const std::optional<QString> declarations = readStyle(notice_css::declarations(value));
                if (!declarations)
                    continue;
                kept = *declarations;
            }
            if (name == u"class" && tag.name == u"table" && value.split(u' ').contains(QStringLiteral("second-table")))
                secondTable = true;
            attributes += u' ' + name + QStringLiteral("=\"") + escaped(kept) + u'"';
        }
        if (picture && m_tableDepth == 0)
            m_segmentHasPictures = true;
        if (tag.name == u"td" && !m_tables.isEmpty() && m_tables.last().second && m_tables.last().cell++ == 0)
            attributes += QStringLiteral(" align=\"right\" style=\"font-weight: 700\"");
        if (tag.name == u"tr" && !m_tables.isEmpty())
            m_tables.last().cell = 0;
        const QString opening = QStringLiteral("<") + tag.name + attributes + (isVoid ? QStringLiteral(" />") : QStringLiteral(">"));
        append(opening);
        if (isVoid)
            return;
        m_open.append({tag.name, tag.name == u"table", opening});
        if (tag.name == u"table") {
            ++m_tableDepth;
            m_tables.append({secondTable, 0});
        }
    }

    // The style text as read, or nothing when it could not be read (its problems noted).
    std::optional<QString> readStyle(const notice_css::Reading &reading) {
        if (reading.problems.isEmpty())
            return reading.css;
        if (m_styleProblems)
            *m_styleProblems += reading.problems;
        return std::nullopt;
    }

    static bool hasWebSource(const Tag &tag) {
        for (const auto &[name, value] : tag.attributes)
            if (name == u"src")
                return isWebAddress(value);
        return false;
    }

    // Closes up to the innermost open element of the name; a closing tag with no open
    // element is dropped.
    void close(const QString &name) {
        qsizetype at = m_open.size() - 1;
        while (at >= 0 && m_open[at].name != name)
            --at;
        if (at < 0)
            return;
        while (m_open.size() > at)
            closeLast();
    }
    void closeLast() {
        const Open last = m_open.takeLast();
        m_current += QStringLiteral("</") + last.name + u'>';
        if (last.table) {
            --m_tableDepth;
            m_tables.removeLast();
        }
    }
    void closeAll() {
        while (!m_open.isEmpty())
            closeLast();
    }
    void finishSegment() {
        if (!m_current.trimmed().isEmpty()) {
            if (m_mode == Mode::details)
                m_segments.append({m_segmentIsTable, kDetailsStyle + m_current, false, m_segmentHasPictures && !m_segmentIsTable});
            else
                m_segments.append({false, m_current.simplified()});
        }
        m_current.clear();
        m_segmentIsTable = false;
        m_segmentHasPictures = false;
    }

    struct Open {
        QString name;
        bool table = false;
        QString opening;  // the tag as written, to open it again in the next piece
    };
    struct TableState {
        bool second = false;
        int cell = 0;
    };

    Mode m_mode;
    qsizetype m_budget;
    QStringList *m_styleProblems;
    qsizetype m_written = 0;
    bool m_full = false;
    QList<Open> m_open;
    QList<TableState> m_tables;
    int m_tableDepth = 0;
    bool m_heading = false;
    qsizetype m_headingStart = 0;
    QList<Open> m_headingOpen;  // the details' open elements, set aside while in a heading
    QString m_beforeHeading;    // the piece the heading interrupts
    QHash<QString, int> m_headingTags;  // elements opened inside the heading and not yet closed
    QString m_current;
    bool m_segmentIsTable = false;
    bool m_segmentHasPictures = false;
    QList<Segment> m_segments;
};

}  // namespace

namespace notice_html {

QList<Segment> details(const QString &html, QStringList *styleProblems) {
    return Writer(Writer::Mode::details, kMaxDetails, styleProblems).run(html);
}

QString excerpt(const QString &html) {
    const QList<Segment> pieces = Writer(Writer::Mode::excerpt, kMaxExcerpt).run(html);
    return pieces.isEmpty() ? QString() : pieces.first().html;
}

}  // namespace notice_html

QVariantList NoticeHtml::detailsSegments(const QString &html) {
    QStringList styleProblems;
    QVariantList list;
    for (const notice_html::Segment &segment : notice_html::details(html, &styleProblems))
        list.append(QVariantMap{{QStringLiteral("table"), segment.table},
                                {QStringLiteral("heading"), segment.heading},
                                {QStringLiteral("pictures"), segment.pictures},
                                {QStringLiteral("html"), segment.html}});
    // What the page's style reader could not read, as it read it; that style text is left out.
    for (const QString &problem : std::as_const(styleProblems))
        log().debug(QStringLiteral("A style text of the notice was not read: %1").arg(problem));
    return list;
}

QString NoticeHtml::dateText(const QVariant &seconds) {
    bool isNumber = false;
    const qint64 value = seconds.toLongLong(&isNumber);
    if (!seconds.isValid() || seconds.isNull() || !isNumber)
        return {};
    return panel_format::defaultDateFormat(value);
}

bool NoticeHtml::openLink(const QString &link) {
    const QString address = link.trimmed();
    if (address.isEmpty())
        return false;
    log().debug(QStringLiteral("Opening %1...").arg(address));
    // The one opener of outside addresses decides, logs and refuses.
    return UriUtils::tryLaunchText(address, UriUtils::linkSchemes());
}

#include "moc_notice_html.cpp"
