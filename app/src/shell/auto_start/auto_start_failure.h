/*
 * Gives launch-at-login errors one failure type with two cases, one carrying the service's own
 * message and one for anything unexpected.
 */
#pragma once

#include "core/failure/message_failure_family.h"

// Failures of the platform's launch-at-login service.
VARCEL_UNEXPECTED_CASE(AutoStartUnexpectedFailure);
VARCEL_MESSAGE_CASE(AutoStartServiceError, "error");

class AutoStartFailure
    : public MessageFailureFamily<AutoStartFailure, AutoStartUnexpectedFailure, AutoStartServiceError> {
public:
    static constexpr const char *name = "AutoStartFailure";
    using MessageFailureFamily::MessageFailureFamily;
};
