#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QMetaObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QTextDocument>
#include <QtQml/qqmlregistration.h>

class QNetworkAccessManager;
class QQuickWindow;
class PictureFetch;
class NoticeDocumentSurface;

// A piece of a notice's body drawn by the text document's own layout: a table (Qt Quick's
// rich text leaves out the backgrounds and borders of table cells) laid out at its own width,
// or a piece with pictures laid out at `wrapWidth`. The item is as large as its document, but
// only what the window shows of it, and a margin around that, is painted: a wide or long
// piece costs no more than the window. A tapped link goes out as linkActivated.
//
// Its pictures are fetched within PictureFetch's bounds, at most kMaxPictures of them, and
// all pieces' pictures together within kFetchesAtOnce and kPicturesHeld; one that fails or
// finds no room stays drawn as missing. A picture is drawn no larger than PictureFetch's
// kMaxSide square (and, laid out at a width, that width), whatever size it declares.
class NoticeDocument : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY linkColorChanged)
    // The width the text wraps at; below 0 (the default) the document's own width, as a table
    // that scrolls sideways wants.
    Q_PROPERTY(qreal wrapWidth READ wrapWidth WRITE setWrapWidth NOTIFY wrapWidthChanged)
    Q_PROPERTY(QString hoveredLink READ hoveredLink NOTIFY hoveredLinkChanged)
public:
    static constexpr int kMaxPictures = 16;
    // Of all pieces' pictures, this many are fetched at a time (the rest wait their turn) and
    // the pieces alive hold at most kPicturesHeld.
    static constexpr int kFetchesAtOnce = 6;
    static constexpr int kPicturesHeld = 32;
    // Painted around what the window shows, so that a short scroll paints nothing new.
    static constexpr int kPaintMargin = 256;

    explicit NoticeDocument(QQuickItem *parent = nullptr);
    ~NoticeDocument() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    QFont font() const { return m_document.defaultFont(); }
    void setFont(const QFont &font);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);
    qreal wrapWidth() const { return m_wrapWidth; }
    void setWrapWidth(qreal width);
    QString hoveredLink() const { return m_hoveredLink; }
    // The link at a point of the item; empty where there is none.
    Q_INVOKABLE QString linkAt(qreal x, qreal y) const { return anchorAt(QPointF(x, y)); }
    // The part of the item that is painted, in its coordinates.
    QRectF paintedRect() const;

Q_SIGNALS:
    void textChanged();
    void fontChanged();
    void colorChanged();
    void linkColorChanged();
    void wrapWidthChanged();
    void hoveredLinkChanged();
    void linkActivated(const QString &link);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &data) override;

private:
    friend class NoticeDocumentSurface;

    void rebuild();
    void fitPictures();
    void relayout();
    void fetchPictures();
    void startFetch(const QString &name);
    static void startWaitingFetches();
    void setHoveredLink(const QString &link);
    QString anchorAt(const QPointF &point) const;
    // Where the window shows the item, in its coordinates: inside every clipping item above it.
    QRectF visibleRect() const;
    // Moves the painted part over what is shown once that leaves it; `repaint` paints it anew.
    void placeSurface(bool repaint);

    QTextDocument m_document;
    NoticeDocumentSurface *m_surface = nullptr;
    QString m_text;
    QColor m_color{Qt::black};
    QColor m_linkColor{Qt::blue};
    qreal m_wrapWidth = -1;
    QString m_hoveredLink;
    QString m_pressedLink;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_frames;
    QNetworkAccessManager *m_network = nullptr;
    QHash<QString, PictureFetch *> m_fetches;  // by address, while they load
    QHash<QString, QImage> m_pictures;          // by address, once ended (null: failed)
    QStringList m_wanted;                        // addresses still to fetch, in turn
    int m_held = 0;                              // pictures of m_pictures that are not null
};
