#pragma once

#include "panel/plan/user_plan_entity.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

// What the plan screens show of one plan and its offered periods.

// One offered period of a plan; cycleName and monthPriceText stay null until
// changePackageCycle fills them.
struct PlanDetailEntity {
    std::optional<QString> priceText;
    std::optional<QString> cycleName;
    std::optional<QString> period;  // a PlanPackNameEnum type, such as "month_price"
    std::optional<qint64> planId;
    std::optional<QString> currencySymbol;
    std::optional<qint64> price;  // fen
    std::optional<QString> monthPriceText;
};

struct PlanInfoEntity {
    std::optional<QString> name;
    std::optional<QList<PlanContentEntity>> contentList;  // null when the lines do not parse
    std::optional<QString> content;                       // as the panel sent it
    QList<PlanDetailEntity> packages;
};

// A plan's first price, as the store card shows it.
struct PlanPackageModel {
    std::optional<qint64> price;  // fen
    std::optional<QString> cycleName;

    QString packagePriceText() const;  // the money text of the price
};
