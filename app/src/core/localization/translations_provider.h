#pragma once

#include "core/localization/locale_preferences.h"
#include "core/localization/translations.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantList>

class AppContainer;

// The text set of the current language. It follows LocalePreferences: on every change it
// builds the new set, installs its tables into the application (so qsTrId/qtTrId read it)
// and re-renders every attached QML engine, without a restart. Views reach it as the QML
// singleton Localization.
class TranslationsProvider : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Localization)
    QML_SINGLETON
    // The current language's stored name: "en" or "zhCn".
    Q_PROPERTY(QString locale READ localeName NOTIFY changed)
    // The supported languages as {locale, name} pairs, English first.
    Q_PROPERTY(QVariantList supportedLocales READ supportedLocales CONSTANT)
public:
    explicit TranslationsProvider(LocalePreferences *preferences, QObject *parent = nullptr);
    ~TranslationsProvider() override;
    static std::unique_ptr<TranslationsProvider> create(AppContainer &container);
    // The container's instance, attached to the engine that asks.
    static TranslationsProvider *create(QQmlEngine *engine, QJSEngine *);

    const Translations &translations() const { return m_translations; }

    // Engines whose bindings are re-evaluated on a language change.
    void attachEngine(QQmlEngine *engine);

    QString localeName() const { return storedName(m_translations.locale()); }
    QVariantList supportedLocales() const;
    // Chooses the language by its stored name; unknown names are ignored.
    Q_INVOKABLE void changeLocale(const QString &locale);

Q_SIGNALS:
    void changed();

private:
    void apply(AppLocale locale);
    void install();
    void uninstall();

    LocalePreferences *m_preferences;
    Translations m_translations;
    QList<QPointer<QQmlEngine>> m_engines;
};
