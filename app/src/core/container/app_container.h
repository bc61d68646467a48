#pragma once

// The application-wide container of services and state holders.
//
// Services: one instance per container, made on first use by `get<T>()` and kept until the
// container is destroyed. A service type either has a static `create(AppContainer&)` that
// returns `std::unique_ptr<T>`, or is given a factory with `provide<T>()` (tests use that to
// put fakes in place of peers). Services are destroyed in the reverse order of creation.
//
// Leased holders: screen-level state holders registered by name with `registerHolder()`.
// `lease(name, key)` hands out a `HolderLease`; the holder exists while it has leases, and
// when the last lease goes it lingers for its linger time (a new lease within that time gets
// the same instance) and is then destroyed. A family is one name with many keys: each key
// has its own instance. QML views lease through the `Lease` element (lease_item.h).
//
// Everything here runs on the UI thread.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <chrono>
#include <functional>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

class AppContainer;

class HolderLease {
public:
    HolderLease() = default;
    HolderLease(HolderLease &&other) noexcept { *this = std::move(other); }
    HolderLease &operator=(HolderLease &&other) noexcept;
    HolderLease(const HolderLease &) = delete;
    HolderLease &operator=(const HolderLease &) = delete;
    ~HolderLease() { release(); }

    QObject *object() const { return m_object; }
    template <class T>
    T *as() const { return qobject_cast<T *>(m_object); }
    explicit operator bool() const { return m_object != nullptr; }
    void release();

private:
    friend class AppContainer;
    HolderLease(AppContainer *container, QString slot, QObject *object)
        : m_container(container), m_slot(std::move(slot)), m_object(object) {}

    QPointer<AppContainer> m_container;
    QString m_slot;
    QObject *m_object = nullptr;
};

class AppContainer : public QObject {
    Q_OBJECT
public:
    using HolderFactory = std::function<QObject *(AppContainer &, const QVariant &key)>;

    explicit AppContainer(QObject *parent = nullptr);
    ~AppContainer() override;

    // The container of the running application (set by start-up); views reach it here.
    static AppContainer *root();
    static void setRoot(AppContainer *container);

    template <class T>
    T &get() {
        auto &slot = m_services[std::type_index(typeid(T))];
        if (!slot.instance) {
            std::unique_ptr<T> made;
            if (slot.factory)
                made.reset(static_cast<T *>(slot.factory(*this)));
            else if constexpr (requires(AppContainer &c) { T::create(c); })
                made = T::create(*this);
            else
                throw std::logic_error(std::string("no provider for ") + typeid(T).name());
            // Another service may have been made while this one was built: re-find the slot.
            auto &fresh = m_services[std::type_index(typeid(T))];
            fresh.instance = std::shared_ptr<void>(made.release(), [](void *p) { delete static_cast<T *>(p); });
            m_creationOrder.push_back(std::type_index(typeid(T)));
            return *static_cast<T *>(fresh.instance.get());
        }
        return *static_cast<T *>(slot.instance.get());
    }

    template <class T>
    bool has() const {
        auto it = m_services.find(std::type_index(typeid(T)));
        return it != m_services.end() && it->second.instance;
    }

    // Puts a factory (or, in tests, a fake) in place for T; must come before the first get<T>().
    template <class T>
    void provide(std::function<std::unique_ptr<T>(AppContainer &)> factory) {
        m_services[std::type_index(typeid(T))].factory = [factory](AppContainer &c) -> void * {
            return factory(c).release();
        };
    }
    // Hands the container an instance made elsewhere.
    template <class T>
    void provideInstance(std::unique_ptr<T> instance) {
        auto shared = std::make_shared<std::unique_ptr<T>>(std::move(instance));
        provide<T>([shared](AppContainer &) { return std::move(*shared); });
    }

    void registerHolder(const QString &name, HolderFactory factory, std::chrono::milliseconds linger);
    HolderLease lease(const QString &name, const QVariant &key = {});
    // The live instance for name/key, without leasing it (for tests and diagnostics).
    QObject *peek(const QString &name, const QVariant &key = {}) const;
    int liveHolderCount() const { return int(m_holders.size()); }

Q_SIGNALS:
    void holderDisposed(const QString &name, const QVariant &key);

private:
    friend class HolderLease;
    struct ServiceSlot {
        std::function<void *(AppContainer &)> factory;
        std::shared_ptr<void> instance;
    };
    struct HolderKind {
        HolderFactory factory;
        std::chrono::milliseconds linger{0};
    };
    struct HolderSlot {
        QString name;
        QVariant key;
        std::unique_ptr<QObject> object;
        int leases = 0;
        std::unique_ptr<QTimer> linger;
    };

    static QString slotName(const QString &name, const QVariant &key);
    void releaseLease(const QString &slot);
    void dispose(const QString &slot);

    std::unordered_map<std::type_index, ServiceSlot> m_services;
    std::vector<std::type_index> m_creationOrder;
    QHash<QString, HolderKind> m_holderKinds;
    std::unordered_map<QString, HolderSlot> m_holders;
};
