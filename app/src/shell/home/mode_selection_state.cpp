/*
 * Exposes the region setting to views without keeping a copy of it.
 */
#include "shell/home/mode_selection_state.h"

#include "core/container/app_container.h"
#include "core/preferences/preferences.h"

ModeSelectionState::ModeSelectionState(Preferences &preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences) {}

std::unique_ptr<ModeSelectionState> ModeSelectionState::create(AppContainer &c) {
    return std::make_unique<ModeSelectionState>(c.get<Preferences>());
}

ModeSelectionState *ModeSelectionState::create(QQmlEngine *, QJSEngine *) {
    return AppContainer::qmlSingleton<ModeSelectionState>();
}

// This is the address of the preferences' own holder, so callers must not delete it and may use it
// only while the preferences live.
PreferenceHolder *ModeSelectionState::region() const { return &m_preferences.region(); }

#include "moc_mode_selection_state.cpp"
