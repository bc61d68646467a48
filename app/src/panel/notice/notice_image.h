#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkAccessManager;
class PictureFetch;

// A picture the panel names by address (a notice's header, a payment method's icon), drawn
// cropped to cover the item, fetched within PictureFetch's bounds: an address it does not
// fetch, a reply too large or too slow, or one that is not a picture ends in the error
// status.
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
    void finish(const QImage &image);

    QUrl m_source;
    Status m_status = Status::Null;
    qreal m_progress = -1;
    QImage m_image;
    QNetworkAccessManager *m_network = nullptr;
    PictureFetch *m_fetch = nullptr;
};
