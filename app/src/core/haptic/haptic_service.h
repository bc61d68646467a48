#pragma once

#include "core/preferences/preferences_notifier.h"
#include "core/platform/haptic_feedback.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

class AppContainer;
class PreferencesStore;

// Short haptic feedback for the user's actions, all switched off by the preference
// "haptic_feedback" (on when the key is missing). Nothing here writes the preference.
class HapticService : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled NOTIFY enabledChanged)
public:
    static inline const QString preferenceKey = QStringLiteral("haptic_feedback");

    HapticService(PreferencesStore *store, HapticFeedback *platform, QObject *parent = nullptr);
    static std::unique_ptr<HapticService> create(AppContainer &container);

    bool enabled() const { return m_enabled.value(); }

    // Each asks the platform for the impact and waits for it; when switched off, does nothing.
    QCoro::Task<void> lightImpact() { return impact(HapticFeedback::Impact::Light); }
    QCoro::Task<void> mediumImpact() { return impact(HapticFeedback::Impact::Medium); }
    QCoro::Task<void> heavyImpact() { return impact(HapticFeedback::Impact::Heavy); }

Q_SIGNALS:
    void enabledChanged();

private:
    QCoro::Task<void> impact(HapticFeedback::Impact strength);

    PreferencesNotifier<bool> m_enabled;
    HapticFeedback *m_platform;
};
