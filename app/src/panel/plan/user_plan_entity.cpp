/*
 * Describes how plans and their feature lines are read from JSON and given out as JSON, text and
 * QML values. Each record has a table that ties its keys to member pointers; contentList holds
 * nested records, so its row carries four functions instead, one for reading and one for each
 * output form. All of them keep a missing list apart from an empty one.
 */
#include "panel/plan/user_plan_entity.h"

#include "core/utils/json_record.h"

namespace {

void readContentList(UserPlanEntity &plan, const nlohmann::json &object, const char *key) {
    const nlohmann::json *list = json_read::optionalList(object, key);
    // No list makes the field null, while an empty list gives an empty QList, so the difference
    // survives writing back.
    if (!list) {
        plan.contentList.reset();
        return;
    }
    QList<PlanContentEntity> lines;
    for (const nlohmann::json &line : *list) {
        if (!line.is_object())
            throw FormatError(std::string("\"") + key + "\" must be a list of objects");
        lines << json_read::within(key, [&] { return PlanContentEntity::fromJson(line); });
    }
    // Assigned only after all lines are read, so a throw midway leaves the plan's former list in
    // place.
    plan.contentList = std::move(lines);
}

nlohmann::ordered_json writeContentList(const UserPlanEntity &plan) {
    // The empty braces make a JSON null here, not an empty object; an empty list is written as []
    // below.
    if (!plan.contentList)
        return {};
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const PlanContentEntity &line : *plan.contentList)
        list.push_back(line.toJson());
    return list;
}

QString contentListText(const UserPlanEntity &plan) {
    // A missing list prints as null and an empty one as [], so logs and comparisons of the text
    // can tell them apart.
    if (!plan.contentList)
        return QStringLiteral("null");
    QStringList lines;
    for (const PlanContentEntity &line : *plan.contentList)
        lines << line.toString();
    return u'[' + lines.join(QStringLiteral(", ")) + u']';
}

QVariant contentListQml(const UserPlanEntity &plan) {
    // A QVariant holding nullptr reaches QML as null, whereas a default-made QVariant would arrive
    // there as undefined.
    if (!plan.contentList)
        return QVariant::fromValue(nullptr);
    QVariantList lines;
    for (const PlanContentEntity &line : *plan.contentList)
        lines << line.toQml();
    return lines;
}

}  // namespace

const json_record::Table<PlanContentEntity> &PlanContentEntity::jsonTable() {
    // Built on first use and then shared; C++ makes other threads wait while one initialises a
    // local static, which matters because plan replies are read through offThread().
    static const json_record::Table<PlanContentEntity> table{
        {"feature", "feature", &PlanContentEntity::feature},
        {"support", "support", &PlanContentEntity::support},
    };
    return table;
}

const json_record::Table<UserPlanEntity> &UserPlanEntity::jsonTable() {
    using P = UserPlanEntity;
    // Most rows pair the panel's key with a camel-case name, as "month_price" with "monthPrice".
    // The last four use one spelling for both; the repository can set those fields after the plan
    // has been read.
    static const json_record::Table<P> table{
        {"id", "id", &P::id},
        {"group_id", "groupId", &P::groupId},
        {"transfer_enable", "transferEnable", &P::transferEnable},
        {"name", "name", &P::name},
        {"speed_limit", "speedLimit", &P::speedLimit},
        {"show", "show", &P::show},
        {"sort", "sort", &P::sort},
        {"renew", "renew", &P::renew},
        {"content", "content", &P::content},
        {"month_price", "monthPrice", &P::monthPrice},
        {"quarter_price", "quarterPrice", &P::quarterPrice},
        {"half_year_price", "halfYearPrice", &P::halfYearPrice},
        {"year_price", "yearPrice", &P::yearPrice},
        {"two_year_price", "twoYearPrice", &P::twoYearPrice},
        {"three_year_price", "threeYearPrice", &P::threeYearPrice},
        {"onetime_price", "onetimePrice", &P::onetimePrice},
        {"reset_price", "resetPrice", &P::resetPrice},
        {"reset_traffic_method", "resetTrafficMethod", &P::resetTrafficMethod},
        {"capacity_limit", "capacityLimit", &P::capacityLimit},
        {"created_at", "createdAt", &P::createdAt},
        {"updated_at", "updatedAt", &P::updatedAt},
        {"contentList", "contentList", json_record::Custom<P>{readContentList, writeContentList, contentListText, contentListQml}},
        {"currencySymbol", "currencySymbol", &P::currencySymbol},
        {"currency", "currency", &P::currency},
        {"currentPlanId", "currentPlanId", &P::currentPlanId},
    };
    return table;
}

UserPlanEntity UserPlanEntity::empty() {
    UserPlanEntity plan;
    // These fields get 0 or an empty string instead of null, so they count as present, and a price
    // of 0 is not the same as no price. Fields not named here, such as contentList and
    // capacityLimit, keep their defaults.
    plan.id = plan.groupId = plan.transferEnable = 0;
    plan.speedLimit = plan.show = plan.sort = plan.renew = 0;
    plan.name = plan.content = QString();
    plan.monthPrice = plan.quarterPrice = plan.halfYearPrice = plan.yearPrice = 0;
    plan.twoYearPrice = plan.threeYearPrice = plan.onetimePrice = plan.resetPrice = 0;
    return plan;
}
