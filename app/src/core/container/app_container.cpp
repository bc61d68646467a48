#include "core/container/app_container.h"

#include <QJsonDocument>
#include <QJsonValue>

namespace {
QPointer<AppContainer> g_root;
}

HolderLease &HolderLease::operator=(HolderLease &&other) noexcept {
    if (this != &other) {
        release();
        m_container = other.m_container;
        m_slot = std::move(other.m_slot);
        m_object = other.m_object;
        other.m_container = nullptr;
        other.m_object = nullptr;
    }
    return *this;
}

void HolderLease::release() {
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
    for (auto it = m_creationOrder.rbegin(); it != m_creationOrder.rend(); ++it)
        m_services[*it].instance.reset();
    m_services.clear();
}

AppContainer *AppContainer::root() { return g_root; }
void AppContainer::setRoot(AppContainer *container) { g_root = container; }

QString AppContainer::slotName(const QString &name, const QVariant &key) {
    if (!key.isValid())
        return name;
    return name + QLatin1Char('\x1f') + QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{key}).toJson(QJsonDocument::Compact));
}

void AppContainer::registerHolder(const QString &name, HolderFactory factory, std::chrono::milliseconds linger) {
    m_holderKinds.insert(name, HolderKind{std::move(factory), linger});
}

HolderLease AppContainer::lease(const QString &name, const QVariant &key) {
    const auto kind = m_holderKinds.constFind(name);
    if (kind == m_holderKinds.cend())
        throw std::logic_error(("no holder named " + name).toStdString());
    const QString slotKey = slotName(name, key);
    auto it = m_holders.find(slotKey);
    if (it == m_holders.end()) {
        HolderSlot slot;
        slot.name = name;
        slot.key = key;
        slot.object.reset(kind->factory(*this, key));
        it = m_holders.emplace(slotKey, std::move(slot)).first;
    }
    HolderSlot &slot = it->second;
    if (slot.linger)
        slot.linger->stop();
    ++slot.leases;
    return HolderLease(this, slotKey, slot.object.get());
}

QObject *AppContainer::peek(const QString &name, const QVariant &key) const {
    const auto it = m_holders.find(slotName(name, key));
    return it == m_holders.end() ? nullptr : it->second.object.get();
}

void AppContainer::releaseLease(const QString &slotKey) {
    auto it = m_holders.find(slotKey);
    if (it == m_holders.end())
        return;
    HolderSlot &slot = it->second;
    if (--slot.leases > 0)
        return;
    const auto linger = m_holderKinds.value(slot.name).linger;
    if (linger.count() <= 0) {
        dispose(slotKey);
        return;
    }
    if (!slot.linger) {
        slot.linger = std::make_unique<QTimer>();
        slot.linger->setSingleShot(true);
        connect(slot.linger.get(), &QTimer::timeout, this, [this, slotKey] { dispose(slotKey); });
    }
    slot.linger->start(linger);
}

void AppContainer::dispose(const QString &slotKey) {
    auto it = m_holders.find(slotKey);
    if (it == m_holders.end() || it->second.leases > 0)
        return;
    const QString name = it->second.name;
    const QVariant key = it->second.key;
    auto object = std::move(it->second.object);
    auto timer = std::move(it->second.linger);
    m_holders.erase(it);
    if (timer)
        timer->stop();
    // The holder may be the sender of the signal that led here: delete it on the loop.
    object.release()->deleteLater();
    if (timer)
        timer.release()->deleteLater();
    Q_EMIT holderDisposed(name, key);
}
