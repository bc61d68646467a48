/*
 * Stores secrets under string keys, either in the system keychain or in a hash held in memory.
 * Each keychain operation builds a job for the service name, awaits it through finish, then turns
 * the job's error into a result; the in-memory operations complete without waiting.
 */
#include "platform/secure_store.h"

#include <QCoroSignal>
#include <QCoreApplication>
#include <qt6keychain/keychain.h>

// The application name becomes the keychain service, so it must be set before this call and stay
// the same for stored entries to be found again.
std::unique_ptr<SecureStore> SecureStore::create(AppContainer &) {
    return std::make_unique<KeychainSecureStore>(QCoreApplication::applicationName());
}

namespace {

// Runs a keychain job to its end and frees it once the event loop is back.
QCoro::Task<QKeychain::Error> finish(QKeychain::Job *job) {
    // Without this the job would delete itself after finishing, and the error and text read
    // afterwards would come from a freed object.
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    // Deletion waits for the event loop, so callers may still read the job right after their
    // co_await, but not past another suspension.
    job->deleteLater();
    co_return job->error();
}

}  // namespace

QCoro::Task<Result<std::optional<QString>, QString>> KeychainSecureStore::read(QString key) {
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const QKeychain::Error error = co_await finish(job);
    if (error == QKeychain::EntryNotFound)
        co_return std::optional<QString>();
    if (error != QKeychain::NoError)
        co_return failure(job->errorString());
    co_return std::optional<QString>(job->textData());
}

QCoro::Task<Result<void, QString>> KeychainSecureStore::write(QString key, QString value) {
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(key);
    job->setTextData(value);
    const QKeychain::Error error = co_await finish(job);
    if (error != QKeychain::NoError)
        co_return failure(job->errorString());
    co_return {};
}

QCoro::Task<Result<void, QString>> KeychainSecureStore::remove(QString key) {
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(key);
    const QKeychain::Error error = co_await finish(job);
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        co_return failure(job->errorString());
    co_return {};
}

QCoro::Task<Result<std::optional<QString>, QString>> InMemorySecureStore::read(QString key) {
    auto it = m_values.constFind(key);
    co_return it == m_values.cend() ? std::optional<QString>() : std::optional<QString>(*it);
}

QCoro::Task<Result<void, QString>> InMemorySecureStore::write(QString key, QString value) {
    m_values.insert(key, value);
    co_return {};
}

QCoro::Task<Result<void, QString>> InMemorySecureStore::remove(QString key) {
    m_values.remove(key);
    co_return {};
}
