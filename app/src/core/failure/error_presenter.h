#pragma once

#include "core/failure/failure.h"
#include "core/localization/translations.h"

// Turns any error object into its presentation pair in the language of a text set.
class ErrorPresenter {
public:
    explicit ErrorPresenter(const Translations &t) : m_t(t) {}

    // Unexpected cases are looked through to the error they wrap; failures present
    // themselves; HTTP client errors by their kind; anything else is "Unexpected Error"
    // with its text form.
    PresentationPair errorToPair(const ErrorObject &error) const;
    PresentationPair errorToPair(const Failure &failure) const;
    // With an action (a headline naming what failed), the pair's own headline moves into
    // the message, above the pair's message when it has one.
    PresentationPair presentError(const ErrorObject &error, const std::optional<QString> &action = std::nullopt) const;
    PresentationPair presentError(const Failure &failure, const std::optional<QString> &action = std::nullopt) const;
    // The headline alone, for one-line places.
    QString presentShortError(const ErrorObject &error) const;
    QString presentShortError(const Failure &failure) const;

private:
    const Translations &m_t;
};

namespace HttpErrorPresenter {
PresentationPair present(const HttpError &error, const Translations &t);
}
