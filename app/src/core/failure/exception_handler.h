#pragma once

#include "core/failure/failure.h"
#include "core/utils/event_stream.h"
#include "core/utils/result.h"

#include <QCoroTask>
#include <coroutine>
#include <functional>
#include <type_traits>

// Guards around asynchronous operations: anything thrown while the body runs becomes the
// operation's own failure, built by the mapper from the error and its stack trace. They
// log nothing themselves; an error thrown by the mapper is not caught.
namespace ExceptionHandler {

template <class F>
using Mapper = std::function<F(const ErrorObject &error, const std::optional<QString> &stackTrace)>;

namespace detail {
template <class Task>
struct GuardedTypes;
template <class T, class F>
struct GuardedTypes<QCoro::Task<Result<T, F>>> {
    using Value = T;
    using Failure = F;
};
}  // namespace detail

// A guarded operation as a value: nothing runs until it is awaited (or run), and every run
// calls the body afresh.
template <class T, class F>
class Guarded {
public:
    using Body = std::function<QCoro::Task<Result<T, F>>()>;

    Guarded(Body body, Mapper<F> mapper) : m_body(std::move(body)), m_mapper(std::move(mapper)) {}

    QCoro::Task<Result<T, F>> run() const { return guard(m_body, m_mapper); }

    auto operator co_await() const { return Awaiter{run()}; }

private:
    // Keeps the run's task while its awaiter waits on it.
    struct Awaiter {
        QCoro::Task<Result<T, F>> task;
        bool await_ready() const noexcept { return task.isReady(); }
        void await_suspend(std::coroutine_handle<> awaiting) { task.operator co_await().await_suspend(awaiting); }
        Result<T, F> await_resume() { return task.operator co_await().await_resume(); }
    };

    // The body and mapper are copied into the frame, so a run outlives the value it came from.
    static QCoro::Task<Result<T, F>> guard(Body body, Mapper<F> mapper) {
        std::optional<ErrorObject> caught;
        try {
            co_return co_await body();
        } catch (...) {
            caught = ErrorObject::fromCurrentException();
        }
        co_return failure(mapper(*caught, std::nullopt));
    }

    Body m_body;
    Mapper<F> m_mapper;
};

// `body` is any callable answering QCoro::Task<Result<T, F>>; `mapper` any callable
// (error, stack trace) -> F.
template <class Body, class Map>
auto exceptionHandler(Body body, Map mapper) {
    using Types = detail::GuardedTypes<std::invoke_result_t<Body &>>;
    return Guarded<typename Types::Value, typename Types::Failure>(std::move(body), std::move(mapper));
}

// The guard of a stream: values pass as successes, each error event becomes the operation's
// failure, and the stream goes on. The source is listened to from the guarded stream's first
// listener until its last one leaves.
template <class T, class F>
EventStream<Result<T, F>> streamExceptionHandler(EventStream<T> source, Mapper<F> mapper) {
    return relayStream<Result<T, F>>(
        std::move(source), [](const auto &out, const T &value) { out.add(Result<T, F>(value)); },
        [mapper](const auto &out, const QString &error) {
            out.add(Result<T, F>(failure(mapper(ErrorObject(error), std::nullopt))));
        });
}

}  // namespace ExceptionHandler
