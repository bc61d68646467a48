#pragma once

#include "core/utils/result.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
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
