#pragma once

#include "core/http_client/app_http_client.h"
#include "core/localization/app_locale.h"
#include "core/logger/logger.h"
#include "core/model/environment.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class AppContainer;
class LocalePreferences;
class Preferences;

// The routing region and the display language that go together.
struct RegionLocale {
    Region region;
    AppLocale locale;
    bool operator==(const RegionLocale &) const = default;
};

// Picks the region and the language on a first start: from the country of the device's time
// zone, else from a lookup of the public address at the IP-geolocation service. It never
// fails; what went wrong is a warning in the log of the intro screen.
class RegionSelector {
public:
    struct Lookup {
        QUrl url;  // empty: no lookup
        std::chrono::milliseconds timeout{2000};
        HttpRetryPolicy retries;
        // However the service trickles, the lookup ends within this.
        std::chrono::milliseconds exchangeTimeout{std::chrono::seconds(8)};
        // Far more than a country code needs.
        qint64 maxBytes = 64 * 1024;
    };
    // The two-letter country of the device's time zone; none when the zone has no territory.
    using TimeZoneCountry = std::function<std::optional<QString>()>;

    RegionSelector(Preferences &preferences, LocalePreferences &locale, Lookup lookup,
                   TimeZoneCountry timeZoneCountry = systemTimeZoneCountry);
    static std::unique_ptr<RegionSelector> create(AppContainer &container);

    static constexpr const char *kUserAgent =
        "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:123.0) Gecko/20100101 Firefox/123.0";

    // "CN" in any case: China and Chinese; any other code: other and English.
    static RegionLocale getRegionLocale(const QString &countryCode);
    static std::optional<QString> systemTimeZoneCountry();

    QCoro::Task<void> autoSelectRegion();

private:
    bool apply(const RegionLocale &choice);
    QCoro::Task<void> lookUp();

    Preferences &m_preferences;
    LocalePreferences &m_locale;
    Lookup m_lookup;
    TimeZoneCountry m_timeZoneCountry;
};
