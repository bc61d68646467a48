/*
 * Defines the failure type of user operations: one family joining an unexpected case with a case
 * that carries a message.
 */
#pragma once

#include "core/failure/message_failure_family.h"

// Failures of the panel's user operations.
VARCEL_UNEXPECTED_CASE(UserUnexpectedFailure);
VARCEL_MESSAGE_CASE(UserExceptionError, "error");

class UserFailure : public MessageFailureFamily<UserFailure, UserUnexpectedFailure, UserExceptionError> {
public:
    static constexpr const char *name = "UserFailure";
    using MessageFailureFamily::MessageFailureFamily;
};
