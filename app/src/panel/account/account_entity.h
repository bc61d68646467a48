#pragma once

#include "core/utils/json_record.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The signed-in user's account ("/api/v1/user/info"). The client reads e-mail, balance and
// uuid; the rest is carried and cached unchanged. The uuid is a secret (on the panel it is
// the password of the user's servers): the text form shows "[redacted]" in its place.
struct AccountEntity : json_record::ValueTableRecord<AccountEntity> {
    std::optional<QString> email;
    std::optional<qint64> transferEnable;
    std::optional<qint64> banned;
    std::optional<qint64> remindExpire;
    std::optional<qint64> remindTraffic;
    std::optional<qint64> expiredAt;
    std::optional<double> balance;  // fen
    std::optional<double> commissionBalance;
    std::optional<qint64> planId;
    std::optional<double> discount;
    std::optional<double> commissionRate;
    std::optional<QString> telegramId;  // a panel may send a number: kept as its text
    std::optional<QString> uuid;
    std::optional<QString> avatarUrl;

    static constexpr const char *typeName = "AccountEntity";
    static const json_record::Table<AccountEntity> &jsonTable();  // the 14 fields: toJson writes them all
    bool operator==(const AccountEntity &) const = default;
};
