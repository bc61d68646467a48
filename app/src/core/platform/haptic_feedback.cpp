/*
 * Gives each caller its own silent service; the container is unused.
 */
#include "core/platform/haptic_feedback.h"

std::unique_ptr<HapticFeedback> HapticFeedback::create(AppContainer &) {
    return std::make_unique<NoHapticFeedback>();
}
