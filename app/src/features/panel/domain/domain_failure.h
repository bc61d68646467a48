/*
 * Declares a failure family with two cases, one unexpected and one carrying a message; its
 * behaviour comes from the MessageFailureFamily base.
 */
#pragma once

#include "core/failure/message_failure_family.h"

// Failures of the remote bootstrap document.
VARCEL_UNEXPECTED_CASE(DomainUnexpectedFailure);
VARCEL_MESSAGE_CASE(DomainExceptionError, "exceptionError");

class DomainFailure : public MessageFailureFamily<DomainFailure, DomainUnexpectedFailure, DomainExceptionError> {
public:
    static constexpr const char *name = "DomainFailure";
    using MessageFailureFamily::MessageFailureFamily;
};
