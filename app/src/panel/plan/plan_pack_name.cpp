/*
 * Keeps one fixed table that ties each price period to its panel key, plan field, text key and
 * number of months, and finds its rows by enum member or by panel key.
 */
#include "panel/plan/plan_pack_name.h"

#include "core/utils/format_error.h"

#include <QCoreApplication>

namespace plan_pack_name {

const std::array<PlanPackNameInfo, 8> &all() {
    using E = PlanPackNameEnum;
    using P = UserPlanEntity;
    // The rows must stand in the enum's order, since info() uses the member's value as the index:
    // twoYear is 4 and takes the fifth row. The 0 months of onetime and reset mean no monthly
    // price, so they must not be used as a divisor.
    static const std::array<PlanPackNameInfo, 8> members{{
        {E::month, "month_price", &P::monthPrice, QT_TRID_NOOP("planPackage.monthly"), 1},
        {E::quarter, "quarter_price", &P::quarterPrice, QT_TRID_NOOP("planPackage.quarterly"), 3},
        {E::halfYear, "half_year_price", &P::halfYearPrice, QT_TRID_NOOP("planPackage.semiAnnually"), 6},
        {E::year, "year_price", &P::yearPrice, QT_TRID_NOOP("planPackage.yearPrice"), 12},
        {E::twoYear, "two_year_price", &P::twoYearPrice, QT_TRID_NOOP("planPackage.twoYears"), 24},
        {E::threeYear, "three_year_price", &P::threeYearPrice, QT_TRID_NOOP("planPackage.threeYears"), 36},
        {E::onetime, "onetime_price", &P::onetimePrice, QT_TRID_NOOP("planPackage.oneTime"), 0},
        {E::reset, "reset_price", &P::resetPrice, QT_TRID_NOOP("planPackage.restPrice"), 0},
    }};
    return members;
}

const PlanPackNameInfo &info(PlanPackNameEnum member) { return all()[std::size_t(member)]; }

Result<PlanPackNameEnum, PlanFailure> getByType(const QString &type) {
    // Gathered during the search so that the failure can name the supported types; the match is
    // exact, including case.
    QStringList types;
    for (const PlanPackNameInfo &member : all()) {
        if (type == QLatin1String(member.type))
            return member.member;
        types << QString::fromLatin1(member.type);
    }
    return failure(PlanFailure::unexpected(QString::fromStdString(FormatError::unsupported(type, types).what())));
}

}  // namespace plan_pack_name
