#pragma once

#include "panel/http/base_request.h"

// The panel calls on the user's orders; all need the user's token.

struct UserOrderRequest : BaseRequest {
    UserOrderRequest() : BaseRequest(QStringLiteral("/api/v1/user/order/fetch"), HttpMethod::GET, true) {}
};

// One order by its "trade_no", in the query.
struct UserOrderDetailRequest : BaseRequest {
    UserOrderDetailRequest() : BaseRequest(QStringLiteral("/api/v1/user/order/detail"), HttpMethod::GET, true, true) {}
};

// A new order: "period", "plan_id" and, when given, "coupon" in the JSON body.
struct SaveOrderRequest : BaseRequest {
    SaveOrderRequest() : BaseRequest(QStringLiteral("/api/v1/user/order/save"), HttpMethod::POST, true) {}
};

// "trade_no" in the query and the body.
struct UserOrderCancelRequest : BaseRequest {
    UserOrderCancelRequest() : BaseRequest(QStringLiteral("/api/v1/user/order/cancel"), HttpMethod::POST, true, true) {}
};

// "trade_no" and "method" in the query and the body.
struct OrderCheckoutRequest : BaseRequest {
    OrderCheckoutRequest() : BaseRequest(QStringLiteral("/api/v1/user/order/checkout"), HttpMethod::POST, true, true) {}
};
