/*
 * Reads a sign-in answer through one static field table that also drives writing and printing; the
 * redacted mark on two rows keeps their values out of the printed text.
 */
#include "panel/user/token_entity.h"

const json_record::Table<TokenEntity> &TokenEntity::jsonTable() {
    using T = TokenEntity;
    static const json_record::Table<T> table{
        {"token", "token", &T::token, json_record::redacted},
        {"is_admin", "is_admin", &T::isAdmin},
        {"auth_data", "auth_data", &T::authData, json_record::redacted},
    };
    return table;
}

TokenEntity TokenEntity::fromJson(const nlohmann::json &json) {
    TokenEntity entity;
    json_record::read(entity, json, jsonTable(), "a sign-in answer");
    return entity;
}
