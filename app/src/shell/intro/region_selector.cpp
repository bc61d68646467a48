/*
 * Settles the region and the display language from a country code and stores both.
 * autoSelectRegion takes the code from the time zone function first; a missing country, a refused
 * store or a std::exception there sends control to lookUp, which asks the configured address over
 * HTTP. Both paths go through getRegionLocale and then apply, so they map and store alike. The
 * caller gets no result: the log alone tells which path decided.
 */
#include "shell/intro/region_selector.h"

#include "core/container/app_container.h"
#include "core/env/app_config.h"
#include "core/localization/locale_preferences.h"
#include "core/preferences/preferences.h"

#include <QLocale>
#include <QTimeZone>

namespace {

// Its lines belong to the intro screen, which starts the selection.
const Logger &introLog() {
    static const Logger logger(QStringLiteral("IntroPage"), Logger::Layer::Presentation);
    return logger;
}

}  // namespace

RegionSelector::RegionSelector(Preferences &preferences, LocalePreferences &locale, Lookup lookup,
                               TimeZoneCountry timeZoneCountry)
    : m_preferences(preferences), m_locale(locale), m_lookup(std::move(lookup)),
      m_timeZoneCountry(std::move(timeZoneCountry)) {}

std::unique_ptr<RegionSelector> RegionSelector::create(AppContainer &container) {
    Lookup lookup;
    // Trimmed, so an address of nothing but blanks counts as empty and leaves lookup.url at its
    // default.
    const QString address = AppConfig::ipLookupUrl().trimmed();
    if (!address.isEmpty())
        lookup.url = QUrl(address);
    return std::make_unique<RegionSelector>(container.get<Preferences>(), container.get<LocalePreferences>(),
                                            std::move(lookup));
}

RegionLocale RegionSelector::getRegionLocale(const QString &countryCode) {
    if (countryCode.toUpper() == QLatin1String("CN"))
        return {Region::cn, AppLocale::zhCn};
    // An empty code ends here too; lookUp passes one when the reply has no country_code.
    return {Region::other, AppLocale::en};
}

std::optional<QString> RegionSelector::systemTimeZoneCountry() {
    const QTimeZone zone = QTimeZone::systemTimeZone();
    if (!zone.isValid() || zone.territory() == QLocale::AnyTerritory)
        return std::nullopt;
    const QString code = QLocale::territoryToCode(zone.territory());
    // Areas larger than a country have numeric codes, such as 001 for the world; the length test
    // turns these and an empty code away.
    if (code.size() != 2)
        return std::nullopt;
    return code;
}

bool RegionSelector::apply(const RegionLocale &choice) {
    // The region is stored first, and a refusal leaves the language untouched. If only the
    // language is refused, the new region stays stored although the result is false.
    if (!m_preferences.region().update(choice.region))
        return false;
    return m_locale.changeLocale(choice.locale);
}

QCoro::Task<void> RegionSelector::autoSelectRegion() {
    // Carries the reason out of the try block, because C++ allows no co_await inside a catch
    // handler and lookUp has to be awaited.
    std::optional<QString> failure;
    try {
        const std::optional<QString> country = m_timeZoneCountry();
        if (!country) {
            failure = QStringLiteral("the time zone has no country");
        } else {
            const RegionLocale choice = getRegionLocale(*country);
            introLog().debug(QStringLiteral("Timezone Region: ") + textForm(choice.region) + QStringLiteral(" Locale: ") +
                             textForm(choice.locale));
            if (!apply(choice))
                failure = QStringLiteral("the region or the language was not stored");
        }
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    }
    if (failure) {
        introLog().warning(QStringLiteral("Could not get the local country code based on timezone"), failure);
        co_await lookUp();
    }
    // Also reached when lookUp gave up with a warning, so it marks the end of the selection, not
    // its success.
    introLog().debug(QStringLiteral("Auto Region selection finished!"));
}

QCoro::Task<void> RegionSelector::lookUp() {
    if (!AppHttpClient::isFetchableScheme(m_lookup.url)) {
        introLog().warning(QStringLiteral("Could not get the local country code from ip"),
                           QStringLiteral("no IP lookup address is set"));
        co_return;
    }
    // A client of its own for this one request: short time-outs, a browser's user agent, and
    // never the core's proxy port.
    AppHttpClient client(true, m_lookup.timeout, QString::fromLatin1(kUserAgent), m_lookup.retries,
                         m_lookup.exchangeTimeout);
    auto answer = co_await client.get<QJsonObject>(m_lookup.url, m_lookup.maxBytes);
    if (!answer) {
        const HttpError &error = answer.error();
        // With a status the server did answer, and the number is logged; without one the error's
        // own text is all there is.
        if (error.statusCode())
            introLog().warning(QStringLiteral("Request failed with status: ") + QString::number(*error.statusCode()));
        else
            introLog().warning(QStringLiteral("Could not get the local country code from ip"), error.toString());
        co_return;
    }
    if (answer->statusCode != 200) {
        introLog().warning(QStringLiteral("Request failed with status: ") + QString::number(answer->statusCode));
        co_return;
    }
    const QJsonValue code = answer->data.value(QStringLiteral("country_code"));
    // A reply without the key is not a failure: {"country_code":"cn"} selects cn with zhCn, while
    // {} gives an empty code and selects other with en.
    const RegionLocale choice = getRegionLocale(code.isUndefined() ? QString() : code.toVariant().toString());
    introLog().debug(QStringLiteral("Region: ") + textForm(choice.region) + QStringLiteral(" Locale: ") +
                     textForm(choice.locale));
    if (!apply(choice))
        introLog().warning(QStringLiteral("Could not get the local country code from ip"),
                           QStringLiteral("the region or the language was not stored"));
}
