#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// The panel's answer to a sign-in. `auth_data` is the credential sent as "Authorization";
// the other two members are read but not used. All three are required.
struct TokenEntity {
    QString token;
    qint64 isAdmin = 0;
    QString authData;

    // Throws FormatError naming a missing member or one of the wrong kind.
    static TokenEntity fromJson(const nlohmann::json &json);
    nlohmann::ordered_json toJson() const;
    // The secrets never show: "TokenEntity(token: [redacted], is_admin: 0, auth_data: [redacted])".
    QString toString() const;
    bool operator==(const TokenEntity &) const = default;
};
