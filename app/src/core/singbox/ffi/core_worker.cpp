/*
 * Runs core calls one after another on a thread of its own and brings their answers back to the UI
 * loop. post() appends to a queue under the mutex; work() takes the front entry, runs it with the
 * mutex released and queues the callback to the application object. run() builds a coroutine on
 * post(), with the callback and the awaiter sharing one answer slot.
 */
#include "core/singbox/ffi/core_worker.h"

#include "core/failure/failure.h"

#include <QCoreApplication>
#include <coroutine>
#include <optional>

namespace {
struct PendingAnswer {
    std::optional<CoreAnswer> answer;
    std::coroutine_handle<> waiting;
};

struct AnswerAwaiter {
    std::shared_ptr<PendingAnswer> pending;
    bool await_ready() const noexcept { return pending->answer.has_value(); }
    void await_suspend(std::coroutine_handle<> handle) noexcept { pending->waiting = handle; }
    CoreAnswer await_resume() { return std::move(*pending->answer); }
};

// An exception leaving work() would end the process, so whatever a job throws becomes a failed
// answer here.
CoreAnswer runCaught(const CoreWorker::Job &job) {
    try {
        return job();
    } catch (...) {
        return failure(ErrorObject::fromCurrentException().toString());
    }
}
}  // namespace

CoreWorker::CoreWorker() : m_thread([this] { work(); }) {}

CoreWorker::~CoreWorker() {
    std::deque<Queued> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        // Swapped out so that the dropped jobs and their captures are destroyed after the mutex is
        // released, at the end of the destructor.
        dropped.swap(m_queue);
    }
    m_wake.notify_one();
    m_thread.join();
    *m_delivering = false;
}

void CoreWorker::post(Job job, OnAnswer onAnswer) {
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back({std::move(job), std::move(onAnswer)});
    }
    m_wake.notify_one();
}

QCoro::Task<CoreAnswer> CoreWorker::run(Job job) {
    auto pending = std::make_shared<PendingAnswer>();
    post(std::move(job), [pending](const CoreAnswer &answer) {
        pending->answer = answer;
        // The handle is cleared before resuming, so it cannot be resumed twice; a null one means
        // nobody waits yet, and await_ready() will find the answer.
        if (auto waiting = std::exchange(pending->waiting, {}))
            waiting.resume();
    });
    // A named awaiter: GCC 12 destroys a temporary one holding a shared_ptr twice.
    AnswerAwaiter awaiter{pending};
    CoreAnswer answer = co_await awaiter;
    co_return answer;
}

void CoreWorker::work() {
    for (;;) {
        Queued next;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_closing || !m_queue.empty(); });
            if (m_closing)
                return;
            next = std::move(m_queue.front());
            m_queue.pop_front();
        }
        CoreAnswer answer = runCaught(next.job);
        next.job = nullptr;  // what the call captured goes here, not on the UI thread
        // Queued in order to the application object, which outlives every worker.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [delivering = m_delivering, onAnswer = std::move(next.onAnswer), answer = std::move(answer)] {
                if (*delivering && onAnswer)
                    onAnswer(answer);
            },
            Qt::QueuedConnection);
    }
}
