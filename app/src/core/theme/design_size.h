#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QSizeF>

// Scaling against the design size of 360 x 690 logical pixels: the root view hands it the
// size of the window's content, and `scaleWidth` and `scaleHeight` are its factors.
class DesignSize : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QSizeF designSize READ designSize CONSTANT)
    Q_PROPERTY(QSizeF viewSize READ viewSize WRITE setViewSize NOTIFY changed)
    Q_PROPERTY(qreal scaleWidth READ scaleWidth NOTIFY changed)
    Q_PROPERTY(qreal scaleHeight READ scaleHeight NOTIFY changed)
public:
    using QObject::QObject;

    static QSizeF designSize() { return {360, 690}; }
    QSizeF viewSize() const { return m_viewSize; }
    void setViewSize(QSizeF size);
    // 1 until a size is known.
    qreal scaleWidth() const;
    qreal scaleHeight() const;

Q_SIGNALS:
    void changed();

private:
    QSizeF m_viewSize;
};
