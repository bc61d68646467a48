/*
 * Loads one picture by address and paints it centred over the whole item. A new source drops the
 * running fetch and the old picture, then a PictureFetch reports progress and hands its result to
 * finish, which sets the status and asks for a repaint.
 */
#include "panel/notice/notice_image.h"

#include "panel/notice/picture_fetch.h"

#include <QNetworkAccessManager>
#include <QPainter>
#include <QQuickWindow>

NoticeImage::NoticeImage(QQuickItem *parent) : QQuickPaintedItem(parent) {}

NoticeImage::~NoticeImage() = default;

void NoticeImage::setStatus(Status status) {
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void NoticeImage::setSource(const QUrl &source) {
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    // Deleting the fetch at once also cuts its connections, so a late result for the old address
    // cannot replace the new picture.
    delete m_fetch;
    m_fetch = nullptr;
    m_image = QImage();
    m_progress = -1;
    Q_EMIT progressChanged();
    update();
    if (source.isEmpty())
        return setStatus(Status::Null);
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    // Decoded no larger than needed to cover the item as it is then.
    const auto cover = [this] { return (size() * (window() ? window()->devicePixelRatio() : 1.0)).toSize(); };
    m_fetch = new PictureFetch(m_network, source, cover, Qt::KeepAspectRatioByExpanding, this);
    connect(m_fetch, &PictureFetch::progress, this, [this](qreal fraction) {
        m_progress = fraction;
        Q_EMIT progressChanged();
    });
    connect(m_fetch, &PictureFetch::finished, this, &NoticeImage::finish);
    setStatus(PictureFetch::fetchable(source) ? Status::Loading : Status::Error);
}

void NoticeImage::finish(const QImage &image) {
    // This runs inside the fetch's own signal, so the deletion has to wait for the event loop.
    m_fetch->deleteLater();
    m_fetch = nullptr;
    m_image = image;
    setStatus(image.isNull() ? Status::Error : Status::Ready);
    update();
}

void NoticeImage::paint(QPainter *painter) {
    if (m_image.isNull())
        return;
    const QSizeF box = size();
    QSizeF drawn = QSizeF(m_image.size()).scaled(box, Qt::KeepAspectRatioByExpanding);
    // A 200x200 picture in a 100x50 item is scaled to 100x100 and drawn from y = -25, losing equal
    // strips above and below.
    const QRectF target((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2, drawn.width(), drawn.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}

#include "moc_notice_image.cpp"
