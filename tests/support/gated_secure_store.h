#pragma once

#include "core/async/task_outcome.h"
#include "core/platform/secure_store.h"

#include <QCoroSignal>
#include <memory>

// A secure store whose calls wait until the test opens its gate, as a keyring does while it
// asks for its password; then each reaches the in-memory store behind it.
class GatedSecureStore : public SecureStore {
public:
    struct Gate {
        bool open = false;
        int waiting = 0;
        TaskDoneSignal opened;
        InMemorySecureStore store;
        void release() {
            open = true;
            Q_EMIT opened.done();
        }
    };

    explicit GatedSecureStore(std::shared_ptr<Gate> gate) : m_gate(std::move(gate)) {}

    QCoro::Task<Result<std::optional<QString>, QString>> read(QString key) override {
        const std::shared_ptr<Gate> gate = m_gate;
        QCoro::Task<void> passing = pass(gate);
        co_await std::move(passing);
        QCoro::Task<Result<std::optional<QString>, QString>> call = gate->store.read(key);
        co_return co_await std::move(call);
    }
    QCoro::Task<Result<void, QString>> write(QString key, QString value) override {
        const std::shared_ptr<Gate> gate = m_gate;
        QCoro::Task<void> passing = pass(gate);
        co_await std::move(passing);
        QCoro::Task<Result<void, QString>> call = gate->store.write(key, value);
        co_return co_await std::move(call);
    }
    QCoro::Task<Result<void, QString>> remove(QString key) override {
        const std::shared_ptr<Gate> gate = m_gate;
        QCoro::Task<void> passing = pass(gate);
        co_await std::move(passing);
        QCoro::Task<Result<void, QString>> call = gate->store.remove(key);
        co_return co_await std::move(call);
    }

private:
    static QCoro::Task<void> pass(std::shared_ptr<Gate> gate) {
        ++gate->waiting;
        if (!gate->open)
            co_await qCoro(&gate->opened, &TaskDoneSignal::done);
        --gate->waiting;
    }
    std::shared_ptr<Gate> m_gate;
};
