// The host program's limits on what the process keeps while idle, checked in a fresh process
// of this binary: the C library reads its arena limit once, when the first thread of a
// process needs an arena, so the limit holds only where it is set before that.

#include "../../host/process_limits.h"

#include <QCoreApplication>
#include <QProcess>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// The heap arenas the C library has made so far (its own report, one <heap> each).
int heapArenasNow() {
    char *text = nullptr;
    size_t size = 0;
    FILE *report = open_memstream(&text, &size);
    if (!report)
        return -1;
    malloc_info(0, report);
    std::fclose(report);
    int arenas = 0;
    for (const char *at = text; (at = std::strstr(at, "<heap nr=")) != nullptr; ++at)
        ++arenas;
    std::free(text);
    return arenas;
}

}  // namespace

// Two dozen threads holding a relay buffer at the same time, as the core's connection threads
// do under traffic, leave at most four arenas behind, where each would otherwise get its own.
TEST(ProcessLimits, ThreadsAllocatingAtOnceShareAtMostFourHeapArenas) {
    if (qEnvironmentVariableIsSet("VARCEL_ARENA_PROBE")) {  // the fresh process
        const int before = heapArenasNow();
        limitIdleMemory();
        constexpr int kThreads = 24;
        std::atomic<int> holding{0};
        std::atomic<bool> release{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i)
            threads.emplace_back([&] {
                std::vector<char> relay(64 * 1024, 1);
                ++holding;
                while (!release)
                    std::this_thread::yield();
            });
        while (holding < kThreads)
            std::this_thread::yield();
        release = true;
        for (auto &thread : threads)
            thread.join();
        const int after = heapArenasNow();
        std::printf("heap arenas: %d before, %d after\n", before, after);
        std::fflush(stdout);
        _exit(before >= 0 && after <= std::max(before, 4) ? 0 : 1);
    }
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("VARCEL_ARENA_PROBE"), QStringLiteral("1"));
    probe.setProcessEnvironment(env);
    probe.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ProcessLimits.ThreadsAllocatingAtOnceShareAtMostFourHeapArenas")});
    ASSERT_TRUE(probe.waitForFinished(30000));
    const QByteArray out = probe.readAllStandardOutput();
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(probe.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("heap arenas:")) << out.toStdString();
}
