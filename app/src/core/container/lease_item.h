#pragma once

#include "core/container/app_container.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// A view's lease on a state holder of the root container: the holder lives while the view
// that declares the lease does (and lingers after, as registered).
//   Lease { id: stats; holder: "stats" }   Label { text: stats.object.value }
class LeaseItem : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Lease)
    Q_PROPERTY(QString holder READ holder WRITE setHolder NOTIFY objectChanged)
    Q_PROPERTY(QVariant key READ key WRITE setKey NOTIFY objectChanged)
    Q_PROPERTY(QObject *object READ object NOTIFY objectChanged)
public:
    using QObject::QObject;

    QString holder() const { return m_holder; }
    void setHolder(const QString &holder);
    QVariant key() const { return m_key; }
    void setKey(const QVariant &key);
    QObject *object() const { return m_lease.object(); }

Q_SIGNALS:
    void objectChanged();

private:
    void renew();

    QString m_holder;
    QVariant m_key;
    HolderLease m_lease;
};
