#pragma once

#include "core/utils/result.h"
#include "panel/order/order_failure.h"

#include <QString>
#include <array>

// The panel's order status codes 0 to 4; `unknown` is code 4, not a catch-all.
enum class OrderStateEnum { unpaid, processing, cancelled, completed, unknown };

struct OrderStateInfo {
    OrderStateEnum member;
    const char *name;             // the JSON name, "unpaid", ...
    int type;                     // the panel's status code
    const char *backgroundColor;  // the status tag's fill, "#AARRGGBB" or "#RRGGBB"
    const char *textColor;
    const char *textKey;          // the display text's key
};

namespace order_state {

const std::array<OrderStateInfo, 5> &all();
const OrderStateInfo &info(OrderStateEnum member);
// The member of the status code; a code outside 0 to 4 fails.
Result<OrderStateEnum, OrderFailure> getByType(qint64 status);
// The member of a JSON name; any other text fails.
Result<OrderStateEnum, OrderFailure> fromName(const QString &name);

}  // namespace order_state
