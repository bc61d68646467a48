/*
 * Maps the guest configuration to and from JSON through a table of rows, and derives the list of
 * allowed e-mail suffixes from the raw value. Plain fields are bound by member pointer; the suffix
 * field may hold any JSON, so it brings its own functions for reading, writing, text and QML. The
 * table does not derive the list: withSuffixWhitelist() does that, on a copy.
 */
#include "panel/user/gust_config_entity.h"

#include "core/utils/json_record.h"

namespace {

void readSuffix(GustConfigEntity &config, const nlohmann::json &object, const char *key) {
    auto it = object.find(key);
    config.emailWhitelistSuffix = it == object.end() ? nlohmann::json() : *it;
}
nlohmann::ordered_json writeSuffix(const GustConfigEntity &config) {
    // Goes through text to get from json to ordered_json; parse() throws if that text is not valid
    // JSON.
    return nlohmann::ordered_json::parse(jsonValueText(config.emailWhitelistSuffix).toStdString());
}
QString suffixText(const GustConfigEntity &config) { return jsonValueText(config.emailWhitelistSuffix); }
QVariant suffixQml(const GustConfigEntity &config) { return json_record::qmlValue(config.emailWhitelistSuffix); }

}  // namespace

const json_record::Table<GustConfigEntity> &GustConfigEntity::jsonTable() {
    using G = GustConfigEntity;
    static const json_record::Table<G> table{
        {"tos_url", "tos_url", &G::tosUrl},
        {"is_email_verify", "is_email_verify", &G::isEmailVerify},
        {"email_whitelist_enable", "email_whitelist_enable", &G::emailWhitelistEnable},
        {"email_whitelist_suffix", "email_whitelist_suffix", json_record::Custom<G>{readSuffix, writeSuffix, suffixText, suffixQml}},
        {"is_recaptcha", "is_recaptcha", &G::isRecaptcha},
        {"recaptcha_site_key", "recaptcha_site_key", &G::recaptchaSiteKey},
        {"app_url", "app_url", &G::appUrl},
        {"app_description", "app_description", &G::appDescription},
        {"logo", "logo", &G::logo},
        {"whitelist", "whitelist", &G::whitelist},
    };
    return table;
}

GustConfigEntity GustConfigEntity::withSuffixWhitelist() const {
    GustConfigEntity config = *this;
    QStringList suffixes;
    // Strings are taken without quotes and other elements as their JSON text: ["a.example", 5]
    // gives a.example and 5. Anything but a list leaves suffixes empty, and that too replaces a
    // whitelist already set.
    if (emailWhitelistSuffix.is_array())
        for (const nlohmann::json &element : emailWhitelistSuffix)
            suffixes << (element.is_string() ? QString::fromStdString(element.get<std::string>()) : jsonValueText(element));
    config.whitelist = suffixes;
    return config;
}

GustConfigEntity GustConfigEntity::empty() {
    GustConfigEntity config;
    config.isEmailVerify = 0;
    // An empty list, where the default would be null; whitelist itself stays unset.
    config.emailWhitelistSuffix = nlohmann::json::array();
    return config;
}
