#pragma once

#include "core/container/app_container.h"
#include "core/preferences/preferences_notifier.h"

// A preference holder that views lease by its key: made on the first lease over the
// container's store, disposed when the last lease goes.
template <class T>
void registerAutoDisposePreference(AppContainer &container, const QString &key, T defaultValue) {
    container.registerHolder(
        key,
        [key, defaultValue](AppContainer &c, const QVariant &) -> QObject * {
            return new PreferencesNotifier<T>(PreferencesEntry<T>(&c.get<PreferencesStore>(), key, defaultValue));
        },
        std::chrono::milliseconds(0));
}
