#pragma once

#include "core/failure/message_failure_family.h"

// Failures of the remote bootstrap document.
VARCEL_UNEXPECTED_CASE(DomainUnexpectedFailure);

// A failure for the user; a step may fail without a message.
struct DomainExceptionError : ExpectedMeasuredFailure, OptionalMessageFields {
    static constexpr const char *caseName = "error";
    using OptionalMessageFields::OptionalMessageFields;
    bool operator==(const DomainExceptionError &) const = default;
};

class DomainFailure : public MessageFailureFamily<DomainFailure, DomainUnexpectedFailure, DomainExceptionError> {
public:
    static constexpr const char *name = "DomainFailure";
    using MessageFailureFamily::MessageFailureFamily;
};
