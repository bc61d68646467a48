#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>
#include <QTextDocument>
#include <QtQml/qqmlregistration.h>

class QNetworkAccessManager;
class PictureFetch;

// A table of a notice's body, drawn by the text document's own layout: Qt Quick's rich text
// leaves out the backgrounds and borders of table cells (a header cell's shading would cover
// only its text). Sized by its table; a tapped link goes out as linkActivated. Its pictures
// are fetched within PictureFetch's bounds, at most kMaxPictures of them, and all tables'
// pictures together within kFetchesAtOnce and kPicturesHeld; one that fails or finds no room
// stays drawn as missing.
class NoticeTable : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(QColor linkColor READ linkColor WRITE setLinkColor NOTIFY linkColorChanged)
    Q_PROPERTY(QString hoveredLink READ hoveredLink NOTIFY hoveredLinkChanged)
public:
    static constexpr int kMaxPictures = 16;
    // Of all tables' pictures, this many are fetched at a time (the rest wait their turn) and
    // the tables alive hold at most kPicturesHeld.
    static constexpr int kFetchesAtOnce = 6;
    static constexpr int kPicturesHeld = 32;
    // A larger picture is decoded down to fit this square.
    static constexpr int kPictureSide = 1024;

    explicit NoticeTable(QQuickItem *parent = nullptr);
    ~NoticeTable() override;

    QString text() const { return m_text; }
    void setText(const QString &text);
    QFont font() const { return m_document.defaultFont(); }
    void setFont(const QFont &font);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    QColor linkColor() const { return m_linkColor; }
    void setLinkColor(const QColor &color);
    QString hoveredLink() const { return m_hoveredLink; }
    // The link at a point of the item; empty where there is none.
    Q_INVOKABLE QString linkAt(qreal x, qreal y) const { return anchorAt(QPointF(x, y)); }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void textChanged();
    void fontChanged();
    void colorChanged();
    void linkColorChanged();
    void hoveredLinkChanged();
    void linkActivated(const QString &link);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;

private:
    void rebuild();
    void relayout();
    void fetchPictures();
    void startFetch(const QString &name);
    static void startWaitingFetches();
    void setHoveredLink(const QString &link);
    QString anchorAt(const QPointF &point) const;

    QTextDocument m_document;
    QString m_text;
    QColor m_color{Qt::black};
    QColor m_linkColor{Qt::blue};
    QString m_hoveredLink;
    QString m_pressedLink;
    QNetworkAccessManager *m_network = nullptr;
    QHash<QString, PictureFetch *> m_fetches;  // by address, while they load
    QHash<QString, QImage> m_pictures;          // by address, once ended (null: failed)
    QStringList m_wanted;                        // addresses still to fetch, in turn
    int m_held = 0;                              // pictures of m_pictures that are not null
};
