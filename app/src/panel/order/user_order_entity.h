#pragma once

#include "panel/order/order_state.h"
#include "panel/plan/user_plan_entity.h"

#include "core/utils/json_record.h"

#include <QList>
#include <QString>
#include <optional>

// One order as the panel sends it ("/api/v1/user/order/fetch", ".../detail"), followed by
// the display texts the order repository fills in. Amounts are whole fen. Mutable: the
// details screen marks a cancelled order in place. No ==: an order is the same only as itself.
class UserOrderEntity : public json_record::TableRecord<UserOrderEntity> {
public:
    std::optional<qint64> inviteUserId;
    std::optional<qint64> planId;
    std::optional<qint64> couponId;
    std::optional<qint64> paymentId;
    std::optional<qint64> type;
    std::optional<QString> period;  // a PlanPackNameEnum type, such as "month_price"
    std::optional<QString> tradeNo;
    std::optional<QString> callbackNo;
    std::optional<qint64> totalAmount;
    std::optional<qint64> handlingAmount;
    std::optional<qint64> discountAmount;
    std::optional<qint64> surplusAmount;
    std::optional<qint64> refundAmount;
    std::optional<qint64> balanceAmount;
    std::optional<QList<qint64>> surplusOrderIds;
    std::optional<qint64> status;  // the panel's code, OrderStateEnum's type
    std::optional<qint64> commissionStatus;
    std::optional<qint64> commissionBalance;
    std::optional<qint64> actualCommissionBalance;
    std::optional<qint64> paidAt;
    std::optional<qint64> createdAt;
    std::optional<qint64> updatedAt;
    std::optional<UserPlanEntity> plan;
    // Display fields, absent from the panel's replies.
    std::optional<QString> tradeNoText;
    std::optional<OrderStateEnum> statusEnum;
    std::optional<QString> totalAmountText;
    std::optional<QString> packagePriceText;
    std::optional<QString> balancePriceText;
    std::optional<QString> discountAmountText;
    std::optional<QString> currencySymbol;

    static constexpr const char *typeName = "UserOrderEntity";
    // The 30 fields in the panel's order, display fields last: toJson writes them all.
    static const json_record::Table<UserOrderEntity> &jsonTable();
};
