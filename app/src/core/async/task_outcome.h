#pragma once

#include <QCoroTask>
#include <QObject>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

class TaskDoneSignal : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void done();
};

// The outcome of a task that runs on its own: its value (true for a task of no value) or
// what it threw, once it is done.
template <class T>
struct TaskOutcome {
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Value> value;
    std::exception_ptr error;
    bool done = false;
    TaskDoneSignal signal;  // emitted once, when done
};

// Runs the task `run()` makes into `out`. It holds `run` itself too: a lambda coroutine's
// captures live in the lambda object, which must outlive the task.
template <class T, class Run>
QCoro::Task<void> collectOutcome(Run run, std::shared_ptr<TaskOutcome<T>> out) {
    try {
        if constexpr (std::is_void_v<T>) {
            co_await run();
            out->value = true;
        } else {
            out->value.emplace(co_await run());
        }
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
    Q_EMIT out->signal.done();
}
