#pragma once

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <optional>

// The panel's settings for the signed-in user ("/api/v1/user/comm/config"): currency,
// withdrawal methods and the commission split.
struct UserConfigEntity {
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

    static UserConfigEntity fromJson(const nlohmann::json &json);  // throws FormatError
    nlohmann::ordered_json toJson() const;                        // the 11 keys, nulls included
    QString toString() const;
    bool operator==(const UserConfigEntity &) const = default;
};
