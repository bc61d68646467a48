#pragma once

#include <QCoroTask>
#include <memory>

class AppContainer;

// The platform's haptic feedback service: a short impact of one of three strengths.
class HapticFeedback {
public:
    enum class Impact { Light, Medium, Heavy };

    virtual ~HapticFeedback() = default;
    static std::unique_ptr<HapticFeedback> create(AppContainer &container);  // the platform's service

    // Ends when the platform has given the feedback; never fails.
    virtual QCoro::Task<void> impact(Impact strength) = 0;
};

// For platforms without haptic hardware (desktops here): gives no feedback.
class NoHapticFeedback : public HapticFeedback {
public:
    QCoro::Task<void> impact(Impact) override { co_return; }
};
