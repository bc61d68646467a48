/*
 * Lays out a piece of HTML in a text document, gives the item that document's size, and paints
 * only a window-sized part of it through a child surface. A change of text, font, link colour or
 * width rebuilds the document: the HTML is read again, pictures are matched to it, their sizes
 * bounded and the layout redone. Scrolling only moves the surface, and only once the shown part
 * leaves what is painted. Picture fetches draw on counters and a waiting line shared by all items,
 * so each path that starts, ends or drops a fetch or a picture must keep those counters in step.
 */
#include "panel/notice/notice_document.h"

#include "panel/notice/picture_fetch.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPainter>
#include <QQuickPaintedItem>
#include <QQuickWindow>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

// What paints the shown part of a document: a child placed over that part, its texture no
// larger than the part.
class NoticeDocumentSurface : public QQuickPaintedItem {
public:
    explicit NoticeDocumentSurface(NoticeDocument *owner) : QQuickPaintedItem(owner), m_owner(owner) {
        setObjectName(QStringLiteral("noticeDocumentSurface"));
    }

    void paint(QPainter *painter) override {
        // The surface's position is also its offset in the document, so shifting the painter back
        // by it puts the right part on the texture. The text colour is passed at paint time, which
        // is why setColor() repaints without a rebuild.
        const QRectF shown(position(), size());
        painter->translate(-shown.topLeft());
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = shown;
        context.palette.setColor(QPalette::Text, m_owner->m_color);
        m_owner->m_document.documentLayout()->draw(painter, context);
    }

private:
    NoticeDocument *m_owner;
};

namespace {

// What every table's pictures share.
struct PictureBudget {
    int running = 0;                       // fetches under way
    int held = 0;                          // pictures the tables alive hold
    QList<QPointer<NoticeDocument>> waiting;  // tables with pictures to fetch, in turn
};

// Created at first use and shared by every item; each item adds and takes back its own share.
PictureBudget &budget() {
    static PictureBudget shared;
    return shared;
}

}  // namespace

NoticeDocument::NoticeDocument(QQuickItem *parent)
    : QQuickItem(parent), m_surface(new NoticeDocumentSurface(this)) {
    // With no margin, document and item coordinates are the same, which painting and link lookup
    // both rely on.
    m_document.setDocumentMargin(0);
    m_surface->setSize(QSizeF(0, 0));
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
}

NoticeDocument::~NoticeDocument() {
    PictureBudget &shared = budget();
    // Gives back this item's share of the counters. Deleted fetches no longer reach their finished
    // handler, so their places are returned here.
    shared.running -= int(m_fetches.size());
    shared.held -= m_held;
    shared.waiting.removeAll(this);
    qDeleteAll(m_fetches);
    // qDeleteAll() leaves the entries in the hash, so the test still sees whether fetches were
    // under way. The next fetches start from the event loop, not in the middle of this
    // destruction.
    if (!m_fetches.isEmpty() || m_held > 0)
        QTimer::singleShot(0, qApp, &NoticeDocument::startWaitingFetches);  // the room goes to others
}

void NoticeDocument::setText(const QString &text) {
    if (text == m_text)
        return;
    m_text = text;
    rebuild();
    Q_EMIT textChanged();
}

void NoticeDocument::setFont(const QFont &font) {
    if (font == m_document.defaultFont())
        return;
    m_document.setDefaultFont(font);
    rebuild();
    Q_EMIT fontChanged();
}

void NoticeDocument::setColor(const QColor &color) {
    if (color == m_color)
        return;
    m_color = color;
    m_surface->update();
    Q_EMIT colorChanged();
}

void NoticeDocument::setWrapWidth(qreal width) {
    if (qFuzzyCompare(width, m_wrapWidth))
        return;
    m_wrapWidth = width;
    // fitPictures() writes reduced sizes into the document, where they look like declared ones.
    // Only reading the HTML again brings the declared sizes back; a picture reduced to 200 would
    // otherwise stay at 200 after widening to 400.
    rebuild();  // its pictures fit the width again
    Q_EMIT wrapWidthChanged();
}

void NoticeDocument::setLinkColor(const QColor &color) {
    if (color == m_linkColor)
        return;
    m_linkColor = color;
    rebuild();
    Q_EMIT linkColorChanged();
}

void NoticeDocument::rebuild() {
    // Links take their colour when the text is read. The text comes prepared: its pictures
    // have web addresses only, which the document itself never loads.
    m_document.setDefaultStyleSheet(QStringLiteral("a { color: %1; }").arg(m_linkColor.name()));
    m_document.setHtml(m_text);
    // The order matters: fetchPictures() drops pictures the new text no longer names,
    // fitPictures() measures those that remain, and the layout needs the final sizes.
    fetchPictures();
    fitPictures();
    relayout();
}

void NoticeDocument::fitPictures() {
    struct Picture {
        int position = 0, length = 0;
        QTextImageFormat format;
    };
    // Collected first, since changing formats while walking the fragments would disturb the
    // iteration. The positions stay valid because no text is added or removed.
    QList<Picture> pictures;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                pictures.append({it.fragment().position(), it.fragment().length(), it.fragment().charFormat().toImageFormat()});
    for (Picture &picture : pictures) {
        QTextImageFormat &format = picture.format;
        const QSizeF fetched = m_pictures.value(format.name()).size();
        const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth);
        const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight);
        // The size it is drawn at: what it declares, the rest from the picture once here.
        QSizeF drawn(hasWidth ? format.width() : fetched.width(), hasHeight ? format.height() : fetched.height());
        // The missing side follows the picture's proportions: a declared width of 300 on a 600 by
        // 400 picture gives a height of 200.
        if (hasWidth != hasHeight && !fetched.isEmpty())
            drawn = hasWidth ? QSizeF(drawn.width(), drawn.width() * fetched.height() / fetched.width())
                             : QSizeF(drawn.height() * fetched.width() / fetched.height(), drawn.height());
        qreal scale = 1;
        if (const qreal largest = qMax(drawn.width(), drawn.height()); largest > PictureFetch::kMaxSide)
            scale = PictureFetch::kMaxSide / largest;
        // This scale is smaller than the one it replaces, so the side limit still holds. Where
        // that limit does not apply, 800 by 400 at a wrap width of 200 gets 0.25 and is drawn 200
        // by 100.
        if (m_wrapWidth > 0 && drawn.width() * scale > m_wrapWidth)
            scale = m_wrapWidth / drawn.width();
        // Pictures that already fit keep their format untouched, as do those whose size is not
        // known yet.
        if (scale >= 1)
            continue;
        format.setWidth(drawn.width() * scale);
        format.setHeight(drawn.height() * scale);
        QTextCursor cursor(&m_document);
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(format);
    }
}

void NoticeDocument::fetchPictures() {
    // Each address once, in document order, so a picture used twice is fetched once and the first
    // ones get the room.
    QStringList named;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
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
        // The deleted fetch will not report its end, so its place is given back here.
        delete it.value();
        --shared.running;
        it = m_fetches.erase(it);
    }
    // A font or colour change reads the text again: pictures already here are kept.
    for (auto it = m_pictures.begin(); it != m_pictures.end();) {
        if (named.contains(it.key())) {
            // A null image marks a failed fetch. It stays listed while the text names it, so it is
            // not tried again, but it is not counted as held.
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
    // Failed pictures use up room too: with 3 loading and 5 ended, 8 of the 16 places are left.
    qsizetype room = kMaxPictures - m_fetches.size() - m_pictures.size();
    for (const QString &name : std::as_const(named)) {
        if (room <= 0)
            break;
        if (m_fetches.contains(name) || m_pictures.contains(name) || !PictureFetch::fetchable(QUrl(name)))
            continue;
        m_wanted.append(name);
        --room;
    }
    // An item already in line keeps its turn.
    if (!m_wanted.isEmpty() && !shared.waiting.contains(this))
        shared.waiting.append(this);
    // Called even if nothing is wanted here, since the pictures and fetches dropped above may have
    // made room for other items.
    startWaitingFetches();
}

// Hands out fetches in turn, one per item: two items with three pictures each get theirs
// alternately, which fills the six places.
void NoticeDocument::startWaitingFetches() {
    PictureBudget &shared = budget();
    while (shared.running < kFetchesAtOnce && !shared.waiting.isEmpty()) {
        const QPointer<NoticeDocument> table = shared.waiting.takeFirst();
        if (!table || table->m_wanted.isEmpty())
            continue;
        // Each running fetch may become a held picture, so it is counted in advance: 28 held and 4
        // running already make 32.
        if (shared.held + shared.running >= kPicturesHeld) {
            // No room until a table goes.
            shared.waiting.prepend(table);
            return;
        }
        table->startFetch(table->m_wanted.takeFirst());
        if (!table->m_wanted.isEmpty())
            shared.waiting.append(table);  // the next table's turn
    }
}

void NoticeDocument::startFetch(const QString &name) {
    // Made with the first fetch, so an item without pictures has no network manager.
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    auto *fetch = new PictureFetch(m_network, QUrl(name), [] { return QSize(PictureFetch::kMaxSide, PictureFetch::kMaxSide); },
                                   Qt::KeepAspectRatio);
    ++budget().running;
    m_fetches.insert(name, fetch);
    connect(fetch, &PictureFetch::finished, this, [this, fetch, name](const QImage &image) {
        m_fetches.remove(name);
        // The fetch is still emitting its signal, so it must not be deleted on the spot.
        fetch->deleteLater();
        // Lowered before startWaitingFetches() below, which could not use the freed place
        // otherwise.
        --budget().running;
        m_pictures.insert(name, image);  // a failed one too: not fetched again
        if (!image.isNull()) {
            ++m_held;
            ++budget().held;
            m_document.addResource(QTextDocument::ImageResource, QUrl(name), image);
            fitPictures();
            // The text was laid out without this picture, so all of it is marked to be measured
            // again.
            m_document.markContentsDirty(0, m_document.characterCount());
            relayout();
        }
        startWaitingFetches();
    });
}

void NoticeDocument::relayout() {
    if (m_wrapWidth >= 0) {
        m_document.setTextWidth(m_wrapWidth);
    } else {
        // Laid out at its own width: a wide table keeps its columns and its view scrolls.
        m_document.setTextWidth(-1);
        // The ideal width is read after the old width is lifted; otherwise it would reflect lines
        // broken at that width.
        m_document.setTextWidth(m_document.idealWidth());
    }
    const QSizeF size = m_document.size();
    setImplicitSize(size.width(), size.height());
    // Repaints even if the size is unchanged, because the content may differ.
    placeSurface(true);
}

QRectF NoticeDocument::paintedRect() const { return QRectF(m_surface->position(), m_surface->size()); }

QRectF NoticeDocument::visibleRect() const {
    if (!window() || !isVisible())
        return {};
    // Starts from the whole item and cuts it down by each clipping ancestor and then the window.
    // An item 3000 high, scrolled by 1000 in a clipping view 400 high, is shown from 1000 to 1400.
    QRectF shown = boundingRect();
    for (QQuickItem *above = parentItem(); above; above = above->parentItem())
        if (above->clip())
            shown &= mapRectFromItem(above, above->clipRect());
    shown &= mapRectFromScene(QRectF(QPointF(0, 0), window()->size()));
    return shown.isValid() ? shown : QRectF();
}

void NoticeDocument::placeSurface(bool repaint) {
    const QRectF shown = visibleRect();
    const QRectF painted = paintedRect();
    if (shown.isEmpty()) {
        // An empty surface contains no shown part, so the item is painted afresh when it comes
        // back into view.
        if (!painted.isEmpty())
            m_surface->setSize(QSizeF(0, 0));  // its texture goes
        return;
    }
    if (painted.contains(shown)) {
        if (repaint)
            m_surface->update();
        return;
    }
    // With 1000 to 1400 shown, a tall enough item is painted from 744 to 1656: scrolling to 1200
    // to 1600 paints nothing, 1300 to 1700 moves the surface. Rounding goes outward to whole
    // pixels, so the shown part stays covered.
    const QRectF wanted =
        shown.adjusted(-kPaintMargin, -kPaintMargin, kPaintMargin, kPaintMargin).intersected(boundingRect()).toAlignedRect();
    m_surface->setPosition(wanted.topLeft());
    m_surface->setSize(wanted.size());
    // What is painted depends on the position, so a move needs a repaint even at the same size.
    m_surface->update();
}

void NoticeDocument::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    placeSurface(false);
}

void NoticeDocument::itemChange(ItemChange change, const ItemChangeData &data) {
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange) {
        // The old window must stop calling before the new one is connected; the new window is null
        // when the item leaves its scene.
        disconnect(m_frames);
        m_window = data.window;
        // What is shown moves with every scroll above the item: checked before each frame.
        if (m_window)
            m_frames = connect(m_window, &QQuickWindow::afterAnimating, this, [this] { placeSurface(false); });
    }
    if (change == ItemVisibleHasChanged || change == ItemSceneChange)
        placeSurface(false);
}

QString NoticeDocument::anchorAt(const QPointF &point) const { return m_document.documentLayout()->anchorAt(point); }

void NoticeDocument::setHoveredLink(const QString &link) {
    // Hover moves arrive far more often than the link changes, so the signal goes out only on a
    // change.
    if (link == m_hoveredLink)
        return;
    m_hoveredLink = link;
    Q_EMIT hoveredLinkChanged();
}

void NoticeDocument::mousePressEvent(QMouseEvent *event) {
    m_pressedLink = anchorAt(event->position());
    // Elsewhere the press goes on to the view that scrolls the table.
    event->setAccepted(!m_pressedLink.isEmpty());
}

void NoticeDocument::mouseReleaseEvent(QMouseEvent *event) {
    const QString link = anchorAt(event->position());
    // Press and release must be on the same address: dragging from one link to another, or off a
    // link, opens nothing.
    const bool same = !link.isEmpty() && link == m_pressedLink;
    // Cleared before the signal, so a handler finds no press left over.
    m_pressedLink.clear();
    if (same)
        Q_EMIT linkActivated(link);
}

void NoticeDocument::hoverMoveEvent(QHoverEvent *event) { setHoveredLink(anchorAt(event->position())); }

void NoticeDocument::hoverLeaveEvent(QHoverEvent *) { setHoveredLink(QString()); }

#include "moc_notice_document.cpp"
