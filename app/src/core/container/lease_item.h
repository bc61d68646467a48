#pragma once

#include "core/container/app_container.h"
#include "core/container/holders.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

// A view's lease on a state holder of the root container: the holder lives while the view
// that declares the lease does (and lingers after, as registered). It leases once the
// element is complete, and again when `holder` or `key` change afterwards. A family holder
// (Holders::isFamily) is leased only once its key is set (not undefined, null or an empty
// text), so a view whose key arrives after it is made asks for nothing before. A holder that
// cannot be leased (one not registered, a value that names no holder, a factory that fails)
// is a QML warning and no object.
//   Lease { id: stats; holder: EngineHolders.Stats }
//   readonly property StatsNotifier statsHolder: stats.object as StatsNotifier
class LeaseItem : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_NAMED_ELEMENT(Lease)
    Q_PROPERTY(int holder READ holder WRITE setHolder NOTIFY holderChanged)
    Q_PROPERTY(QVariant key READ key WRITE setKey NOTIFY keyChanged)
    Q_PROPERTY(QObject *object READ object NOTIFY objectChanged)
public:
    using QObject::QObject;

    // A value of a layer's holder enumeration (EngineHolders.Stats), or Holders.None.
    int holder() const { return m_holder; }
    void setHolder(int holder);
    QVariant key() const { return m_key; }
    void setKey(const QVariant &key);
    QObject *object() const { return m_lease.object(); }

    void classBegin() override {}
    void componentComplete() override;

Q_SIGNALS:
    void holderChanged();
    void keyChanged();
    void objectChanged();

private:
    void renew();

    int m_holder = Holders::None;
    QVariant m_key;
    HolderLease m_lease;
    bool m_complete = false;
};
