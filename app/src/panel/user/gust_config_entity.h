#pragma once

#include "core/utils/json_record.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

// The panel's configuration for guests ("/api/v1/guest/comm/config"), read by the sign-up
// form: whether an e-mail code is needed and which e-mail suffixes are allowed.
struct GustConfigEntity : json_record::ValueTableRecord<GustConfigEntity> {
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

    static constexpr const char *typeName = "GustConfigEntity";
    static const json_record::Table<GustConfigEntity> &jsonTable();  // the 10 fields: toJson writes them all
    bool operator==(const GustConfigEntity &) const = default;

    // The whitelist as the panel means it: the text form of each element of
    // email_whitelist_suffix when that is a list; otherwise (missing, a number, a text, an
    // object) no suffix at all.
    GustConfigEntity withSuffixWhitelist() const;

    // No code row, no suffixes.
    static GustConfigEntity empty();
};
