/*
 * Turns a stream subscription into one awaitable result: both listeners fill a shared outcome, and
 * the coroutine wakes on its signal, cancels, then returns or throws.
 */
#pragma once

#include "core/async/task_outcome.h"
#include "core/utils/event_stream.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <stdexcept>

// The first event of a stream: its value, or its error thrown. Stops listening afterwards.
template <class T>
QCoro::Task<T> firstValue(EventStream<T> stream) {
    auto out = std::make_shared<TaskOutcome<T>>();
    auto settle = [out](auto fill) {
        // A second event before the coroutine resumes must not replace the first.
        if (out->done)
            return;
        fill();
        out->done = true;
        Q_EMIT out->signal.done();
    };
    StreamSubscription subscription = stream.listen(
        [settle, out](const T &value) { settle([&] { out->value = value; }); },
        [settle, out](const QString &error) {
            settle([&] { out->error = std::make_exception_ptr(std::runtime_error(error.toStdString())); });
        });
    // An event delivered during listen has already emitted the signal, so waiting for it now would
    // never end.
    if (!out->done)
        co_await qCoro(&out->signal, &TaskDoneSignal::done);
    subscription.cancel();
    if (out->error)
        std::rethrow_exception(out->error);
    co_return std::move(*out->value);
}
