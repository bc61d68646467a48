/*
 * Connects the chosen language to the running application. A choice made in a view goes to
 * LocalePreferences, whose changed signal comes back to apply; that swaps the installed tables,
 * refreshes the attached engines and then emits changed. The constructor installs the first set
 * itself, before any signal can arrive.
 */
#include "core/localization/translations_provider.h"

#include "core/container/app_container.h"

#include <QCoreApplication>

TranslationsProvider::TranslationsProvider(LocalePreferences *preferences, QObject *parent)
    : QObject(parent), m_preferences(preferences), m_translations(Translations::build(preferences->locale())) {
    install();
    connect(preferences, &LocalePreferences::changed, this, &TranslationsProvider::apply);
}

TranslationsProvider::~TranslationsProvider() { uninstall(); }

std::unique_ptr<TranslationsProvider> TranslationsProvider::create(AppContainer &container) {
    return std::make_unique<TranslationsProvider>(&container.get<LocalePreferences>());
}

TranslationsProvider *TranslationsProvider::create(QQmlEngine *engine, QJSEngine *) {
    auto *provider = AppContainer::qmlSingleton<TranslationsProvider>();
    if (provider)
        provider->attachEngine(engine);
    return provider;
}

// An engine is listed once, however often it asks. The list holds guarded pointers, so a destroyed
// engine reads as null and apply skips it.
void TranslationsProvider::attachEngine(QQmlEngine *engine) {
    for (const auto &known : std::as_const(m_engines))
        if (known == engine)
            return;
    m_engines << engine;
    engine->setUiLanguage(toolkitLocale(m_translations.locale()).name());
}

QVariantList TranslationsProvider::supportedLocales() const {
    QVariantList list;
    // The leading :: is needed because the member localeName() hides the free function.
    for (AppLocale locale : AppLocaleUtils::supported())
        list << QVariantMap{{QStringLiteral("locale"), storedName(locale)}, {QStringLiteral("name"), ::localeName(locale)}};
    return list;
}

void TranslationsProvider::changeLocale(const QString &locale) {
    if (auto value = appLocaleByStoredName(locale))
        m_preferences->changeLocale(*value);
}

// The order matters: uninstall reads the tables from m_translations, so it must run before the new
// set replaces them, and engines are retranslated only after install, or their bindings would be
// evaluated without the new texts.
void TranslationsProvider::apply(AppLocale locale) {
    uninstall();
    m_translations = Translations::build(locale);
    install();
    for (const auto &engine : std::as_const(m_engines)) {
        if (!engine)
            continue;
        engine->setUiLanguage(toolkitLocale(locale).name());
        engine->retranslate();
    }
    Q_EMIT changed();
}

void TranslationsProvider::install() {
    const auto tables = m_translations.translators();
    // The application searches the table installed last first: English goes in first.
    for (auto it = tables.crbegin(); it != tables.crend(); ++it)
        QCoreApplication::installTranslator(*it);
}

void TranslationsProvider::uninstall() {
    for (QTranslator *table : m_translations.translators())
        QCoreApplication::removeTranslator(table);
}

#include "moc_translations_provider.cpp"
