#pragma once

#include "core/async/task_outcome.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

// Waits until `ready()` holds: checked now and after each emission of the sender's signal.
// False when the sender is destroyed first. The waiting coroutine is woken exactly once,
// however often the signal fires before the loop turns (QCoro wakes a waiter through one
// queued call per emission, and a second call would resume a finished coroutine).
template <class Sender, class Signal>
QCoro::Task<bool> waitFor(Sender *sender, Signal signal, std::function<bool()> ready) {
    if (ready())
        co_return true;
    auto once = std::make_shared<TaskOutcome<bool>>();
    auto settle = [once](bool value) {
        if (once->done)
            return;
        once->done = true;
        once->value = value;
        Q_EMIT once->signal.done();
    };
    const auto changed = QObject::connect(sender, signal, &once->signal, [settle, ready] {
        if (ready())
            settle(true);
    });
    const auto gone = QObject::connect(sender, &QObject::destroyed, &once->signal, [settle] { settle(false); });
    co_await qCoro(&once->signal, &TaskDoneSignal::done);
    QObject::disconnect(changed);
    QObject::disconnect(gone);
    co_return *once->value;
}
