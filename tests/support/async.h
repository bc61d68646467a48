#pragma once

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

namespace test_detail {
template <class T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};
template <class T>
QCoro::Task<void> collect(QCoro::Task<T> task, Outcome<T> *out) {
    try {
        out->value.emplace(co_await std::move(task));
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}
inline QCoro::Task<void> collectVoid(QCoro::Task<void> task, Outcome<bool> *out) {
    try {
        co_await std::move(task);
        out->value = true;
    } catch (...) {
        out->error = std::current_exception();
    }
    out->done = true;
}
}  // namespace test_detail

// Runs a task on the event loop until it completes; returns its value or re-throws its error.
template <class T>
T runTask(QCoro::Task<T> task, int timeoutMs = 30000) {
    test_detail::Outcome<T> out;
    test_detail::collect(std::move(task), &out);
    if (!waitUntil([&] { return out.done; }, timeoutMs))
        throw std::runtime_error("task did not complete in time");
    if (out.error)
        std::rethrow_exception(out.error);
    return std::move(*out.value);
}

inline void runTask(QCoro::Task<void> task, int timeoutMs = 30000) {
    test_detail::Outcome<bool> out;
    test_detail::collectVoid(std::move(task), &out);
    if (!waitUntil([&] { return out.done; }, timeoutMs))
        throw std::runtime_error("task did not complete in time");
    if (out.error)
        std::rethrow_exception(out.error);
}
