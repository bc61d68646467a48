#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <algorithm>

// The longest time between two ticks of a fine timer on this thread since the last reset:
// how long a tap would have waited.
class StallMeter {
public:
    StallMeter() {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (now - m_last > m_longest)
                m_longest = now - m_last, m_longestEnd = now;
            m_last = now;
        });
        m_clock.start();
        m_timer.start(2);
    }
    void reset() { m_last = m_clock.nsecsElapsed(), m_longest = 0; }
    double longestMs() const { return std::max(m_longest, m_clock.nsecsElapsed() - m_last) / 1e6; }
    // Where the longest gap ended, in seconds of the monotonic clock (as `perf record -k
    // CLOCK_MONOTONIC` stamps its samples), to find what filled it.
    double longestEndSeconds() const { return double(m_clock.msecsSinceReference()) / 1e3 + double(m_longestEnd) / 1e9; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0, m_longestEnd = 0;
};

// The benches' windows: offscreen, drawn by the software scene graph on the window's thread
// (as the client under xvfb: a frame's drawing holds the loop), unless the caller names others.
inline void useOffscreenSoftwareWindows() {
    for (const auto &[name, value] : {std::pair{"QT_QPA_PLATFORM", "offscreen"}, std::pair{"QT_QUICK_BACKEND", "software"},
                                      std::pair{"QSG_RENDER_LOOP", "basic"}})
        if (qEnvironmentVariableIsEmpty(name))
            qputenv(name, value);
}
