// The host program's limits on what the process keeps while idle, checked in a child process
// of their own: the C library's limit stays with the process that sets it.

#include "../../host/process_limits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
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
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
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
        std::fprintf(stderr, "heap arenas: %d before, %d after\n", before, after);
        _exit(before >= 0 && after <= std::max(before, 4) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
