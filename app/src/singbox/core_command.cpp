#include "singbox/core_command.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <coroutine>

namespace {
// Resumes the awaiting coroutine from the event loop, after the current synchronous step.
struct NextLoopTurn {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle] { handle.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept {}
};
}  // namespace

QCoro::Task<Result<CoreDone, QString>> CoreCommand::run() const {
    const auto call = m_call;  // the command may go before the task ends
    co_await NextLoopTurn{};
    const QString answer = call();
    if (answer.isEmpty())
        co_return CoreDone{};
    co_return failure(answer);
}
