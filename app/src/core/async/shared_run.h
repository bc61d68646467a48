#pragma once

#include "core/async/task_outcome.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <memory>

// One run of a task for every caller that asks while it is under way with the same key: the
// first `join` starts it, later ones wait for the same outcome (its value, or what it threw).
// A `join` after it ended, or with another key (another session, say), starts a new run.
// Lives on the UI thread.
template <class T>
class SharedRun {
public:
    template <class Start>
    QCoro::Task<T> join(quint64 key, Start start) {
        std::shared_ptr<TaskOutcome<T>> out = m_running;
        if (!out || out->done || m_key != key) {
            out = std::make_shared<TaskOutcome<T>>();
            m_running = out;
            m_key = key;
            collectOutcome<T>(std::move(start), out);
        }
        if (!out->done)
            co_await qCoro(&out->signal, &TaskDoneSignal::done);
        if (out->error)
            std::rethrow_exception(out->error);
        co_return *out->value;
    }

    bool running() const { return m_running && !m_running->done; }

private:
    std::shared_ptr<TaskOutcome<T>> m_running;
    quint64 m_key = 0;
};
