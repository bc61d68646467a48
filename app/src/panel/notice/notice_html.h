#pragma once

#include "core/logger/logger.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <functional>

// Notice bodies are HTML from the panel, shown through Qt's rich text. Nothing of them is
// shown as it came: a bounded pass keeps the elements rich text draws (no scripts, frames or
// forms), keeps only http(s) pictures with their declared sizes scaled to fit the decoding
// bound, keeps only style texts it can read (which load nothing), caps the nesting depth and
// the size, and writes every attribute escaped again.
namespace notice_html {

// Of a body longer than this only the start is read.
inline constexpr qsizetype kMaxInput = 512 * 1024;
// Elements nested deeper than this lose their tags (their text stays).
inline constexpr int kMaxDepth = 48;
// The details page shows at most this much markup; the rest is cut with an ellipsis.
inline constexpr qsizetype kMaxDetails = 48 * 1024;
// Rich text is laid out in one go: a longer run of the body is split into pieces of about
// this size (each laid out on its own), so that no piece holds the window up.
inline constexpr qsizetype kPieceSize = 2 * 1024;
// A card shows two lines: its excerpt stops here.
inline constexpr qsizetype kMaxExcerpt = 2048;

// One piece of a details body: rich text, one table (which scrolls on its own), or one h5
// heading outside tables, which shows at most two lines: its links and inline emphasis in
// Qt's StyledText (which can elide), as on a card. Only a table or a piece with `pictures`
// holds <img>: what draws those fetches them within the pictures' bounds, where a Text would
// load them itself.
struct Segment {
    bool table = false;
    QString html;
    bool heading = false;
    bool pictures = false;
    bool operator==(const Segment &) const = default;
};

// The details body, with the page's style rules, cut into pieces around its tables and
// between elements every kPieceSize or so. A style text that cannot be read is left out, and
// its problems are added to `styleProblems`.
QList<Segment> details(const QString &html, QStringList *styleProblems = nullptr);
// The card's text: links and inline emphasis only (Qt's StyledText, which can elide),
// every block boundary a space.
QString excerpt(const QString &html);
}  // namespace notice_html

// What the notice views ask of C++: the prepared bodies, the date, and link taps.
class NoticeHtml : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VARCEL_APP_LOGGER(NoticeHtml)
public:
    using QObject::QObject;
    // A list of {table: bool, heading: bool, html: text}.
    Q_INVOKABLE static QVariantList detailsSegments(const QString &html);
    Q_INVOKABLE static QString excerpt(const QString &html) { return notice_html::excerpt(html); }
    // "yyyy-MM-dd" in local time; empty for a notice without a time.
    Q_INVOKABLE static QString dateText(const QVariant &seconds);
    // A tapped link goes to the opener of outside addresses (http, https and mailto), noted
    // in the debug log.
    Q_INVOKABLE static bool openLink(const QString &link);
};
