#pragma once

#include <QCoroTask>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <functional>

// Runs a task on the event loop until it completes and returns its value.
template <class T>
T runTask(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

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
