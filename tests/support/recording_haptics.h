#pragma once

#include "core/platform/haptic_feedback.h"

#include <QList>

// The platform's haptic feedback, recording each impact it is asked for.
class RecordingHaptics : public HapticFeedback {
public:
    explicit RecordingHaptics(QList<Impact> *played) : m_played(played) {}
    QCoro::Task<void> impact(Impact strength) override {
        m_played->append(strength);
        co_return;
    }

private:
    QList<Impact> *m_played;
};
