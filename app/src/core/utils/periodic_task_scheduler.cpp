/*
 * Drives a repeating task with one single-shot timer. start() and the timer both enter runDue(),
 * which launches runOnce() detached; that waits for the outcome or the time-out, re-arms the timer
 * and reports. The shared busy flag keeps runs from overlapping, even across stop() and start().
 */
#include "core/utils/periodic_task_scheduler.h"

#include "core/async/detached.h"
#include "core/async/task_outcome.h"
#include "core/failure/failure.h"

#include <QCoroSignal>

PeriodicTaskScheduler::PeriodicTaskScheduler(Options options, Task task, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_task(std::move(task)) {
    // Single shot, because the pause counts from the end of a run, whose length varies.
    m_next.setSingleShot(true);
    m_next.setTimerType(Qt::VeryCoarseTimer);
    connect(&m_next, &QTimer::timeout, this, &PeriodicTaskScheduler::runDue);
}

PeriodicTaskScheduler::~PeriodicTaskScheduler() = default;

void PeriodicTaskScheduler::start() {
    if (m_started)
        return;
    m_started = true;
    runDue();
}

void PeriodicTaskScheduler::stop() {
    m_started = false;
    m_next.stop();
}

void PeriodicTaskScheduler::scheduleNext(std::chrono::milliseconds after) {
    // A run that ends after stop() comes here too and must not revive the schedule.
    if (m_started)
        m_next.start(after);
}

void PeriodicTaskScheduler::runDue() {
    if (!m_started)
        return;
    if (*m_busy) {  // an abandoned run has not ended yet
        scheduleNext(m_options.minCycle);
        return;
    }
    runDetached(runOnce(), m_options.name);
}

QCoro::Task<void> PeriodicTaskScheduler::runOnce() {
    // The scheduler may be destroyed while this coroutine is suspended, so after the wait only
    // locals are used until self has been checked.
    QPointer<PeriodicTaskScheduler> self(this);
    auto busy = m_busy;
    *busy = true;
    auto outcome = std::make_shared<TaskOutcome<void>>();
    // The run goes on by itself; the scheduler stops waiting for it after the time-out.
    collectOutcome<void>([task = m_task] { return task(); }, outcome);
    // A signal emitted before the wait began would be missed, so done is tested first.
    if (!outcome->done)
        co_await qCoro(&outcome->signal, &TaskDoneSignal::done, m_options.timeout);
    if (outcome->done)
        *busy = false;
    else
        runDetached([](std::shared_ptr<TaskOutcome<void>> o, std::shared_ptr<bool> b) -> QCoro::Task<void> {
            // The flag stays set until the late run really ends; the captured state comes in as
            // parameters, which the coroutine frame keeps alive.
            if (!o->done)
                co_await qCoro(&o->signal, &TaskDoneSignal::done);
            *b = false;
        }(outcome, busy),
                    QStringLiteral("an abandoned run"));
    if (!self)
        co_return;
    bool success = outcome->done && !outcome->error;
    if (!outcome->done) {
        log().warning(QStringLiteral("[%1] run abandoned after %2 ms").arg(m_options.name).arg(m_options.timeout.count()));
    } else if (outcome->error) {
        try {
            std::rethrow_exception(outcome->error);
        } catch (...) {
            log().warning(QStringLiteral("[%1] run failed").arg(m_options.name), ErrorObject::fromCurrentException().toString());
        }
    }
    // Scheduled before the signal goes out, so a slot that calls stop() also cancels this next
    // run.
    scheduleNext(success ? m_options.interval : m_options.minCycle);
    Q_EMIT cycleEnded(success);
}

#include "moc_periodic_task_scheduler.cpp"
