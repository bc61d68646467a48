#pragma once

#include "core/failure/failure.h"
#include "core/localization/translations.h"

VARCEL_UNEXPECTED_CASE(ConfigOptionUnexpectedFailure);

// The option set could not be assembled; never shown to the user.
class ConfigOptionFailure : public FailureFamily<ConfigOptionFailure, ConfigOptionUnexpectedFailure> {
public:
    static constexpr const char *name = "ConfigOptionFailure";
    using FailureFamily::FailureFamily;
    PresentationPair present(const Translations &t) const override {
        return {t.text(QT_TRID_NOOP("failure.unexpected")), std::nullopt};
    }
};
