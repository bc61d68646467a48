#pragma once

#include "core/utils/json_record.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// One feature line of a plan: the text (shown as rich text) and whether the plan has it.
struct PlanContentEntity : json_record::ValueTableRecord<PlanContentEntity> {
    std::optional<QString> feature;
    std::optional<bool> support;

    static constexpr const char *typeName = "PlanContentEntity";
    static const json_record::Table<PlanContentEntity> &jsonTable();
    bool operator==(const PlanContentEntity &) const = default;
};

// The panel's plan record, also the plan of a subscription and of an order. Prices are in
// fen, the allowance in GB. The last four fields are the client's own, filled after
// reading and kept through the cache. Two records are the same plan only when they are
// the same object, so there is no ==.
class UserPlanEntity : public json_record::TableRecord<UserPlanEntity> {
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

    static constexpr const char *typeName = "UserPlanEntity";
    static const json_record::Table<UserPlanEntity> &jsonTable();  // the 25 fields: toJson writes them all

    // Id, group, allowance, flags and the eight prices 0, name and content empty; the rest null.
    static UserPlanEntity empty();
};
