#pragma once

#include "panel/plan/user_plan_entity.h"

#include "core/utils/json_record.h"

#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The user's subscription ("/api/v1/user/getSubscribe"): eleven members from the panel and
// nine display fields of the client's own, filled in place by
// updateSubscribeEntityProperties. The token, the subscription link and the uuid are
// secrets: the text form shows "[redacted]" in their place. No ==: a record is the same
// only as itself.
class SubscribeEntity : public json_record::TableRecord<SubscribeEntity> {
public:
    std::optional<qint64> planId;
    std::optional<QString> token;
    std::optional<qint64> expiredAt;  // Unix seconds; absent or 0: never
    std::optional<qint64> u;
    std::optional<qint64> d;
    std::optional<qint64> transferEnable;
    std::optional<QString> email;
    std::optional<QString> uuid;
    std::optional<UserPlanEntity> plan;
    std::optional<QString> subscribeUrl;
    std::optional<qint64> resetDay;

    std::optional<QString> packageName;
    std::optional<QString> expiredDate;
    std::optional<QString> trafficUseAage;
    std::optional<double> usedTraffic;
    std::optional<double> allTraffic;
    std::optional<qint64> daysUntilExpiration;
    std::optional<qint64> daysUnit;  // 1 days, 2 hours, 3 minutes
    std::optional<qint64> renewal;   // 1: renewing is suggested
    std::optional<bool> isExpired;

    static constexpr const char *typeName = "SubscribeEntity";
    static const json_record::Table<SubscribeEntity> &jsonTable();  // the 20 fields: toJson writes them all

    // What screens show before data arrive.
    static SubscribeEntity empty();
};
