#pragma once

#include "core/failure/failure.h"
#include "core/localization/translations.h"

VARCEL_UNEXPECTED_CASE(ProfileUnexpectedFailure);
// A link the adder does not fetch (the panel gave one that is not an http or https address).
struct ProfileInvalidUrlFailure {
    static constexpr const char *caseName = "invalidUrl";
    QList<QPair<QString, QString>> fields() const { return {}; }
    bool operator==(const ProfileInvalidUrlFailure &) const = default;
};
// The core rejected a download or content; `message` is the core's text word for word.
struct ProfileInvalidConfigFailure : ExpectedFailure, OptionalMessageFields {
    static constexpr const char *caseName = "invalidConfig";
    using OptionalMessageFields::OptionalMessageFields;
    bool operator==(const ProfileInvalidConfigFailure &) const = default;
};

// Failures of the profile feature.
class ProfileFailure
    : public FailureFamily<ProfileFailure, ProfileUnexpectedFailure, ProfileInvalidUrlFailure, ProfileInvalidConfigFailure> {
public:
    static constexpr const char *name = "ProfileFailure";
    using FailureFamily::FailureFamily;
    PresentationPair present(const Translations &t) const override {
        if (as<ProfileInvalidUrlFailure>())
            return {t.text(QT_TRID_NOOP("failure.profiles.invalidUrl")), std::nullopt};
        if (auto *invalid = as<ProfileInvalidConfigFailure>())
            return {t.text(QT_TRID_NOOP("failure.profiles.invalidConfig")), invalid->message};
        return {t.text(QT_TRID_NOOP("failure.profiles.unexpected")), std::nullopt};
    }
};
