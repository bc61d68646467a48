#pragma once

#include <QtGlobal>
#include <chrono>

// Stores a duration as whole seconds (the fraction of a second dropped) and back.
struct IntervalInSecondsConverter {
    static qint64 toSeconds(std::chrono::microseconds duration) {
        return std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    }
    static std::chrono::microseconds fromSeconds(qint64 seconds) { return std::chrono::seconds(seconds); }
};
