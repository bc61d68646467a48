/*
 * Answers the current moment from one process-wide optional: its value in local time while set,
 * the system clock otherwise.
 */
#include "core/utils/clock.h"

namespace app_clock {

namespace {
std::optional<QDateTime> &fixed() {
    static std::optional<QDateTime> moment;
    return moment;
}
}  // namespace

QDateTime now() { return fixed() ? fixed()->toLocalTime() : QDateTime::currentDateTime(); }

void fix(std::optional<QDateTime> moment) { fixed() = std::move(moment); }

}  // namespace app_clock
