#pragma once

#include "core/utils/result.h"
#include "panel/plan/plan_failure.h"
#include "panel/plan/user_plan_entity.h"

#include <QString>
#include <array>
#include <optional>

// The eight price periods of a plan, in the panel's order; each is named by the panel's
// price key, which is also an order's "period".
enum class PlanPackNameEnum { month, quarter, halfYear, year, twoYear, threeYear, onetime, reset };

struct PlanPackNameInfo {
    PlanPackNameEnum member;
    const char *type;                               // "month_price", ...
    std::optional<qint64> UserPlanEntity::*price;   // the plan's price field of this period
    const char *nameKey;                            // the display name's text key
    int months;                                     // for the price per month; 0: none
};

namespace plan_pack_name {

const std::array<PlanPackNameInfo, 8> &all();
const PlanPackNameInfo &info(PlanPackNameEnum member);
inline QString type(PlanPackNameEnum member) { return QString::fromLatin1(info(member).type); }
// The member whose type is `type`; any other text fails (there is no fallback member).
Result<PlanPackNameEnum, PlanFailure> getByType(const QString &type);

}  // namespace plan_pack_name
