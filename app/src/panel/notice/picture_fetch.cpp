/*
 * Downloads one picture and decodes it off the window's thread. The constructor starts the request
 * and its deadline; when the reply finishes, its bytes go to decode(), which works on a pool
 * thread and posts the image back to the application's thread. Failures along the way end in
 * fail(). The two ends share m_done, so whichever comes first emits finished() and the other does
 * nothing.
 */
#include "panel/notice/picture_fetch.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThreadPool>
#include <QTimer>

bool PictureFetch::fetchable(const QUrl &source) {
    const QString scheme = source.scheme().toLower();
    return source.isValid() && !source.host().isEmpty() && (scheme == u"http" || scheme == u"https");
}

PictureFetch::PictureFetch(QNetworkAccessManager *network, const QUrl &source, Size size, Qt::AspectRatioMode mode,
                           QObject *parent, int deadlineMs)
    : QObject(parent), m_size(std::move(size)), m_mode(mode) {
    if (!fetchable(source) || network == nullptr) {
        // Reported after the caller has connected.
        QTimer::singleShot(0, this, &PictureFetch::fail);
        return;
    }
    QNetworkRequest request(source);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(deadlineMs);
    m_reply = network->get(request);
    // The transfer time-out ends a fetch that stalls; this ends one that trickles.
    QTimer::singleShot(deadlineMs, this, [this] {
        // Once the reply has finished, this deadline does nothing: a decode already under way is
        // not cut off by it.
        if (m_reply && !m_reply->isFinished())
            fail();
    });
    QNetworkReply *reply = m_reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // Either number can end the fetch: the declared total stops an oversized picture early,
        // the received count one whose size was not declared.
        if (received > kMaxBytes || total > kMaxBytes)
            return fail();
        Q_EMIT progress(total > 0 ? qreal(received) / qreal(total) : -1);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() != QNetworkReply::NoError || status != 200)
            return fail();
        // Asking for one byte beyond the limit tells a body of exactly kMaxBytes (16777216), which
        // passes, from a longer one, which yields 16777217 bytes and fails.
        QByteArray bytes = reply->read(kMaxBytes + 1);
        if (bytes.size() > kMaxBytes)
            return fail();
        decode(std::move(bytes));
    });
}

PictureFetch::~PictureFetch() {
    if (m_reply) {
        // abort() emits the reply's finished signal at once, so the handlers are cut first;
        // otherwise an object being destroyed would still report a failure.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
}

void PictureFetch::fail() {
    if (m_done)
        return;
    // Set before anything else happens, so that a later call, such as the deadline's, returns at
    // the top and finished() is not emitted twice.
    m_done = true;
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    Q_EMIT finished(QImage());
}

void PictureFetch::decode(QByteArray bytes) {
    QPointer<PictureFetch> self(this);
    // The size callback is called here, before the work moves to the pool; the worker gets only
    // copies and does not touch this object's members.
    const QSize wanted = m_size ? m_size() : QSize();
    const Qt::AspectRatioMode mode = m_mode;
    QThreadPool::globalInstance()->start([self, wanted, mode, bytes = std::move(bytes)]() mutable {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize full = reader.size();
        if (full.isValid() && wanted.width() > 0 && wanted.height() > 0) {
            const bool wider = full.width() > wanted.width(), taller = full.height() > wanted.height();
            // To cover, both sides must be larger, or scaling would leave one too short; to fit,
            // one larger side is enough. For 4000x1000 and a wanted 400x400, covering decodes to
            // 1600x400 and fitting to 400x100. A picture is never scaled up.
            if (mode == Qt::KeepAspectRatioByExpanding ? wider && taller : wider || taller)
                reader.setScaledSize(full.scaled(wanted, mode).expandedTo(QSize(1, 1)));  // a thin line stays one
        }
        QImage image = reader.read();
        // Posted to qApp because this object may be deleted while the worker runs; self is looked
        // at only back on the application's thread, where it is null after such a deletion.
        QMetaObject::invokeMethod(qApp, [self, image = std::move(image)] {
            if (!self || self->m_done)
                return;
            if (image.isNull())
                return self->fail();
            self->m_done = true;
            Q_EMIT self->progress(1);
            Q_EMIT self->finished(image);
        }, Qt::QueuedConnection);
    });
}

#include "moc_picture_fetch.cpp"
