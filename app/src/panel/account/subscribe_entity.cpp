/*
 * Describes the subscription record to the shared JSON code and supplies the placeholder shown
 * before data arrive. Most rows are plain fields; the nested plan needs four functions of its own,
 * for reading, writing, text and QML, and each of them handles a missing plan.
 */
#include "panel/account/subscribe_entity.h"

#include "core/utils/json_record.h"

namespace {

// Without a plan object the field is reset, so a plan held earlier does not linger in the record.
void readPlan(SubscribeEntity &record, const nlohmann::json &object, const char *key) {
    const nlohmann::json *plan = json_read::optionalObject(object, key);
    record.plan = plan ? std::optional(json_read::within(key, [&] { return UserPlanEntity::fromJson(*plan); }))
                       : std::nullopt;
}
// A default-made JSON value is null, so a missing plan is written as null rather than left out.
nlohmann::ordered_json writePlan(const SubscribeEntity &record) {
    return record.plan ? record.plan->toJson() : nlohmann::ordered_json();
}
QString planText(const SubscribeEntity &record) {
    return record.plan ? record.plan->toString() : QStringLiteral("null");
}

// A variant holding nullptr reaches QML as null, whereas an invalid one would arrive as undefined.
QVariant planQml(const SubscribeEntity &record) {
    return record.plan ? QVariant(record.plan->toQml()) : QVariant::fromValue(nullptr);
}

}  // namespace

const json_record::Table<SubscribeEntity> &SubscribeEntity::jsonTable() {
    using S = SubscribeEntity;
    // Each row gives the JSON key first: the panel's plan_id fills planId. The rows from
    // packageName on are the client's display fields, which are written out along with the
    // panel's.
    static const json_record::Table<S> table{
        {"plan_id", "planId", &S::planId},
        {"token", "token", &S::token, json_record::redacted},
        {"expired_at", "expiredAt", &S::expiredAt},
        {"u", "u", &S::u},
        {"d", "d", &S::d},
        {"transfer_enable", "transferEnable", &S::transferEnable},
        {"email", "email", &S::email},
        {"uuid", "uuid", &S::uuid, json_record::redacted},
        {"plan", "plan", json_record::Custom<S>{readPlan, writePlan, planText, planQml}},
        {"subscribe_url", "subscribeUrl", &S::subscribeUrl, json_record::redacted},
        {"reset_day", "resetDay", &S::resetDay},
        {"packageName", "packageName", &S::packageName},
        {"expiredDate", "expiredDate", &S::expiredDate},
        {"trafficUseAage", "trafficUseAage", &S::trafficUseAage},
        {"usedTraffic", "usedTraffic", &S::usedTraffic},
        {"allTraffic", "allTraffic", &S::allTraffic},
        {"daysUntilExpiration", "daysUntilExpiration", &S::daysUntilExpiration},
        {"daysUnit", "daysUnit", &S::daysUnit},
        {"renewal", "renewal", &S::renewal},
        {"isExpired", "isExpired", &S::isExpired},
    };
    return table;
}

// Sets all the fields, so none of them is absent in the placeholder.
SubscribeEntity SubscribeEntity::empty() {
    SubscribeEntity record;
    // A zero expiredAt counts as never expiring, which agrees with isExpired being false below.
    record.planId = record.expiredAt = record.u = record.d = record.transferEnable = record.resetDay = 0;
    record.daysUntilExpiration = record.renewal = 0;
    record.token = record.email = record.uuid = record.subscribeUrl = QString();
    record.plan = UserPlanEntity::empty();
    record.packageName = record.expiredDate = QStringLiteral("--");
    record.trafficUseAage = QStringLiteral("-/-GB");
    record.usedTraffic = record.allTraffic = 0.0;
    // Unit 1 is days, so with the zero above the remaining time reads as 0 days.
    record.daysUnit = 1;
    record.isExpired = false;
    return record;
}
