#pragma once

// The one thread the core's calls run on, so that none blocks the window. Calls run one at
// a time in the order they were handed over; their answers come back on the UI loop in the
// same order. Destroying the worker drops the calls not yet begun, waits for the one
// running and leaves no thread behind; an answer not delivered by then never is.

#include "core/singbox/core_answer.h"

#include <QCoroTask>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CoreWorker {
public:
    using Job = std::function<CoreAnswer()>;
    using OnAnswer = std::function<void(const CoreAnswer &answer)>;

    // Made on the UI thread, once the application object exists.
    CoreWorker();
    ~CoreWorker();
    CoreWorker(const CoreWorker &) = delete;
    CoreWorker &operator=(const CoreWorker &) = delete;

    // Queues `job`; `onAnswer` receives its answer on the UI loop. What the job throws is its
    // failure text.
    void post(Job job, OnAnswer onAnswer);
    // The same, as a task that completes with the answer.
    QCoro::Task<CoreAnswer> run(Job job);

private:
    struct Queued {
        Job job;
        OnAnswer onAnswer;
    };
    void work();

    // Read and cleared on the UI thread only: answers queued before the worker went are dropped.
    std::shared_ptr<bool> m_delivering = std::make_shared<bool>(true);
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Queued> m_queue;
    bool m_closing = false;
    std::thread m_thread;  // last: starts once the rest is made
};
