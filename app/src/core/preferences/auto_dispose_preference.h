#pragma once

#include "core/container/app_container.h"
#include "core/preferences/preferences_notifier.h"

// A preference holder that views lease by its key: made (reading the entry) on the first
// lease, disposed when the last lease goes, and so read afresh on the next use.
template <class T>
void registerAutoDisposePreference(AppContainer &container, PreferencesStore *store, const QString &key, T defaultValue) {
    container.registerHolder(
        key,
        [store, key, defaultValue](AppContainer &, const QVariant &) -> QObject * {
            return new PreferencesNotifier<T>(PreferencesEntry<T>(store, key, defaultValue));
        },
        std::chrono::milliseconds(0));
}
