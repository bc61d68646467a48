#include "core/container/lease_item.h"

void LeaseItem::setHolder(const QString &holder) {
    if (holder == m_holder)
        return;
    m_holder = holder;
    renew();
}

void LeaseItem::setKey(const QVariant &key) {
    if (key == m_key)
        return;
    m_key = key;
    renew();
}

void LeaseItem::renew() {
    // Take the new lease before dropping the old one, so a holder shared by both stays.
    HolderLease next;
    if (auto *container = AppContainer::root(); container && !m_holder.isEmpty())
        next = container->lease(m_holder, m_key);
    m_lease = std::move(next);
    Q_EMIT objectChanged();
}
