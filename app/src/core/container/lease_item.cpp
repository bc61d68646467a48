/*
 * Turns the element's holder, key and completion into one lease. Each setter stores its value,
 * signals it and calls renew(), which does nothing until componentComplete() has run. renew() then
 * asks the root container for a lease, or settles for none, and swaps it in for the old one.
 */
#include "core/container/lease_item.h"

#include <QQmlInfo>

void LeaseItem::setHolder(int holder) {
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

namespace {
// A key of 0 counts as set.
bool isSet(const QVariant &key) {
    return key.isValid() && !key.isNull() && !(key.typeId() == QMetaType::QString && key.toString().isEmpty());
}
}  // namespace

void LeaseItem::renew() {
    if (!m_complete)
        return;
    // Take the new lease before dropping the old one, so a holder shared by both stays.
    HolderLease next;
    if (m_holder != Holders::None && (!Holders::isFamily(m_holder) || isSet(m_key))) {
        const QString name = Holders::name(m_holder);
        const auto warn = [this, &name](const char *error) {
            if (name.isEmpty())
                qmlWarning(this) << "cannot lease holder " << int(m_holder) << ": " << error;
            else
                qmlWarning(this) << "cannot lease holder \"" << name << "\": " << error;
        };
        try {
            // Thrown into the handlers below, so a refusal leaves `next` empty and the old lease
            // is still dropped.
            if (name.isEmpty())
                throw std::invalid_argument("no such holder");
            AppContainer *container = AppContainer::root();
            if (!container)
                throw std::logic_error("no application container");
            next = container->lease(name, m_key);
        } catch (const std::exception &e) {
            warn(e.what());
        } catch (...) {
            warn("unknown error");
        }
    }
    // Only compared, never dereferenced: the assignment below may end the old object's life.
    QObject *const before = m_lease.object();
    m_lease = std::move(next);
    if (m_lease.object() != before)
        Q_EMIT objectChanged();
}

#include "moc_lease_item.cpp"
