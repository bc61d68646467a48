#pragma once

#include "panel/http/base_request.h"

// The panel calls that read plans and payment methods; all need the user's token.

struct PlanRequest : BaseRequest {
    PlanRequest() : BaseRequest(QStringLiteral("/api/v1/user/plan/fetch"), HttpMethod::GET, true) {}
};

// One plan: the same path with the plan's "id" in the query.
struct PlanDetailRequest : BaseRequest {
    PlanDetailRequest() : BaseRequest(QStringLiteral("/api/v1/user/plan/fetch"), HttpMethod::GET, true, true) {}
};

struct PaymentMethodRequest : BaseRequest {
    PaymentMethodRequest() : BaseRequest(QStringLiteral("/api/v1/user/order/getPaymentMethod"), HttpMethod::GET, true) {}
};
