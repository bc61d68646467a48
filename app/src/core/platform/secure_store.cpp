/*
 * Keeps text values in the system keychain or in memory, and puts a time limit on the keychain
 * through a wrapper. The wrapper waits for each call up to the timeout and lets it run on when
 * time is up. While such an overdue call is unanswered, new calls fail at once. A write that
 * succeeds after its caller was told it failed is removed again, unless a newer write or remove of
 * that key was made.
 */
#include "core/platform/secure_store.h"

#include "core/async/detached.h"
#include "core/async/task_outcome.h"

#include <QCoroSignal>
#include <QCoreApplication>
#include <qt6keychain/keychain.h>

std::unique_ptr<SecureStore> SecureStore::create(AppContainer &) {
    return std::make_unique<BoundedSecureStore>(std::make_unique<KeychainSecureStore>(QCoreApplication::applicationName()));
}

namespace {

// One call of the inner store, followed to its end even after its caller stopped waiting.
template <class T>
struct Call {
    std::optional<Result<T, QString>> result;
    // Set when the caller's time ran out; follow then uses whenLate instead of the signal.
    bool abandoned = false;
    std::function<void(const Result<T, QString> &)> whenLate;
    std::shared_ptr<int> unanswered;  // counts this call from its abandonment to its end
    TaskDoneSignal signal;
};

template <class T>
QCoro::Task<void> follow(QCoro::Task<Result<T, QString>> task, std::shared_ptr<Call<T>> call) {
    std::optional<Result<T, QString>> result;
    try {
        result.emplace(co_await std::move(task));
    } catch (const std::exception &e) {
        // The exception becomes a failure, so that it still wakes the waiter or lowers the count.
        result.emplace(failure(QString::fromUtf8(e.what())));
    }
    // Stored before the signal, because the waiter resumes on it and reads the result.
    call->result = std::move(result);
    if (!call->abandoned) {
        Q_EMIT call->signal.done();
        co_return;
    }
    --*call->unanswered;
    if (call->whenLate)
        call->whenLate(*call->result);
}

// Runs a keychain job to its end and frees it once the event loop is back.
QCoro::Task<QKeychain::Error> finish(QKeychain::Job *job) {
    // Callers read the text or error from the job after this returns, so it must not delete
    // itself. They must do so before they suspend again, as deleteLater takes effect in the event
    // loop.
    job->setAutoDelete(false);
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    job->deleteLater();
    co_return job->error();
}

}  // namespace

QCoro::Task<Result<std::optional<QString>, QString>> KeychainSecureStore::read(QString key) {
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(key);
    const QKeychain::Error error = co_await finish(job);
    // A missing entry is a success without a value, which callers can tell from a keychain that
    // failed.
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
    // Removing what is not there succeeds, so a removal can be repeated.
    if (error != QKeychain::NoError && error != QKeychain::EntryNotFound)
        co_return failure(job->errorString());
    co_return {};
}

BoundedSecureStore::BoundedSecureStore(std::unique_ptr<SecureStore> inner, std::chrono::milliseconds timeout)
    : m_inner(std::move(inner)), m_unanswered(std::make_shared<int>(0)), m_timeout(timeout),
      m_calls(std::make_shared<QHash<QString, quint64>>()) {}

QString BoundedSecureStore::timeoutText() const {
    return QStringLiteral("the keyring did not answer within %1 s (it may be waiting for its password)")
        .arg(QString::number(double(m_timeout.count()) / 1000.0));
}

template <class T>
QCoro::Task<Result<T, QString>> BoundedSecureStore::bounded(QCoro::Task<Result<T, QString>> task,
                                                            std::function<void(const Result<T, QString> &)> whenLate) {
    const auto call = std::make_shared<Call<T>>();
    call->whenLate = std::move(whenLate);
    call->unanswered = m_unanswered;
    // Made before the wait, since this store may be gone afterwards; from there on only the shared
    // call and locals are used.
    const QString timedOut = timeoutText();
    // QCoro tasks start at once and run on when the Task object is dropped, so follow is not
    // awaited. If the inner call never suspended, the result is here already and the signal has
    // passed: waiting for it would use up the whole timeout.
    follow<T>(std::move(task), call);
    if (!call->result)
        co_await qCoro(&call->signal, &TaskDoneSignal::done, m_timeout);
    if (call->result)
        co_return std::move(*call->result);
    call->abandoned = true;
    // One overdue call raises the count from 0 to 1, and read, write and remove are refused until
    // follow sees its end and lowers it to 0.
    ++*call->unanswered;
    co_return failure(timedOut);
}

QString BoundedSecureStore::unansweredText() {
    return QStringLiteral("the keyring has not answered an earlier request yet (it may be waiting for its password)");
}

QCoro::Task<Result<std::optional<QString>, QString>> BoundedSecureStore::read(QString key) {
    if (*m_unanswered > 0)
        co_return failure(unansweredText());
    QCoro::Task<Result<std::optional<QString>, QString>> reading = m_inner->read(key);
    // A late read changes nothing in the store, so it needs no late handler.
    QCoro::Task<Result<std::optional<QString>, QString>> bounding = bounded<std::optional<QString>>(std::move(reading), {});
    co_return co_await std::move(bounding);
}

QCoro::Task<Result<void, QString>> BoundedSecureStore::write(QString key, QString value) {
    if (*m_unanswered > 0)
        co_return failure(unansweredText());
    const quint64 serial = ++m_serial;
    // Marks this as the key's latest change. If write 1 overruns after write 2 of the same key was
    // made, takeBack finds 2 and leaves the entry alone.
    m_calls->insert(key, serial);
    // Held by the late completion: this store may be gone by then.
    const std::shared_ptr<SecureStore> inner = m_inner;
    const std::shared_ptr<QHash<QString, quint64>> calls = m_calls;
    auto takeBack = [inner, calls, key, serial](const Result<void, QString> &written) {
        if (!written || calls->value(key) != serial)
            return;
        // This coroutine captures nothing: its parameters live in its own frame, while captures
        // would vanish with the lambda object.
        runDetached(
            [](std::shared_ptr<SecureStore> store, QString key) -> QCoro::Task<void> {
                QCoro::Task<Result<void, QString>> removing = store->remove(key);
                const Result<void, QString> removed = co_await std::move(removing);
                if (!removed)
                    throw std::runtime_error(removed.error().toStdString());
            }(inner, key),
            QStringLiteral("taking back the secure entry [%1] written after its time ran out").arg(key));
    };
    QCoro::Task<Result<void, QString>> writing = m_inner->write(key, value);
    QCoro::Task<Result<void, QString>> bounding = bounded<void>(std::move(writing), takeBack);
    co_return co_await std::move(bounding);
}

QCoro::Task<Result<void, QString>> BoundedSecureStore::remove(QString key) {
    if (*m_unanswered > 0)
        co_return failure(unansweredText());
    // A removal takes a serial too, so an earlier write that ends late no longer acts on the key.
    m_calls->insert(key, ++m_serial);
    QCoro::Task<Result<void, QString>> removing = m_inner->remove(key);
    QCoro::Task<Result<void, QString>> bounding = bounded<void>(std::move(removing), {});
    co_return co_await std::move(bounding);
}

QCoro::Task<Result<std::optional<QString>, QString>> InMemorySecureStore::read(QString key) {
    auto it = m_values.constFind(key);
    // Answers without suspending; a missing key gives an empty optional, as in the keychain store.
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
