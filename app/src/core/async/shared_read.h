#pragma once

#include <QCoroTask>
#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// One read for every caller that asks for it under the same key while it is under way (the
// screens a sign-in opens all want the same record at once): the first `join` starts the
// read, every later one gets the same outcome, its value or what it threw, each its own copy.
// A join after the read ended, or under another key (another session), starts a new read; a
// read under way still answers all of its own callers. Callers resume where the read ends,
// as its one caller would. Lives on the UI thread.
template <class T, class Key>
class SharedRead {
public:
    template <class Start>
    QCoro::Task<T> join(Key key, Start start) {
        if (!m_running || m_running->done || m_key != key) {
            m_running = std::make_shared<Run>();
            m_key = key;
            drive(std::move(start), m_running);
        }
        // This caller's own hold: the read outlives a newer read (and this object).
        const std::shared_ptr<Run> run = m_running;
        Wait ending{run};
        co_await ending;
        if (run->error)
            std::rethrow_exception(run->error);
        // A copy of its own: QCoro moves from any other lvalue handed to co_return.
        T value = *run->value;
        co_return value;
    }

private:
    struct Run {
        std::optional<T> value;
        std::exception_ptr error;
        bool done = false;
        std::vector<std::coroutine_handle<>> waiting;
    };
    struct Wait {
        std::shared_ptr<Run> run;
        bool await_ready() const noexcept { return run->done; }
        void await_suspend(std::coroutine_handle<> caller) { run->waiting.push_back(caller); }
        void await_resume() const noexcept {}
    };

    // Holds `start` itself: a lambda coroutine's captures live in the lambda object.
    template <class Start>
    static QCoro::Task<void> drive(Start start, std::shared_ptr<Run> run) {
        try {
            QCoro::Task<T> reading = start();
            run->value.emplace(co_await std::move(reading));
        } catch (...) {
            run->error = std::current_exception();
        }
        run->done = true;
        for (std::coroutine_handle<> caller : std::exchange(run->waiting, {}))
            caller.resume();
    }

    std::shared_ptr<Run> m_running;
    Key m_key{};
};
