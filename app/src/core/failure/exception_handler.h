#pragma once

#include "core/failure/failure.h"
#include "core/utils/event_stream.h"
#include "core/utils/result.h"

#include <QCoroTask>
#include <functional>

// Guards around asynchronous operations: anything thrown while the body runs becomes the
// operation's own failure, built by the mapper from the error and its stack trace. They
// log nothing themselves; an error thrown by the mapper is not caught.
namespace ExceptionHandler {

template <class F>
using Mapper = std::function<F(const ErrorObject &error, const std::optional<QString> &stackTrace)>;

// Runs `run` (which yields a failure or a value) as the returned task runs.
template <class T, class F>
QCoro::Task<Result<T, F>> exceptionHandler(std::function<QCoro::Task<Result<T, F>>()> run, Mapper<F> mapper) {
    std::optional<ErrorObject> caught;
    try {
        co_return co_await run();
    } catch (...) {
        caught = ErrorObject::fromCurrentException();
    }
    co_return failure(mapper(*caught, std::nullopt));
}

// The same guard around a task that exists already.
template <class T, class F>
QCoro::Task<Result<T, F>> handleExceptions(QCoro::Task<Result<T, F>> deferred, Mapper<F> mapper) {
    std::optional<ErrorObject> caught;
    try {
        co_return co_await std::move(deferred);
    } catch (...) {
        caught = ErrorObject::fromCurrentException();
    }
    co_return failure(mapper(*caught, std::nullopt));
}

// The guard of a stream: values pass as successes, each error event becomes the operation's
// failure, and the stream goes on. The source is listened to from the guarded stream's first
// listener until its last one leaves.
template <class T, class F>
EventStream<Result<T, F>> streamExceptionHandler(EventStream<T> source, Mapper<F> mapper) {
    struct Link {
        std::optional<typename EventStream<Result<T, F>>::WeakProducer> out;
        StreamSubscription subscription;
    };
    auto link = std::make_shared<Link>();
    typename EventStream<Result<T, F>>::Hooks hooks;
    hooks.onFirstListen = [link, source, mapper] {
        link->subscription = source.listen(
            [link](const T &value) { link->out->add(Result<T, F>(value)); },
            [link, mapper](const QString &error) {
                link->out->add(Result<T, F>(failure(mapper(ErrorObject(error), std::nullopt))));
            });
    };
    hooks.onLastCancel = [link] { link->subscription.cancel(); };
    EventStream<Result<T, F>> guarded(std::move(hooks));
    link->out = guarded.weakProducer();
    return guarded;
}

}  // namespace ExceptionHandler
