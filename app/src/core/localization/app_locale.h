#pragma once

#include "core/utils/type_names.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

// The languages of the user interface, in this order; English is the base language.
enum class AppLocale { en, zhCn };

QString storedName(AppLocale locale);  // "en", "zhCn": the form kept under "locale"
QString textForm(AppLocale locale);    // "AppLocale.en"
std::optional<AppLocale> appLocaleByStoredName(const QString &name);
// The locale handed to the UI toolkit: "en", "zh_CN".
QLocale toolkitLocale(AppLocale locale);
// Display name of a toolkit locale's text form: "English", "中文" or "Unknown", in every language.
QString localeName(const QString &toolkitLocaleName);
QString localeName(AppLocale locale);

// The device's locale as codes; empty text where the device gives none.
struct DeviceLocale {
    QString languageCode;
    QString scriptCode;
    QString countryCode;

    static DeviceLocale fromQLocale(const QLocale &locale);
    static DeviceLocale current();
};

namespace AppLocaleUtils {
inline constexpr AppLocale baseLocale = AppLocale::en;
QList<AppLocale> supported();            // en, zhCn
QList<QLocale> supportedLocales();       // their toolkit locales
AppLocale findDeviceLocale(const DeviceLocale &device);
AppLocale findDeviceLocale();            // from the platform's locale
}  // namespace AppLocaleUtils

template <> struct TypeNameOf<AppLocale> { static QString name() { return QStringLiteral("AppLocale"); } };
