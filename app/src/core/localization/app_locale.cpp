/*
 * Converts the two interface languages between their stored name, toolkit locale, display name and
 * the codes matched against a device. The toolkit locale, the display name and device matching
 * draw on one code table, codesOf, while storedName keeps its own strings. DeviceLocale reduces a
 * QLocale to plain codes, and findDeviceLocale turns those into a supported language by falling
 * closeness: exact codes, language, country, then the base language. No state is kept between
 * calls.
 */
#include "core/localization/app_locale.h"

namespace {

struct Codes {
    const char *language;
    const char *script;   // empty: none
    const char *country;  // empty: none
};

Codes codesOf(AppLocale locale) {
    switch (locale) {
    case AppLocale::en: return {"en", "", ""};
    case AppLocale::zhCn: return {"zh", "", "CN"};
    }
    return {"en", "", ""};
}

}  // namespace

// Any value other than zhCn is written as "en", so a further language needs its own branch here,
// or it would read back as English.
QString storedName(AppLocale locale) {
    return locale == AppLocale::zhCn ? QStringLiteral("zhCn") : QStringLiteral("en");
}

QString textForm(AppLocale locale) { return QStringLiteral("AppLocale.") + storedName(locale); }

// Searches through storedName, so writing and reading cannot drift apart. The match is exact:
// "zhCn" is found, "zh" and "zhcn" are not.
std::optional<AppLocale> appLocaleByStoredName(const QString &name) {
    for (AppLocale locale : AppLocaleUtils::supported())
        if (storedName(locale) == name)
            return locale;
    return std::nullopt;
}

QLocale toolkitLocale(AppLocale locale) {
    const Codes c = codesOf(locale);
    QString name = QLatin1String(c.language);
    if (*c.country)
        name += QLatin1Char('_') + QLatin1String(c.country);
    return QLocale(name);
}

// Compares whole names, so "en_US" gives "Unknown" although "en" gives "English".
QString localeName(const QString &toolkitLocaleName) {
    if (toolkitLocaleName == QLatin1String("en"))
        return QStringLiteral("English");
    if (toolkitLocaleName == QLatin1String("zh") || toolkitLocaleName == QLatin1String("zh_CN"))
        return QStringLiteral("中文");
    return QStringLiteral("Unknown");
}

QString localeName(AppLocale locale) {
    const Codes c = codesOf(locale);
    return localeName(*c.country ? QStringLiteral("%1_%2").arg(QLatin1String(c.language), QLatin1String(c.country))
                                 : QString::fromLatin1(c.language));
}

DeviceLocale DeviceLocale::fromQLocale(const QLocale &locale) {
    DeviceLocale device;
    device.languageCode = QLocale::languageToCode(locale.language());
    // QLocale always fills in a script; only one that differs from the language's usual one counts.
    const QStringList tags = locale.bcp47Name().split(QLatin1Char('-'));
    // The first tag is the language, so the search starts after it; a script tag has four letters,
    // as Latn in "sr-Latn", while a region has two letters or three digits.
    for (qsizetype i = 1; i < tags.size(); ++i)
        if (tags[i].size() == 4)
            device.scriptCode = tags[i];
    if (locale.territory() != QLocale::AnyTerritory)
        device.countryCode = QLocale::territoryToCode(locale.territory());
    return device;
}

DeviceLocale DeviceLocale::current() { return fromQLocale(QLocale::system()); }

QList<AppLocale> AppLocaleUtils::supported() { return {AppLocale::en, AppLocale::zhCn}; }

QList<QLocale> AppLocaleUtils::supportedLocales() {
    QList<QLocale> locales;
    for (AppLocale locale : supported())
        locales << toolkitLocale(locale);
    return locales;
}

// For example, zh with TW misses the exact pass but is the one supported Chinese, so zhCn results;
// ug with CN matches no language and gets zhCn by country; fr with FR matches nothing and gets en.
AppLocale AppLocaleUtils::findDeviceLocale(const DeviceLocale &device) {
    const QList<AppLocale> all = supported();
    for (AppLocale locale : all) {
        const Codes c = codesOf(locale);
        if (device.languageCode == QLatin1String(c.language) && device.scriptCode == QLatin1String(c.script) &&
            device.countryCode == QLatin1String(c.country))
            return locale;
    }
    QList<AppLocale> sameLanguage;
    for (AppLocale locale : all)
        if (device.languageCode == QLatin1String(codesOf(locale).language))
            sameLanguage << locale;
    if (sameLanguage.size() == 1)
        return sameLanguage.first();
    if (sameLanguage.isEmpty()) {
        // English has an empty country code, so a device without a country must not enter this
        // comparison.
        if (!device.countryCode.isEmpty())
            for (AppLocale locale : all)
                if (device.countryCode == QLatin1String(codesOf(locale).country))
                    return locale;
        return baseLocale;
    }
    if (device.countryCode.isEmpty())
        return sameLanguage.first();
    for (AppLocale locale : sameLanguage)
        if (device.countryCode == QLatin1String(codesOf(locale).country))
            return locale;
    return baseLocale;
}

AppLocale AppLocaleUtils::findDeviceLocale() { return findDeviceLocale(DeviceLocale::current()); }
