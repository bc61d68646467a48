#pragma once

#include "core/failure/failure.h"
#include "core/localization/translations.h"

// A family of two cases: the unexpected one and one carrying a message from the peer. Both
// read "Unexpected Error"; the second shows its message below.
template <class Family, class Unexpected, class WithMessage>
class MessageFailureFamily : public FailureFamily<Family, Unexpected, WithMessage> {
public:
    using FailureFamily<Family, Unexpected, WithMessage>::FailureFamily;
    using MessageCase = WithMessage;

    PresentationPair present(const Translations &t) const override {
        const QString type = t.text(QT_TRID_NOOP("failure.unexpected"));
        if (auto *withMessage = this->template as<WithMessage>())
            return {type, withMessage->message};
        return {type, std::nullopt};
    }
};

// The message case, declared per family so that it keeps its own name (the unexpected
// case: VARCEL_UNEXPECTED_CASE).
#define VARCEL_MESSAGE_CASE(Name, CaseName)                                           \
    struct Name : ExpectedMeasuredFailure, MessageFields {                             \
        static constexpr const char *caseName = CaseName;                             \
        using MessageFields::MessageFields;                                            \
        bool operator==(const Name &) const = default;                                 \
    }
