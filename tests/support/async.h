#pragma once

#include "core/async/task_outcome.h"

#include <QCoroTask>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <exception>
#include <functional>
#include <optional>

// Spins the event loop until the condition holds or the time runs out.
inline bool waitUntil(const std::function<bool()> &condition, int timeoutMs = 5000) {
    QElapsedTimer t;
    t.start();
    while (!condition()) {
        if (t.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(1);
    }
    return true;
}

// Runs a task on the event loop until it completes; returns its value or re-throws its error.
template <class T>
T runTask(QCoro::Task<T> task, int timeoutMs = 30000) {
    auto out = std::make_shared<TaskOutcome<T>>();
    collectOutcome<T>([&task]() { return std::move(task); }, out);
    if (!waitUntil([&] { return out->done; }, timeoutMs))
        throw std::runtime_error("task did not complete in time");
    if (out->error)
        std::rethrow_exception(out->error);
    if constexpr (!std::is_void_v<T>)
        return std::move(*out->value);
}
