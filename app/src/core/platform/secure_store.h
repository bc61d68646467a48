#pragma once

#include "core/utils/result.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppContainer;

// The platform's store for secrets (tokens, credentials): values never go to a plain file.
// Every operation answers a failure text instead of throwing.
class SecureStore {
public:
    virtual ~SecureStore() = default;
    static std::unique_ptr<SecureStore> create(AppContainer &container);  // the platform's store

    // Nothing when no value is stored under the key.
    virtual QCoro::Task<Result<std::optional<QString>, QString>> read(QString key) = 0;
    virtual QCoro::Task<Result<void, QString>> write(QString key, QString value) = 0;
    // Removing a key that holds nothing succeeds.
    virtual QCoro::Task<Result<void, QString>> remove(QString key) = 0;
};

// The system keychain through QtKeychain (Secret Service on Linux, Keychain on macOS).
class KeychainSecureStore : public SecureStore {
public:
    explicit KeychainSecureStore(QString service) : m_service(std::move(service)) {}

    QCoro::Task<Result<std::optional<QString>, QString>> read(QString key) override;
    QCoro::Task<Result<void, QString>> write(QString key, QString value) override;
    QCoro::Task<Result<void, QString>> remove(QString key) override;

private:
    QString m_service;
};

// Bounds every call of another store: a keychain may wait for its password, or never answer.
// A call that runs out of time answers a failure saying so. A write that completes after its
// time ran out is taken back (the entry removed), unless a later call on the key came since,
// so that a caller that saw the failure never finds the value stored behind its back. While a
// call that ran out of time is still unanswered, a new call fails at once instead of waiting
// its whole bound queued behind it (the keychain answers its calls in order).
class BoundedSecureStore : public SecureStore {
public:
    // Long enough to type a keyring's password.
    static constexpr std::chrono::milliseconds kTimeout{60000};

    explicit BoundedSecureStore(std::unique_ptr<SecureStore> inner, std::chrono::milliseconds timeout = kTimeout);

    QCoro::Task<Result<std::optional<QString>, QString>> read(QString key) override;
    QCoro::Task<Result<void, QString>> write(QString key, QString value) override;
    QCoro::Task<Result<void, QString>> remove(QString key) override;

private:
    template <class T>
    QCoro::Task<Result<T, QString>> bounded(QCoro::Task<Result<T, QString>> call,
                                            std::function<void(const Result<T, QString> &)> whenLate);
    QString timeoutText() const;
    static QString unansweredText();

    std::shared_ptr<SecureStore> m_inner;
    std::shared_ptr<int> m_unanswered;  // calls that ran out of time and are still running
    std::chrono::milliseconds m_timeout;
    std::shared_ptr<QHash<QString, quint64>> m_calls;  // the last call on each key
    quint64 m_serial = 0;
};

// Keeps the values in memory only: for tests and for machines without a keychain.
class InMemorySecureStore : public SecureStore {
public:
    QCoro::Task<Result<std::optional<QString>, QString>> read(QString key) override;
    QCoro::Task<Result<void, QString>> write(QString key, QString value) override;
    QCoro::Task<Result<void, QString>> remove(QString key) override;

    const QHash<QString, QString> &values() const { return m_values; }

private:
    QHash<QString, QString> m_values;
};
