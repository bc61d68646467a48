#pragma once

#include "core/async/task_outcome.h"
#include "core/failure/failure.h"
#include "core/logger/logger.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QObject>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class StepTimeoutError : public std::runtime_error {
public:
    explicit StepTimeoutError(std::chrono::milliseconds timeout)
        : std::runtime_error("TimeoutException after " + std::to_string(timeout.count()) + "ms: step not completed") {}
};

// A step failed: carries the label so that the caller can name it.
class StepFailedError : public std::runtime_error {
public:
    StepFailedError(QString label, const QString &error)
        : std::runtime_error(error.toStdString()), label(std::move(label)) {}
    QString label;
};

namespace detail {
inline QString describe(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (...) {
        return ErrorObject::fromCurrentException().toString();
    }
}
}  // namespace detail

// Waits for a task at most `timeout`; the task itself keeps running after a time-out.
template <class T>
QCoro::Task<T> awaitWithTimeout(std::function<QCoro::Task<T>()> action, std::chrono::milliseconds timeout) {
    auto race = std::make_shared<TaskOutcome<T>>();
    // Runs on, detached, if the time runs out.
    collectOutcome<T>(std::move(action), race);
    if (!race->done)
        co_await qCoro(&race->signal, &TaskDoneSignal::done, timeout);
    if (!race->done)
        throw StepTimeoutError(timeout);
    if (race->error)
        std::rethrow_exception(race->error);
    co_return std::move(*race->value);
}

// The two runners of the labelled start-up steps.
struct StepRunner {
    // Runs one step, timed and logged; a failure (or time-out) is logged and re-thrown as StepFailedError.
    template <class T>
    static QCoro::Task<T> init(QString label, std::function<QCoro::Task<T>()> action,
                               std::optional<std::chrono::milliseconds> timeout = std::nullopt) {
        const Logger &log = Logger::bootstrap();
        QElapsedTimer watch;
        watch.start();
        log.info(QStringLiteral("initializing [%1]").arg(label));
        std::exception_ptr error;
        std::optional<T> result;
        // Kept as two plain statements: a co_await inside a conditional expression miscompiles on GCC 12.
        try {
            if (timeout)
                result.emplace(co_await awaitWithTimeout(std::move(action), *timeout));
            else
                result.emplace(co_await action());
        } catch (...) {
            error = std::current_exception();
        }
        if (!error) {
            log.debug(QStringLiteral("[%1] initialized in %2ms").arg(label).arg(watch.elapsed()));
            co_return std::move(*result);
        }
        const QString text = detail::describe(error);
        log.error(QStringLiteral("[%1] error initializing").arg(label), text);
        throw StepFailedError(label, text);
    }

    // The same, but a failure yields no value and start-up goes on.
    template <class T>
    static QCoro::Task<std::optional<T>> safeInit(QString label, std::function<QCoro::Task<T>()> action,
                                                  std::optional<std::chrono::milliseconds> timeout = std::nullopt) {
        try {
            co_return co_await init<T>(std::move(label), std::move(action), timeout);
        } catch (const std::exception &) {
            co_return std::nullopt;
        }
    }
};

// A step result for steps that yield nothing.
struct Unit {};

// Wraps a plain synchronous action as a step action.
template <class F>
auto syncStep(F f) {
    using R = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<R>) {
        return std::function<QCoro::Task<Unit>()>([f]() -> QCoro::Task<Unit> {
            f();
            co_return Unit{};
        });
    } else {
        return std::function<QCoro::Task<R>()>([f]() -> QCoro::Task<R> { co_return f(); });
    }
}
