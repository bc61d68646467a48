#pragma once

#include <QDateTime>
#include <optional>

// "Now" for answers that depend on the date (remaining time, expiry); tests fix it.
namespace app_clock {

// The current moment in local time, or the fixed one.
QDateTime now();
// Fixes the moment that now() answers; nothing (std::nullopt) puts the real clock back.
void fix(std::optional<QDateTime> moment);

}  // namespace app_clock
