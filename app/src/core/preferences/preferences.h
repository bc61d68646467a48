/*
 * Gives access to the general preferences as typed holders that share one store. The C++ accessors
 * return the typed notifier, while two of them are also readable as Qt properties through their
 * common base class. The properties can be constant because a holder, once made, is never
 * replaced.
 */
#pragma once

#include "core/model/environment.h"
#include "core/preferences/preferences_notifier.h"

#include <memory>

class AppContainer;

// The general application preferences. Each holder is made on first use and kept.
class Preferences : public QObject {
    Q_OBJECT
    Q_PROPERTY(PreferenceHolder *introCompleted READ introCompletedHolder CONSTANT)
    Q_PROPERTY(PreferenceHolder *silentStart READ silentStartHolder CONSTANT)
public:
    Preferences(PreferencesStore *store, Environment environment, QObject *parent = nullptr);
    ~Preferences() override;
    static std::unique_ptr<Preferences> create(AppContainer &container);

    PreferencesNotifier<bool> &introCompleted();
    PreferencesNotifier<Region, QString> &region();
    PreferencesNotifier<bool> &silentStart();
    PreferencesNotifier<bool> &disableMemoryLimit();
    PreferencesNotifier<bool> &startedByUser();
    PreferencesNotifier<bool> &markNewProfileActive();
    // "debug_mode": on by default in development builds; nothing writes it.
    PreferencesNotifier<bool> &debugMode();

    PreferencesStore *store() const { return m_store; }

private:
    // A Qt property needs a plain type, so the typed notifier is returned as its base. Reading the
    // property also makes the holder if it does not exist yet.
    PreferenceHolder *introCompletedHolder() { return &introCompleted(); }
    PreferenceHolder *silentStartHolder() { return &silentStart(); }
    PreferencesNotifier<bool> &flag(std::unique_ptr<PreferencesNotifier<bool>> &slot, const char *key, bool def);

    // Not owned; handed to each holder's entry.
    PreferencesStore *m_store;
    // Only decides the default of debugMode.
    Environment m_environment;
    // Each is null until its accessor is first called.
    std::unique_ptr<PreferencesNotifier<bool>> m_introCompleted, m_silentStart, m_disableMemoryLimit, m_startedByUser,
        m_markNewProfileActive, m_debugMode;
    std::unique_ptr<PreferencesNotifier<Region, QString>> m_region;
};
