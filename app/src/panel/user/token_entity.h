#pragma once

#include "core/utils/json_record.h"

#include <QString>
#include <nlohmann/json.hpp>

// The panel's answer to a sign-in. `auth_data` is the credential sent as "Authorization";
// the other two members are read but not used. All three are required.
struct TokenEntity {
    QString token;
    qint64 isAdmin = 0;
    QString authData;

    static const json_record::Table<TokenEntity> &jsonTable();
    // Throws FormatError naming a missing member or one of the wrong kind.
    static TokenEntity fromJson(const nlohmann::json &json);
    nlohmann::ordered_json toJson() const { return json_record::write(*this, jsonTable()); }
    // The secrets never show: "TokenEntity(token: [redacted], is_admin: 0, auth_data: [redacted])".
    QString toString() const { return json_record::text(QStringLiteral("TokenEntity"), *this, jsonTable()); }
    bool operator==(const TokenEntity &) const = default;
};
