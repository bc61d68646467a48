#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

// The panel's configuration for guests ("/api/v1/guest/comm/config"), read by the sign-up
// form: whether an e-mail code is needed and which e-mail suffixes are allowed.
struct GustConfigEntity {
    std::optional<QString> tosUrl;
    std::optional<qint64> isEmailVerify;  // 1: sign-up needs an e-mail code
    std::optional<qint64> emailWhitelistEnable;
    nlohmann::json emailWhitelistSuffix;  // any JSON value, kept unchanged; null when missing
    std::optional<qint64> isRecaptcha;
    std::optional<QString> recaptchaSiteKey;
    std::optional<QString> appUrl;
    std::optional<QString> appDescription;
    std::optional<QString> logo;
    std::optional<QStringList> whitelist;  // the allowed suffixes

    static GustConfigEntity fromJson(const nlohmann::json &json);  // throws FormatError
    nlohmann::ordered_json toJson() const;                        // the 10 keys, nulls included
    QString toString() const;
    bool operator==(const GustConfigEntity &) const = default;

    // The whitelist as the panel means it: the text form of each element of
    // email_whitelist_suffix when that is a list; otherwise (missing, a number, a text, an
    // object) no suffix at all.
    GustConfigEntity withSuffixWhitelist() const;

    // No code row, no suffixes.
    static GustConfigEntity empty();
};
