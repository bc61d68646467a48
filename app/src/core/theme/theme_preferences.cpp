/*
 * Loads the theme mode from the preferences through an entry that converts between the enum and
 * its member name. The constructor reads that entry once into m_mode, so a later change in the
 * store does not reach an existing object. QML receives the instance held by the container.
 */
#include "core/theme/theme_preferences.h"

#include "core/container/app_container.h"
#include "core/utils/format_error.h"

#include <array>

namespace {
// Both the lookup by name and the list of accepted names in the error walk this array, so a new
// mode belongs here as well as in memberName.
constexpr std::array kModes{AppThemeMode::system, AppThemeMode::light, AppThemeMode::dark, AppThemeMode::black};
}

QString memberName(AppThemeMode value) {
    switch (value) {
    case AppThemeMode::system: return QStringLiteral("system");
    case AppThemeMode::light: return QStringLiteral("light");
    case AppThemeMode::dark: return QStringLiteral("dark");
    case AppThemeMode::black: return QStringLiteral("black");
    }
    return {};
}

// The unnamed parameter is not read; it contributes only its type, which is why the caller passes
// an empty AppThemeMode{}.
std::optional<AppThemeMode> memberByName(const QString &name, AppThemeMode) {
    for (AppThemeMode mode : kModes)
        if (memberName(mode) == name)
            return mode;
    return std::nullopt;
}

ThemePreferences::ThemePreferences(PreferencesStore *store, QObject *parent)
    : QObject(parent), m_mode(entry(store).read()) {}

std::unique_ptr<ThemePreferences> ThemePreferences::create(AppContainer &container) {
    return std::make_unique<ThemePreferences>(&container.get<PreferencesStore>());
}

ThemePreferences *ThemePreferences::create(QQmlEngine *, QJSEngine *) {
    return AppContainer::qmlSingleton<ThemePreferences>();
}

PreferencesEntry<AppThemeMode, QString> ThemePreferences::entry(PreferencesStore *store) {
    return PreferencesEntry<AppThemeMode, QString>(
        store, QString::fromLatin1(key), AppThemeMode::system,
        [](const QString &name) {
            // The match is exact, case included: "dark" gives a mode, while "Dark" throws an error
            // that carries the four accepted names.
            if (auto mode = memberByName(name, AppThemeMode{}))
                return *mode;
            QStringList names;
            for (AppThemeMode mode : kModes)
                names << memberName(mode);
            throw FormatError::unsupported(name, names);
        },
        [](const AppThemeMode &mode) { return memberName(mode); });
}

#include "moc_theme_preferences.cpp"
