/*
 * Converts a sign-in answer between JSON and TokenEntity; toJson writes both secrets in full, so
 * text meant for logs has to come from toString.
 */
#include "features/panel/user/token_entity.h"

#include "core/utils/json_read.h"

TokenEntity TokenEntity::fromJson(const nlohmann::json &json) {
    // Called for its check alone, so a wrong kind of answer fails before a member is looked up.
    json_read::object(json, "a sign-in answer");
    TokenEntity entity;
    entity.token = json_read::text(json, "token");
    entity.isAdmin = json_read::integer(json, "is_admin");
    entity.authData = json_read::text(json, "auth_data");
    return entity;
}

nlohmann::ordered_json TokenEntity::toJson() const {
    nlohmann::ordered_json json;
    json["token"] = token.toStdString();
    json["is_admin"] = isAdmin;
    json["auth_data"] = authData.toStdString();
    return json;
}

QString TokenEntity::toString() const {
    return QStringLiteral("TokenEntity(token: [redacted], is_admin: %1, auth_data: [redacted])").arg(isAdmin);
}
