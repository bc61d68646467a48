#include "features/panel/notice/notice_table.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPainter>

NoticeTable::NoticeTable(QQuickItem *parent) : QQuickPaintedItem(parent) {
    m_document.setDocumentMargin(0);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptHoverEvents(true);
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
    // Links take their colour when the text is read. The text comes prepared; no resource of
    // it is fetched (a picture shows as missing).
    m_document.setDefaultStyleSheet(QStringLiteral("a { color: %1; }").arg(m_linkColor.name()));
    m_document.setHtml(m_text);
    // Laid out at its own width: a wide table keeps its columns and its view scrolls.
    m_document.setTextWidth(-1);
    m_document.setTextWidth(m_document.idealWidth());
    const QSizeF size = m_document.size();
    setImplicitSize(size.width(), size.height());
    update();
}

void NoticeTable::paint(QPainter *painter) {
    QAbstractTextDocumentLayout::PaintContext context;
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
    const bool same = !link.isEmpty() && link == m_pressedLink;
    m_pressedLink.clear();
    if (same)
        Q_EMIT linkActivated(link);
}

void NoticeTable::hoverMoveEvent(QHoverEvent *event) { setHoveredLink(anchorAt(event->position())); }

void NoticeTable::hoverLeaveEvent(QHoverEvent *) { setHoveredLink(QString()); }

#include "moc_notice_table.cpp"
