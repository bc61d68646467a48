#pragma once

#include <QElapsedTimer>
#include <QQuickWindow>
#include <algorithm>

// The window's longest gap between two swapped frames since the last reset, the gap still
// open at the time of asking included.
class FrameGaps {
public:
    explicit FrameGaps(QQuickWindow *window) {
        m_clock.start();
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0)
                m_longest = std::max(m_longest, now - m_last);
            m_last = now;
            ++m_frames;
        });
    }
    void reset() { m_last = m_clock.nsecsElapsed(), m_longest = 0, m_frames = 0; }
    double longestMs() const { return std::max(m_longest, m_last >= 0 ? m_clock.nsecsElapsed() - m_last : 0) / 1e6; }
    // Frames swapped since the last reset.
    int frames() const { return m_frames; }

private:
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_longest = 0;
    int m_frames = 0;
};
