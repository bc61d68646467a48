#pragma once

#include "core/logger/logger.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

// Runs a task now and then periodically: the next run comes `interval` after the previous
// one ended, or `minCycle` after one that failed or ran past `timeout` (it is then abandoned,
// and no new run starts before it has ended). One run at a time; a failed run is logged and
// the schedule goes on. Everything on the UI loop; the state lives in memory only.
class PeriodicTaskScheduler : public QObject {
    Q_OBJECT
    VARCEL_INFRA_LOGGER(PeriodicTaskScheduler)
public:
    struct Options {
        QString name;
        std::chrono::milliseconds interval;
        std::chrono::milliseconds timeout;
        std::chrono::milliseconds minCycle;
    };
    using Task = std::function<QCoro::Task<void>()>;

    PeriodicTaskScheduler(Options options, Task task, QObject *parent = nullptr);
    ~PeriodicTaskScheduler() override;

    // Runs the task at once and keeps the schedule until stop().
    void start();
    // No further run starts; a run under way ends on its own.
    void stop();
    bool isStarted() const { return m_started; }
    bool isRunning() const { return *m_busy; }

Q_SIGNALS:
    // After each run that ended in time, failed or timed out.
    void cycleEnded(bool success);

private:
    void runDue();
    QCoro::Task<void> runOnce();
    void scheduleNext(std::chrono::milliseconds after);

    Options m_options;
    Task m_task;
    QTimer m_next;
    bool m_started = false;
    // Shared with a run, which may outlive the scheduler.
    std::shared_ptr<bool> m_busy = std::make_shared<bool>(false);
};
