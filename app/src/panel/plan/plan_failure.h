/*
 * Gives the plan operations one failure type with two cases, an unexpected failure and an error
 * answer that carries a message.
 */
#pragma once

#include "core/failure/message_failure_family.h"

// Failures of the panel's plan operations.
VARCEL_UNEXPECTED_CASE(PlanUnexpectedFailure);
VARCEL_MESSAGE_CASE(PlanExceptionError, "error");

class PlanFailure : public MessageFailureFamily<PlanFailure, PlanUnexpectedFailure, PlanExceptionError> {
public:
    static constexpr const char *name = "PlanFailure";
    using MessageFailureFamily::MessageFailureFamily;
};
