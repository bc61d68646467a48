#pragma once

#include "core/utils/json_record.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

// The panel's settings for the signed-in user ("/api/v1/user/comm/config"): currency,
// withdrawal methods and the commission split.
struct UserConfigEntity : json_record::ValueTableRecord<UserConfigEntity> {
    std::optional<qint64> isTelegram;
    std::optional<QString> telegramDiscussLink;
    std::optional<QString> stripePk;
    std::optional<QStringList> withdrawMethods;
    std::optional<qint64> withdrawClose;  // 1: withdrawals are suspended
    std::optional<QString> currency;
    std::optional<QString> currencySymbol;
    std::optional<qint64> commissionDistributionEnable;
    // Percentages as the panel's texts; a panel may send numbers, kept as their texts.
    std::optional<QString> commissionDistributionL1;
    std::optional<QString> commissionDistributionL2;
    std::optional<QString> commissionDistributionL3;

    static constexpr const char *typeName = "UserConfigEntity";
    static const json_record::Table<UserConfigEntity> &jsonTable();  // the 11 fields: toJson writes them all
    bool operator==(const UserConfigEntity &) const = default;
};
