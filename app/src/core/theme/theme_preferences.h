#pragma once

#include "core/preferences/preferences_entry.h"
#include "core/utils/type_names.h"

#include <QObject>
#include <QQmlEngine>
#include <memory>
#include <optional>

class AppContainer;

enum class AppThemeMode { system, light, dark, black };

QString memberName(AppThemeMode value);  // "system"
std::optional<AppThemeMode> memberByName(const QString &name, AppThemeMode);

template <> struct TypeNameOf<AppThemeMode> { static QString name() { return QStringLiteral("AppThemeMode"); } };

// The theme mode stored under "theme_mode" by member name, read once, when first asked for:
// nothing stored, a text naming no member or a value of another type read as `system`.
// Nothing in the client writes it, and every mode shows the same light theme.
// Views reach it as the QML singleton ThemePreferences.
class ThemePreferences : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(ThemePreferences)
    QML_SINGLETON
    Q_PROPERTY(QString mode READ modeName CONSTANT)
public:
    static constexpr const char *key = "theme_mode";

    explicit ThemePreferences(PreferencesStore *store, QObject *parent = nullptr);
    static std::unique_ptr<ThemePreferences> create(AppContainer &container);
    static ThemePreferences *create(QQmlEngine *, QJSEngine *);  // the container's instance

    static PreferencesEntry<AppThemeMode, QString> entry(PreferencesStore *store);

    AppThemeMode mode() const { return m_mode; }
    QString modeName() const { return memberName(m_mode); }

private:
    AppThemeMode m_mode;
};
