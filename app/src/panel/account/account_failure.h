/*
 * AccountFailure wraps either the unexpected case or the one carrying a message, so callers handle
 * a single type whichever of them occurred.
 */
#pragma once

#include "core/failure/message_failure_family.h"

// Failures of the panel's account operations.
VARCEL_UNEXPECTED_CASE(AccountUnexpectedFailure);
VARCEL_MESSAGE_CASE(AccountExceptionError, "error");

class AccountFailure : public MessageFailureFamily<AccountFailure, AccountUnexpectedFailure, AccountExceptionError> {
public:
    static constexpr const char *name = "AccountFailure";
    using MessageFailureFamily::MessageFailureFamily;
};
