#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QUrl>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;

// One picture fetched from an address the panel names, within bounds: only an http or https
// address, at most kMaxBytes, the whole exchange within one deadline (kTimeoutMs unless
// given, however steadily the peer trickles), five redirects that never go from https to
// http. Decoding runs off the window's thread. Ends once with finished(), with a null image on
// any failure; deleting it first cancels it.
class PictureFetch : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 kMaxBytes = qint64(16) << 20;
    static constexpr int kTimeoutMs = 20000;
    // A picture of a notice's body is decoded down to fit this square, and a size its markup
    // declares is scaled down to fit it too.
    static constexpr int kMaxSide = 1024;

    // `size`, asked once the bytes are in: with Qt::KeepAspectRatioByExpanding a size the
    // picture must cover, a larger one decoded down to cover it; with Qt::KeepAspectRatio a
    // size it must fit in, a larger one decoded down to fit. Empty: decoded whole.
    using Size = std::function<QSize()>;
    PictureFetch(QNetworkAccessManager *network, const QUrl &source, Size size,
                 Qt::AspectRatioMode mode = Qt::KeepAspectRatioByExpanding, QObject *parent = nullptr,
                 int deadlineMs = kTimeoutMs);
    ~PictureFetch() override;

    static bool fetchable(const QUrl &source);

Q_SIGNALS:
    // The loaded fraction, or -1 while the total size is unknown.
    void progress(qreal fraction);
    void finished(const QImage &image);

private:
    void fail();
    void decode(QByteArray bytes);

    Size m_size;
    Qt::AspectRatioMode m_mode;
    QPointer<QNetworkReply> m_reply;
    bool m_done = false;
};
