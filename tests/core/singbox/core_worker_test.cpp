#include "core/singbox/ffi/core_worker.h"
#include "support/async.h"

#include <QDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {
QString threadEntry(pid_t tid) { return QStringLiteral("/proc/self/task/%1").arg(tid); }
pid_t currentTid() { return pid_t(syscall(SYS_gettid)); }

// Waits (on the worker) until `flag` is set, for at most two seconds.
bool waitFor(const std::atomic<bool> &flag) {
    for (int i = 0; i < 2000 && !flag; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}
}  // namespace

// Jobs run one at a time on one thread that is not the UI thread, in the order handed over;
// answers come back on the UI thread in that order, tasks and callbacks alike; a job that
// throws answers its text and the next job still runs.
TEST(CoreWorkerTest, JobsRunInOrderOffTheUiThreadAndAnswerInOrderOnIt) {
    CoreWorker worker;
    std::vector<pid_t> ranOn;  // written by the worker only, read after the answers
    QStringList answered;
    const auto job = [&ranOn](int i) {
        return [&ranOn, i]() -> CoreAnswer {
            ranOn.push_back(currentTid());
            if (i == 2)
                throw std::runtime_error("job 2 broke");
            return i % 2 ? CoreAnswer(failure(QString::number(i))) : CoreAnswer();
        };
    };
    const auto note = [&answered](int i) {
        return [&answered, i](const CoreAnswer &a) {
            EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
            answered << QStringLiteral("%1:%2").arg(i).arg(a ? QStringLiteral("done") : a.error());
        };
    };
    worker.post(job(0), note(0));
    auto third = worker.run(job(1));
    worker.post(job(2), note(2));
    worker.post(job(3), note(3));
    const CoreAnswer thirdAnswer = runTask(std::move(third));
    EXPECT_EQ(thirdAnswer.error(), QStringLiteral("1"));
    ASSERT_TRUE(waitUntil([&] { return answered.size() == 3; }));
    EXPECT_EQ(answered, (QStringList{"0:done", "2:job 2 broke", "3:3"}));
    ASSERT_EQ(ranOn.size(), 4u);
    EXPECT_NE(ranOn[0], currentTid());
    EXPECT_EQ(std::count(ranOn.begin(), ranOn.end(), ranOn[0]), 4);
}

// While a job runs, the UI loop goes on: here the job waits for the loop to set a flag.
TEST(CoreWorkerTest, TheLoopTurnsWhileAJobRuns) {
    CoreWorker worker;
    std::atomic<bool> released{false};
    QTimer::singleShot(20, [&released] { released = true; });
    const CoreAnswer answered = runTask(worker.run([&released]() -> CoreAnswer {
        return waitFor(released) ? CoreAnswer() : CoreAnswer(failure(QStringLiteral("the loop stood still")));
    }));
    EXPECT_TRUE(answered) << answered.error().toStdString();
}

// Destroyed while a job runs: the running job finishes, the queued one never runs, no
// answer is delivered afterwards and the thread is gone.
TEST(CoreWorkerTest, DestructionWaitsForTheRunningJobDropsTheRestAndLeavesNoThread) {
    std::atomic<bool> begun{false}, finished{false}, queuedRan{false};
    std::atomic<pid_t> workerTid{0};
    int answers = 0;
    {
        CoreWorker worker;
        worker.post(
            [&]() -> CoreAnswer {
                workerTid = currentTid();
                begun = true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                finished = true;
                return {};
            },
            [&answers](const CoreAnswer &) { ++answers; });
        worker.post([&]() -> CoreAnswer { queuedRan = true; return {}; }, [&answers](const CoreAnswer &) { ++answers; });
        ASSERT_TRUE(waitUntil([&] { return begun.load(); }));
        EXPECT_TRUE(QDir(threadEntry(workerTid)).exists());
    }
    EXPECT_TRUE(finished);
    QTest::qWait(20);
    EXPECT_FALSE(queuedRan);
    EXPECT_EQ(answers, 0);
    EXPECT_FALSE(QDir(threadEntry(workerTid)).exists());
}
