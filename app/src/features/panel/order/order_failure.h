/*
 * Gives order operations one failure type with two cases: an unexpected failure and a message case
 * named "error".
 */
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
