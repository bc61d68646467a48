#pragma once

#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkAccessManager;
class QNetworkReply;

// A picture the panel names by address (a notice's header, a payment method's icon), drawn
// cropped to cover the item. Only an http or
// https address is fetched; a reply larger than kMaxBytes, slower than kTimeoutMs, or that
// is not a picture ends in the error status. Decoding runs off the window's thread.
class NoticeImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(Status status READ status NOTIFY statusChanged)
    // The loaded fraction, or -1 while the total size is unknown.
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
public:
    enum class Status { Null, Loading, Ready, Error };
    Q_ENUM(Status)
    static constexpr qint64 kMaxBytes = qint64(16) << 20;
    static constexpr int kTimeoutMs = 20000;

    explicit NoticeImage(QQuickItem *parent = nullptr);
    ~NoticeImage() override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    Status status() const { return m_status; }
    qreal progress() const { return m_progress; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();
    void statusChanged();
    void progressChanged();

private:
    void setStatus(Status status);
    void fail();
    void decode(QByteArray bytes);

    QUrl m_source;
    Status m_status = Status::Null;
    qreal m_progress = -1;
    QImage m_image;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    quint64 m_generation = 0;
};
