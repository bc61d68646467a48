#pragma once

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// One feature line of a plan: the text (shown as rich text) and whether the plan has it.
struct PlanContentEntity {
    std::optional<QString> feature;
    std::optional<bool> support;

    static PlanContentEntity fromJson(const nlohmann::json &json);  // throws FormatError
    nlohmann::ordered_json toJson() const;
    QString toString() const;
    bool operator==(const PlanContentEntity &) const = default;
};

// The panel's plan record, also the plan of a subscription and of an order. Prices are in
// fen, the allowance in GB. The last four fields are the client's own, filled after
// reading and kept through the cache. Two records are the same plan only when they are
// the same object, so there is no ==.
class UserPlanEntity {
public:
    std::optional<qint64> id;
    std::optional<qint64> groupId;
    std::optional<qint64> transferEnable;
    std::optional<QString> name;
    std::optional<qint64> speedLimit;
    std::optional<qint64> show;
    std::optional<qint64> sort;
    std::optional<qint64> renew;
    std::optional<QString> content;  // the feature lines as a JSON text
    std::optional<qint64> monthPrice;
    std::optional<qint64> quarterPrice;
    std::optional<qint64> halfYearPrice;
    std::optional<qint64> yearPrice;
    std::optional<qint64> twoYearPrice;
    std::optional<qint64> threeYearPrice;
    std::optional<qint64> onetimePrice;
    std::optional<qint64> resetPrice;
    std::optional<qint64> resetTrafficMethod;
    std::optional<qint64> capacityLimit;
    std::optional<qint64> createdAt;
    std::optional<qint64> updatedAt;
    std::optional<QList<PlanContentEntity>> contentList;
    std::optional<QString> currencySymbol;
    std::optional<QString> currency;
    std::optional<qint64> currentPlanId;

    // Throws FormatError naming the member of the wrong kind.
    static UserPlanEntity fromJson(const nlohmann::json &json);
    // All 25 keys in the panel's order, nulls included.
    nlohmann::ordered_json toJson() const;
    QString toString() const;

    // Id, group, allowance, flags and the eight prices 0, name and content empty; the rest null.
    static UserPlanEntity empty();
};
