/*
 * Downloads a picture over http or https and paints it so that it covers the item. setSource drops
 * the running download, checks the address and starts a new request; the finished bytes are
 * decoded on a pool thread and the image returns to the GUI thread. m_generation rises with each
 * new source, and a decoded image is taken only if its number is still current. Load errors meet
 * in fail, which clears the image and sets the error status.
 */
#include "features/panel/notice/notice_image.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QQuickWindow>
#include <QThreadPool>

NoticeImage::NoticeImage(QQuickItem *parent) : QQuickPaintedItem(parent) {}

NoticeImage::~NoticeImage() {
    if (m_reply)
        m_reply->abort();
}

void NoticeImage::setStatus(Status status) {
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void NoticeImage::fail() {
    if (m_reply) {
        // Disconnected before the abort, because abort emits finished and that handler would call
        // fail again.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_image = QImage();
    setStatus(Status::Error);
    update();
}

void NoticeImage::setSource(const QUrl &source) {
    // Setting the same address again does nothing, so it does not retry a failed load.
    if (source == m_source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    // Raised before the address is checked, so a decode still running for the old source is
    // ignored even when the new one is empty or refused.
    ++m_generation;
    if (m_reply) {
        // Still connected, the old reply would report its abort as a failure of the new source.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_image = QImage();
    m_progress = -1;
    Q_EMIT progressChanged();
    update();
    if (source.isEmpty())
        return setStatus(Status::Null);
    const QString scheme = source.scheme().toLower();
    if (!source.isValid() || source.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return fail();
    if (!m_network)
        m_network = new QNetworkAccessManager(this);
    QNetworkRequest request(source);
    // This policy follows a redirect from http to https but not from https back to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(kTimeoutMs);
    setStatus(Status::Loading);
    m_reply = m_network->get(request);
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // Both numbers are checked because total is -1 when the server announces no length; then
        // only the bytes received can show that the limit is passed.
        if (received > kMaxBytes || total > kMaxBytes)
            return fail();
        // 250 of 1000 bytes give 0.25, and an unknown total gives -1.
        m_progress = total > 0 ? qreal(received) / qreal(total) : -1;
        Q_EMIT progressChanged();
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Anything but 200 fails, so an answer such as 204 is refused although the network reports
        // no error.
        if (reply->error() != QNetworkReply::NoError || status != 200)
            return fail();
        // One byte more than the limit is asked for, which tells a body of exactly the limit from
        // a longer one.
        QByteArray bytes = reply->read(kMaxBytes + 1);
        if (bytes.size() > kMaxBytes)
            return fail();
        decode(std::move(bytes));
    });
}

void NoticeImage::decode(QByteArray bytes) {
    // The item's values are read here, before the worker starts, and the worker gets copies.
    // wanted is in device pixels: an item of 100 by 50 at a ratio of 2 asks for 200 by 100.
    const quint64 generation = m_generation;
    const QSize wanted = (size() * (window() ? window()->devicePixelRatio() : 1.0)).toSize();
    QPointer<NoticeImage> self(this);
    QThreadPool::globalInstance()->start([self, generation, wanted, bytes = std::move(bytes)]() mutable {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        QImage image;
        // A picture of 1000 by 800 for a wanted 200 by 100 is read at 200 by 160. If its size is
        // unknown, or one side is no larger than wanted, it is read at full size.
        const QSize full = reader.size();
        // Decoded no larger than needed to cover the item.
        if (full.isValid() && wanted.width() > 0 && wanted.height() > 0 && full.width() > wanted.width() &&
            full.height() > wanted.height())
            reader.setScaledSize(full.scaled(wanted, Qt::KeepAspectRatioByExpanding));
        image = reader.read();
        // qApp as the context brings the result back to the GUI thread. The item is checked and
        // changed only there, so it cannot be destroyed between the check and its use.
        QMetaObject::invokeMethod(qApp, [self, generation, image = std::move(image)] {
            if (!self || self->m_generation != generation)
                return;
            if (image.isNull())
                return self->fail();
            self->m_image = image;
            self->m_progress = 1;
            Q_EMIT self->progressChanged();
            self->setStatus(Status::Ready);
            self->update();
        }, Qt::QueuedConnection);
    });
}

void NoticeImage::paint(QPainter *painter) {
    if (m_image.isNull())
        return;
    const QSizeF box = size();
    // An image of 200 by 100 in a box of 100 by 100 keeps its size and starts at x = -50, so the
    // same amount hangs over on both sides.
    QSizeF drawn = QSizeF(m_image.size()).scaled(box, Qt::KeepAspectRatioByExpanding);
    const QRectF target((box.width() - drawn.width()) / 2, (box.height() - drawn.height()) / 2, drawn.width(), drawn.height());
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_image);
}

#include "moc_notice_image.cpp"
