/*
 * Draws notice HTML through a text document and fills in its pictures as they arrive. A new text,
 * font or link colour goes through rebuild, which parses the HTML, sorts out which pictures to
 * keep, drop or fetch, and lays the document out again. Fetches are handed out from one queue
 * shared by all tables, and each one that ends updates the shared counts and starts the next.
 * Those counts have no lock, so tables must be created, used and destroyed on one thread.
 */
#include "features/panel/notice/notice_table.h"

#include "features/panel/notice/picture_fetch.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QSet>
#include <QTextBlock>
#include <QTimer>

namespace {

// What every table's pictures share.
struct PictureBudget {
    int running = 0;                       // fetches under way
    int held = 0;                          // pictures the tables alive hold
    QList<QPointer<NoticeTable>> waiting;  // tables with pictures to fetch, in turn
};

PictureBudget &budget() {
    static PictureBudget shared;
    return shared;
}

}  // namespace

NoticeTable::NoticeTable(QQuickItem *parent) : QQuickPaintedItem(parent) {
    m_document.setDocumentMargin(0);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
}

// Gives back this table's share of both counts and leaves the queue. qDeleteAll leaves the hash
// entries in place, so the emptiness test below still tells whether fetches were under way. The
// restart waits for the event loop, so no other table starts a fetch from inside this destructor.
NoticeTable::~NoticeTable() {
    PictureBudget &shared = budget();
    shared.running -= int(m_fetches.size());
    shared.held -= m_held;
    shared.waiting.removeAll(this);
    qDeleteAll(m_fetches);
    if (!m_fetches.isEmpty() || m_held > 0)
        QTimer::singleShot(0, qApp, &NoticeTable::startWaitingFetches);  // the room goes to others
}

void NoticeTable::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    rebuild();
    Q_EMIT textChanged();
}

void NoticeTable::setFont(const QFont &font) {
    if (font == m_document.defaultFont())
        return;
    m_document.setDefaultFont(font);
    rebuild();
    Q_EMIT fontChanged();
}

void NoticeTable::setColor(const QColor &color) {
    if (color == m_color)
        return;
    m_color = color;
    update();
    Q_EMIT colorChanged();
}

void NoticeTable::setLinkColor(const QColor &color) {
    if (color == m_linkColor)
        return;
    m_linkColor = color;
    rebuild();
    Q_EMIT linkColorChanged();
}

void NoticeTable::rebuild() {
    // Links take their colour when the text is read. The text comes prepared: its pictures
    // have web addresses only, which the document itself never loads.
    m_document.setDefaultStyleSheet(QStringLiteral("a { color: %1; }").arg(m_linkColor.name()));
    m_document.setHtml(m_text);
    fetchPictures();
    relayout();
}

void NoticeTable::fetchPictures() {
    QStringList named;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // A picture used several times in the text is listed, and fetched, once.
            if (format.isImageFormat() && !named.contains(format.toImageFormat().name()))
                named.append(format.toImageFormat().name());
        }
    }
    PictureBudget &shared = budget();
    for (auto it = m_fetches.begin(); it != m_fetches.end();) {
        if (named.contains(it.key())) {
            ++it;
            continue;
        }
        // Deleting the sender also drops its connection to the finished handler, so the running
        // count is lowered here instead.
        delete it.value();
        --shared.running;
        it = m_fetches.erase(it);
    }
    // A font or colour change reads the text again: pictures already here are kept.
    for (auto it = m_pictures.begin(); it != m_pictures.end();) {
        if (named.contains(it.key())) {
            // A failed picture has a null image: nothing to hand to the document, but its entry
            // stays so that the address is not tried again.
            if (!it.value().isNull())
                m_document.addResource(QTextDocument::ImageResource, QUrl(it.key()), it.value());
            ++it;
            continue;
        }
        if (!it.value().isNull()) {
            --m_held;
            --shared.held;
        }
        it = m_pictures.erase(it);
    }
    m_wanted.clear();
    // Failed pictures use up room too: with 3 fetches under way and 5 ended, one of them failed,
    // 16 - 3 - 5 leaves 8 new addresses. Later ones in the text are left out.
    qsizetype room = kMaxPictures - m_fetches.size() - m_pictures.size();
    for (const QString &name : std::as_const(named)) {
        if (room <= 0)
            break;
        if (m_fetches.contains(name) || m_pictures.contains(name) || !PictureFetch::fetchable(QUrl(name)))
            continue;
        m_wanted.append(name);
        --room;
    }
    // A table stands in the queue at most once, however often its text is read again.
    if (!m_wanted.isEmpty() && !shared.waiting.contains(this))
        shared.waiting.append(this);
    // Called even when this table wants nothing, since the pictures dropped above may have made
    // room for others.
    startWaitingFetches();
}

void NoticeTable::startWaitingFetches() {
    PictureBudget &shared = budget();
    while (shared.running < kFetchesAtOnce && !shared.waiting.isEmpty()) {
        const QPointer<NoticeTable> table = shared.waiting.takeFirst();
        // Tables that are gone or no longer want anything simply fall out of the queue.
        if (!table || table->m_wanted.isEmpty())
            continue;
        // A running fetch counts as a picture to be held, since it may end as one: 27 held and 5
        // running already reach 32. The table goes back to the front and keeps its turn for the
        // next call.
        if (shared.held + shared.running >= kPicturesHeld) {
            // No room until a table goes.
            shared.waiting.prepend(table);
            return;
        }
        // One picture per turn: if A wants three and B wants one, the order is A, B, A, A.
        table->startFetch(table->m_wanted.takeFirst());
        if (!table->m_wanted.isEmpty())
            shared.waiting.append(table);  // the next table's turn
    }
}

void NoticeTable::startFetch(const QString &name) {
    // Made at the first fetch, so a table without pictures has no network manager.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    auto *fetch = new PictureFetch(m_network, QUrl(name), [] { return QSize(kPictureSide, kPictureSide); }, Qt::KeepAspectRatio);
    ++budget().running;
    m_fetches.insert(name, fetch);
    connect(fetch, &PictureFetch::finished, this, [this, fetch, name](const QImage &image) {
        m_fetches.remove(name);
        // The fetch is still emitting its signal here, so it can't be deleted at once.
        fetch->deleteLater();
        --budget().running;
        m_pictures.insert(name, image);  // a failed one too: not fetched again
        if (!image.isNull()) {
            ++m_held;
            ++budget().held;
            m_document.addResource(QTextDocument::ImageResource, QUrl(name), image);
            // The picture's real size may differ from the space laid out for it, so the whole text
            // is marked for a new layout before relayout measures it.
            m_document.markContentsDirty(0, m_document.characterCount());
            relayout();
        }
        // Comes last, when the running and held counts are up to date. A failed picture frees its
        // place for another.
        startWaitingFetches();
    });
}

void NoticeTable::relayout() {
    // Laid out at its own width: a wide table keeps its columns and its view scrolls.
    m_document.setTextWidth(-1);
    // The width of -1 above turns wrapping off, so idealWidth measures the text itself and not the
    // width set last time.
    m_document.setTextWidth(m_document.idealWidth());
    const QSizeF size = m_document.size();
    setImplicitSize(size.width(), size.height());
    update();
}

void NoticeTable::paint(QPainter *painter) {
    QAbstractTextDocumentLayout::PaintContext context;
    // Text without a colour of its own takes this one at drawing time, which is why setColor only
    // repaints while setLinkColor has to read the HTML again.
    context.palette.setColor(QPalette::Text, m_color);
    m_document.documentLayout()->draw(painter, context);
}

QString NoticeTable::anchorAt(const QPointF &point) const { return m_document.documentLayout()->anchorAt(point); }

void NoticeTable::setHoveredLink(const QString &link) {
    if (link == m_hoveredLink)
        return;
    m_hoveredLink = link;
    Q_EMIT hoveredLinkChanged();
}

void NoticeTable::mousePressEvent(QMouseEvent *event) {
    m_pressedLink = anchorAt(event->position());
    // Elsewhere the press goes on to the view that scrolls the table.
    event->setAccepted(!m_pressedLink.isEmpty());
}

void NoticeTable::mouseReleaseEvent(QMouseEvent *event) {
    const QString link = anchorAt(event->position());
    // A link is activated only when press and release hit the same address; sliding off it
    // cancels.
    const bool same = !link.isEmpty() && link == m_pressedLink;
    // Cleared before the signal, so a handler finds no press pending.
    m_pressedLink.clear();
    if (same)
        Q_EMIT linkActivated(link);
}

void NoticeTable::hoverMoveEvent(QHoverEvent *event) { setHoveredLink(anchorAt(event->position())); }

void NoticeTable::hoverLeaveEvent(QHoverEvent *) { setHoveredLink(QString()); }

#include "moc_notice_table.cpp"
