/*
 * Puts the platform's haptic feedback behind a stored preference. The public impact calls all end
 * in impact(), which reaches the platform only while the preference is on.
 */
#include "core/haptic/haptic_service.h"

#include "core/container/app_container.h"
#include "core/preferences/preferences_store.h"

HapticService::HapticService(PreferencesStore *store, HapticFeedback *platform, QObject *parent)
    : QObject(parent), m_enabled(PreferencesEntry<bool>(store, preferenceKey, true)), m_platform(platform) {
    connect(&m_enabled, &PreferenceHolder::changed, this, &HapticService::enabledChanged);
}

std::unique_ptr<HapticService> HapticService::create(AppContainer &container) {
    return std::make_unique<HapticService>(&container.get<PreferencesStore>(), &container.get<HapticFeedback>());
}

QCoro::Task<void> HapticService::impact(HapticFeedback::Impact strength) {
    // Read on each call, so a changed preference applies from the next impact.
    if (!enabled())
        co_return;
    co_await m_platform->impact(strength);
}

#include "moc_haptic_service.cpp"
