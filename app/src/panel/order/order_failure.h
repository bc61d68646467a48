#pragma once

#include "core/failure/message_failure_family.h"

// Failures of the panel's order operations.
VARCEL_UNEXPECTED_CASE(OrderUnexpectedFailure);
VARCEL_MESSAGE_CASE(OrderError, "error");

class OrderFailure : public MessageFailureFamily<OrderFailure, OrderUnexpectedFailure, OrderError> {
public:
    static constexpr const char *name = "OrderFailure";
    using MessageFailureFamily::MessageFailureFamily;
};

// "The operation failed": a placement or checkout answer that the panel gave no meaning to,
// wrapped like every action failure so that the user reads the sentence.
OrderFailure operationFailed();
