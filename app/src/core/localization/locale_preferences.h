#pragma once

#include "core/localization/app_locale.h"
#include "core/logger/logger.h"

#include <QObject>

class AppContainer;
class PreferencesStore;

// The current language: the stored choice under "locale" or, when the user has chosen none,
// the device's language (not stored). It follows every change of the stored choice.
class LocalePreferences : public QObject {
    Q_OBJECT
    VARCEL_APP_LOGGER(LocalePreferences)
public:
    static constexpr const char *key = "locale";

    // The store must be open; `device` stands in for the platform's locale.
    explicit LocalePreferences(PreferencesStore *store, DeviceLocale device = DeviceLocale::current(),
                               QObject *parent = nullptr);
    static std::unique_ptr<LocalePreferences> create(AppContainer &container);

    AppLocale locale() const { return m_locale; }

    // Switches at once (watchers follow before the write), then stores the choice and
    // answers whether the store took it.
    bool changeLocale(AppLocale locale);

Q_SIGNALS:
    void changed(AppLocale locale);

private:
    AppLocale readStored() const;

    PreferencesStore *m_store;
    DeviceLocale m_device;
    AppLocale m_locale;
};
