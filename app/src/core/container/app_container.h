#pragma once

// The application-wide container of services and state holders.
//
// Services: one instance per container, made on first use by `get<T>()` through the type's
// static `create(AppContainer&)` returning `std::unique_ptr<T>`, and kept until the container
// is destroyed. `provide<T>()` puts another factory in place: tests use it for fakes, start-up
// for values made outside (the environment). A type whose making asks, directly or not, for
// itself fails with std::logic_error naming the chain. Services are destroyed in the reverse
// order of creation.
//
// Leased holders: screen-level state holders registered by name with `registerHolder()` (all
// in providers.cpp). `lease(name, key)` hands out a `HolderLease`; the holder exists while it
// has leases, and when the last lease goes it lingers for its linger time (a new lease within
// that time gets the same instance) and is then destroyed. A family is one name with many
// keys: each key has its own instance. Keys compare by type and value, objects by identity
// (while they live). QML views lease through the `Lease` element (lease_item.h).
//
// Everything here runs on the UI thread.

#include <QJSEngine>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariant>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

class AppContainer;

// A service its user reaches only when it needs it: one that must not be made with its user
// (it would start work too early, or ask back for its user). Handed to the user's constructor
// as `container.lazy<T>()`; an empty one (made by default) has nothing to give.
template <class T>
class Lazy {
public:
    Lazy() = default;
    explicit Lazy(std::function<T &()> get) : m_get(std::move(get)) {}
    // Makes the service on first use; throws std::logic_error when empty, and what making it throws.
    T &get() const {
        if (!m_get)
            throw std::logic_error("no service to hand");
        return m_get();
    }
    explicit operator bool() const { return bool(m_get); }

private:
    std::function<T &()> m_get;
};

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
    HolderLease(AppContainer *container, quint64 slot, QObject *object)
        : m_container(container), m_slot(slot), m_object(object) {}

    QPointer<AppContainer> m_container;
    quint64 m_slot = 0;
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
        const std::type_index type(typeid(T));
        if (auto it = m_services.find(type); it != m_services.end() && it->second.instance)
            return *static_cast<T *>(it->second.instance.get());
        Creating creating(*this, type);  // throws on a cycle
        std::unique_ptr<T> made;
        if (auto it = m_services.find(type); it != m_services.end() && it->second.factory)
            made.reset(static_cast<T *>(it->second.factory(*this)));
        else if constexpr (requires(AppContainer &c) { T::create(c); })
            made = T::create(*this);
        else
            throw std::logic_error("no provider for " + typeText(type));
        auto &slot = m_services[type];
        slot.instance = std::shared_ptr<void>(made.release(), [](void *p) { delete static_cast<T *>(p); });
        m_creationOrder.push_back(type);
        return *static_cast<T *>(slot.instance.get());
    }

    // T, made when first asked for through the handle (the container outlives every service).
    template <class T>
    Lazy<T> lazy() {
        return Lazy<T>([this]() -> T & { return get<T>(); });
    }

    template <class T>
    bool has() const {
        auto it = m_services.find(std::type_index(typeid(T)));
        return it != m_services.end() && it->second.instance;
    }

    // Puts a factory (in tests, a fake) in place for T; must come before the first get<T>().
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

    // The root container's T for a QML singleton's static create(QQmlEngine*, QJSEngine*):
    // the engine never owns it. Nothing, and a warning, when it cannot be had: no exception
    // may pass through the engine.
    template <class T>
    static T *qmlSingleton() {
        // Qt 6.4 makes a default-constructible singleton type itself and never calls create().
        static_assert(!std::is_default_constructible_v<T>, "a QML singleton from the container needs no default constructor");
        try {
            if (!root())
                throw std::logic_error("no application container");
            T *instance = &root()->get<T>();
            QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
            return instance;
        } catch (const std::exception &e) {
            qWarning("QML singleton %s not made: %s", typeText(typeid(T)).c_str(), e.what());
            return nullptr;
        }
    }

    void registerHolder(const QString &name, HolderFactory factory, std::chrono::milliseconds linger);
    // Throws std::logic_error for an unknown name; what the factory throws passes through.
    HolderLease lease(const QString &name, const QVariant &key = {});
    // The live instance for name/key, without leasing it (for tests and diagnostics).
    QObject *peek(const QString &name, const QVariant &key = {}) const;

    // Typed: the holder class names itself (`static constexpr const char *kHolder`).
    template <class T>
        requires requires { T::kHolder; }
    HolderLease lease(const QVariant &key = {}) {
        return lease(QString::fromLatin1(T::kHolder), key);
    }
    template <class T>
        requires requires { T::kHolder; }
    T *peek(const QVariant &key = {}) const {
        return qobject_cast<T *>(peek(QString::fromLatin1(T::kHolder), key));
    }
    template <class T>
        requires requires { T::kHolder; }
    void registerHolder(HolderFactory factory, std::chrono::milliseconds linger) {
        registerHolder(QString::fromLatin1(T::kHolder), std::move(factory), linger);
    }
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
        QPointer<QObject> keyObject;  // for an object key: a slot whose key is gone matches no lease
        std::unique_ptr<QObject> object;
        int leases = 0;
        std::unique_ptr<QTimer> linger;
        bool matches(const QString &name, const QVariant &key) const;
    };
    // Marks a type as being made for as long as it lives.
    class Creating {
    public:
        Creating(AppContainer &container, std::type_index type);
        ~Creating();
        Creating(const Creating &) = delete;
        Creating &operator=(const Creating &) = delete;

    private:
        AppContainer &m_container;
    };

    static std::string typeText(std::type_index type);
    quint64 findHolder(const QString &name, const QVariant &key) const;  // 0: none
    void releaseLease(quint64 slot);
    void dispose(quint64 slot);

    std::unordered_map<std::type_index, ServiceSlot> m_services;
    std::vector<std::type_index> m_creationOrder;
    std::vector<std::type_index> m_creating;
    std::unordered_map<QString, HolderKind> m_holderKinds;
    std::map<quint64, HolderSlot> m_holders;
    quint64 m_nextSlot = 1;
};
