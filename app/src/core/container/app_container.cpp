/*
 * Keeps leased holders in numbered slots and tears holders and services down in order. A lease
 * finds or makes a slot and counts itself in; releasing the last one disposes of the slot at once
 * or starts a timer that does so later. Both ways end in dispose, which checks the count again, so
 * a holder leased anew survives. Service creation shares a chain of types being made, which is how
 * cycles are found.
 */
#include "core/container/app_container.h"

#include <algorithm>
#include <cxxabi.h>

namespace {
QPointer<AppContainer> g_root;

bool isObjectKey(const QVariant &key) { return key.metaType().flags().testFlag(QMetaType::PointerToQObject); }
}  // namespace

HolderLease &HolderLease::operator=(HolderLease &&other) noexcept {
    if (this != &other) {
        // The lease held until now is given back first; the moved-from one is left empty, so its
        // destructor releases nothing.
        release();
        m_container = other.m_container;
        m_slot = other.m_slot;
        m_object = other.m_object;
        other.m_container = nullptr;
        other.m_object = nullptr;
    }
    return *this;
}

void HolderLease::release() {
    // The QPointer turns null once the container is destroyed, so a lease that outlives it only
    // clears itself.
    if (m_container && m_object)
        m_container->releaseLease(m_slot);
    m_container = nullptr;
    m_object = nullptr;
}

AppContainer::AppContainer(QObject *parent) : QObject(parent) {}

AppContainer::~AppContainer() {
    if (g_root == this)
        g_root = nullptr;
    // Holders first (they use services), then services, newest first.
    m_holders.clear();
    // A service that asks for another while being made is recorded after it, so walking backwards
    // destroys the user before what it uses.
    for (auto it = m_creationOrder.rbegin(); it != m_creationOrder.rend(); ++it)
        m_services[*it].instance.reset();
    m_services.clear();
}

AppContainer *AppContainer::root() { return g_root; }
void AppContainer::setRoot(AppContainer *container) { g_root = container; }

std::string AppContainer::typeText(std::type_index type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> readable(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status),
                                                      std::free);
    return status == 0 && readable ? std::string(readable.get()) : std::string(type.name());
}

AppContainer::Creating::Creating(AppContainer &container, std::type_index type) : m_container(container) {
    auto &chain = container.m_creating;
    // The chain holds types whose making has begun but not ended. With A and B in it, asking for A
    // again throws "A -> B -> A"; types before the repeated one are left out.
    if (const auto again = std::find(chain.begin(), chain.end(), type); again != chain.end()) {
        std::string text = "cycle while creating: ";
        for (auto it = again; it != chain.end(); ++it)
            text += typeText(*it) + " -> ";
        throw std::logic_error(text + typeText(type));
    }
    // Pushed only after the check: a constructor that throws runs no destructor, so nothing would
    // pop the entry.
    chain.push_back(type);
}

AppContainer::Creating::~Creating() { m_container.m_creating.pop_back(); }

bool AppContainer::HolderSlot::matches(const QString &otherName, const QVariant &otherKey) const {
    if (name != otherName || key.metaType() != otherKey.metaType())
        return false;
    // The metatypes are equal by now, so both keys are invalid: leases without a key share one
    // slot per name.
    if (!key.isValid())
        return true;
    // Compared through the QPointer, not the stored key, since a new object may be allocated at a
    // dead one's address.
    if (isObjectKey(key))
        return keyObject && keyObject == otherKey.value<QObject *>();
    return key == otherKey;
}

void AppContainer::registerHolder(const QString &name, HolderFactory factory, std::chrono::milliseconds linger) {
    m_holderKinds.insert_or_assign(name, HolderKind{std::move(factory), linger});
}

quint64 AppContainer::findHolder(const QString &name, const QVariant &key) const {
    for (const auto &[id, slot] : m_holders)
        if (slot.matches(name, key))
            return id;
    return 0;
}

HolderLease AppContainer::lease(const QString &name, const QVariant &key) {
    const auto kind = m_holderKinds.find(name);
    if (kind == m_holderKinds.end())
        throw std::logic_error(("no holder named " + name).toStdString());
    quint64 id = findHolder(name, key);
    if (!id) {
        std::unique_ptr<QObject> object(kind->second.factory(*this, key));
        if (!object)
            throw std::logic_error(("holder " + name + " was made as nothing").toStdString());
        // Views read holders through properties; the engine must never collect one.
        QJSEngine::setObjectOwnership(object.get(), QJSEngine::CppOwnership);
        HolderSlot slot;
        slot.name = name;
        slot.key = key;
        if (isObjectKey(key))
            slot.keyObject = key.value<QObject *>();
        slot.object = std::move(object);
        id = m_nextSlot++;
        m_holders.emplace(id, std::move(slot));
    }
    HolderSlot &slot = m_holders.at(id);
    if (slot.linger)
        slot.linger->stop();
    ++slot.leases;
    return HolderLease(this, id, slot.object.get());
}

QObject *AppContainer::peek(const QString &name, const QVariant &key) const {
    const quint64 id = findHolder(name, key);
    return id ? m_holders.at(id).object.get() : nullptr;
}

void AppContainer::releaseLease(quint64 slotId) {
    auto it = m_holders.find(slotId);
    if (it == m_holders.end())
        return;
    HolderSlot &slot = it->second;
    if (--slot.leases > 0)
        return;
    const auto kind = m_holderKinds.find(slot.name);
    const auto linger = kind == m_holderKinds.end() ? std::chrono::milliseconds(0) : kind->second.linger;
    if (linger.count() <= 0) {
        dispose(slotId);
        return;
    }
    if (!slot.linger) {
        slot.linger = std::make_unique<QTimer>();
        slot.linger->setSingleShot(true);
        connect(slot.linger.get(), &QTimer::timeout, this, [this, slotId] { dispose(slotId); });
    }
    slot.linger->start(linger);
}

void AppContainer::dispose(quint64 slotId) {
    auto it = m_holders.find(slotId);
    if (it == m_holders.end() || it->second.leases > 0)
        return;
    // Copied out because the slot is erased before the signal; its receivers find the holder no
    // longer listed.
    const QString name = it->second.name;
    const QVariant key = it->second.key;
    auto object = std::move(it->second.object);
    auto timer = std::move(it->second.linger);
    m_holders.erase(it);
    if (timer)
        timer->stop();
    // The holder may be the sender of the signal that led here: delete it on the loop.
    object.release()->deleteLater();
    // The timer's own timeout may have led here, so it too is deleted on the loop.
    if (timer)
        timer.release()->deleteLater();
    Q_EMIT holderDisposed(name, key);
}

#include "moc_app_container.cpp"
