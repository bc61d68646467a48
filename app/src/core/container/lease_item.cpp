#include "core/container/lease_item.h"

#include <QQmlInfo>

void LeaseItem::setHolder(const QString &holder) {
    if (holder == m_holder)
        return;
    m_holder = holder;
    Q_EMIT holderChanged();
    renew();
}

void LeaseItem::setKey(const QVariant &key) {
    // Compared as the container compares keys: 42 and "42" are two keys.
    if (key.metaType() == m_key.metaType() && key == m_key)
        return;
    m_key = key;
    Q_EMIT keyChanged();
    renew();
}

void LeaseItem::componentComplete() {
    m_complete = true;
    renew();
}

void LeaseItem::renew() {
    if (!m_complete)
        return;
    // Take the new lease before dropping the old one, so a holder shared by both stays.
    HolderLease next;
    if (!m_holder.isEmpty()) {
        try {
            AppContainer *container = AppContainer::root();
            if (!container)
                throw std::logic_error("no application container");
            next = container->lease(m_holder, m_key);
        } catch (const std::exception &e) {
            qmlWarning(this) << "cannot lease holder \"" << m_holder << "\": " << e.what();
        } catch (...) {
            qmlWarning(this) << "cannot lease holder \"" << m_holder << "\": unknown error";
        }
    }
    QObject *const before = m_lease.object();
    m_lease = std::move(next);
    if (m_lease.object() != before)
        Q_EMIT objectChanged();
}

#include "moc_lease_item.cpp"
