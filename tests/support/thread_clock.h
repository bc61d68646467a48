#pragma once

#include <ctime>

// The time the calling thread has run, in milliseconds: what holds the window up when called
// on the window's thread, whatever else the machine is doing (wall time a loaded machine
// stretches; this does not).
inline double threadWorkMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}
