#pragma once

#include "core/async/task_outcome.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <deque>
#include <memory>

// Work that runs one at a time, in the order it came: each piece awaits `enter` and keeps
// the hold it gets for as long as it runs; dropping the hold lets the next one in.
class TurnGate {
public:
    class Hold {
    public:
        explicit Hold(std::shared_ptr<TurnGate> gate) : m_gate(std::move(gate)) {}
        Hold(Hold &&other) noexcept : m_gate(std::move(other.m_gate)) {}
        Hold &operator=(Hold &&) = delete;
        ~Hold() {
            if (!m_gate)
                return;
            if (m_gate->m_waiting.empty()) {
                m_gate->m_busy = false;
                return;
            }
            auto next = m_gate->m_waiting.front();
            m_gate->m_waiting.pop_front();
            Q_EMIT next->done();  // each waiter's own signal fires once
        }

    private:
        std::shared_ptr<TurnGate> m_gate;
    };

    static QCoro::Task<Hold> enter(std::shared_ptr<TurnGate> gate) {
        if (gate->m_busy) {
            auto turn = std::make_shared<TaskDoneSignal>();
            gate->m_waiting.push_back(turn);
            co_await qCoro(turn.get(), &TaskDoneSignal::done);
        }
        gate->m_busy = true;
        co_return Hold(gate);
    }

    bool busy() const { return m_busy; }

private:
    bool m_busy = false;
    std::deque<std::shared_ptr<TaskDoneSignal>> m_waiting;
};
