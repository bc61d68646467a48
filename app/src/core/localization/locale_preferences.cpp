/*
 * Keeps the current language in memory and in step with the preferences store. A change arrives
 * either through changeLocale, which announces it and then writes, or through the store's own
 * notice, which is read back and announced only if it differs.
 */
#include "core/localization/locale_preferences.h"

#include "core/container/app_container.h"
#include "core/preferences/preferences_store.h"

// readStored uses the store and the device locale, so both members must stay declared before
// m_locale.
LocalePreferences::LocalePreferences(PreferencesStore *store, DeviceLocale device, QObject *parent)
    : QObject(parent), m_store(store), m_device(std::move(device)), m_locale(readStored()) {
    connect(store, &PreferencesStore::changed, this, [this](const QString &changedKey) {
        if (changedKey != QLatin1String(key))
            return;
        const AppLocale stored = readStored();
        // changeLocale sets m_locale before it writes, so the notice of that write ends here
        // instead of announcing the change twice.
        if (stored == m_locale)
            return;
        m_locale = stored;
        Q_EMIT changed(stored);
    });
}

std::unique_ptr<LocalePreferences> LocalePreferences::create(AppContainer &container) {
    return std::make_unique<LocalePreferences>(&container.get<PreferencesStore>());
}

AppLocale LocalePreferences::readStored() const {
    const auto stored = m_store->get(QString::fromLatin1(key));
    if (!stored)
        return AppLocaleUtils::findDeviceLocale(m_device);
    const QString *text = std::get_if<QString>(&*stored);
    const QString shown = text ? *text : prefValueText(*stored);
    // Earlier versions stored the language code alone.
    if (text && *text == QLatin1String("zh"))
        return AppLocale::zhCn;
    if (text)
        if (auto locale = appLocaleByStoredName(*text))
            return *locale;
    log().error(QStringLiteral("error setting locale: [%1]").arg(shown),
                QStringLiteral("no AppLocale is stored as [%1]").arg(shown));
    return AppLocale::en;
}

// Stores even an unchanged language, which turns one taken from the device into a stored choice.
// If the write fails, the new language stays in use.
bool LocalePreferences::changeLocale(AppLocale locale) {
    if (locale != m_locale) {
        m_locale = locale;
        Q_EMIT changed(locale);
    }
    return m_store->set(QString::fromLatin1(key), storedName(locale));
}

#include "moc_locale_preferences.cpp"
