/*
 * Reduces an error to a headline and an optional detail. The two errorToPair() overloads call each
 * other to unwrap nested errors until a failure presents itself, an HTTP error is mapped by kind,
 * or plain text remains. presentError() and presentShortError() only reshape that pair. The
 * translations are held by reference and must outlive the presenter.
 */
#include "core/failure/error_presenter.h"

PresentationPair ErrorPresenter::errorToPair(const Failure &failure) const {
    // An unexpected case that wraps no error presents itself like other failures.
    if (auto *unexpected = failure.asUnexpected(); unexpected && unexpected->error)
        return errorToPair(*unexpected->error);
    return failure.present(m_t);
}

PresentationPair ErrorPresenter::errorToPair(const ErrorObject &error) const {
    if (auto *failure = error.failure())
        return errorToPair(*failure);
    if (auto *http = error.httpError())
        return HttpErrorPresenter::present(*http, m_t);
    // QT_TRID_NOOP only marks the id for translation tools; text() does the lookup.
    return {m_t.text(QT_TRID_NOOP("failure.unexpected")), error.toString()};
}

namespace {
PresentationPair withAction(const PresentationPair &pair, const std::optional<QString> &action) {
    if (!action)
        return pair;
    // Action "Save failed" with the pair ("Timeout", "10 s") gives "Save failed" over "Timeout\n10
    // s"; without a message the detail is just "Timeout".
    return {*action, pair.message ? pair.type + QLatin1Char('\n') + *pair.message : pair.type};
}
}  // namespace

PresentationPair ErrorPresenter::presentError(const ErrorObject &error, const std::optional<QString> &action) const {
    return withAction(errorToPair(error), action);
}

PresentationPair ErrorPresenter::presentError(const Failure &failure, const std::optional<QString> &action) const {
    return withAction(errorToPair(failure), action);
}

QString ErrorPresenter::presentShortError(const ErrorObject &error) const { return errorToPair(error).type; }
QString ErrorPresenter::presentShortError(const Failure &failure) const { return errorToPair(failure).type; }

PresentationPair HttpErrorPresenter::present(const HttpError &error, const Translations &t) {
    using Kind = HttpError::Kind;
    switch (error.kind()) {
    case Kind::connectionTimeout:
    case Kind::sendTimeout:
    case Kind::receiveTimeout:
        // The three timeouts share one headline and drop the error's own message.
        return {t.text(QT_TRID_NOOP("failure.connection.timeout")), std::nullopt};
    case Kind::badCertificate:
        return {t.text(QT_TRID_NOOP("failure.connection.badCertificate")), error.message()};
    case Kind::badResponse:
        return {t.text(QT_TRID_NOOP("failure.connection.badResponse")), error.message()};
    case Kind::connectionError:
        return {t.text(QT_TRID_NOOP("failure.connection.connectionError")), error.message()};
    case Kind::cancel:
    case Kind::unknown:
        // Leaves the switch for the general headline below, which still carries the message.
        break;
    }
    return {t.text(QT_TRID_NOOP("failure.connection.unexpected")), error.message()};
}
