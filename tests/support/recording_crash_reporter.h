#pragma once

#include "core/platform/crash_reporter.h"

#include <vector>

// The crash reporter with its sending replaced: keeps the reports that passed the
// before-send hook.
class RecordingCrashReporter : public CrashReporter {
public:
    std::vector<CrashReportEvent> sent;

protected:
    void deliver(const CrashReportEvent &event) override { sent.push_back(event); }
};
