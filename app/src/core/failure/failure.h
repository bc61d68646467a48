#pragma once

// What every failure family shares: the presentation pair, the error object that an
// unexpected case wraps, the `Failure` interface with its three markers, and the family
// template that gives each family its value semantics and its one text form.

#include "core/http_client/http_error.h"

#include <QList>
#include <QPair>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

class Translations;
class Failure;

// The headline and the optional detail of an error, in one language.
struct PresentationPair {
    QString type;
    std::optional<QString> message;  // absent, not empty, when there is none
    bool operator==(const PresentationPair &) const = default;
};

// Any error object: a failure, an error of the HTTP client, or anything else by its text.
class ErrorObject {
public:
    explicit ErrorObject(QString text) : m_value(std::move(text)) {}
    explicit ErrorObject(HttpError error) : m_value(std::move(error)) {}
    explicit ErrorObject(const Failure &failure);

    // The exception being handled, as an error object (call inside a catch block).
    static ErrorObject fromCurrentException();

    const Failure *failure() const;
    const HttpError *httpError() const { return std::get_if<HttpError>(&m_value); }
    QString toString() const;
    bool operator==(const ErrorObject &other) const;

private:
    std::variant<QString, HttpError, std::shared_ptr<const Failure>> m_value;
};

enum class FailureMarker { none, unexpected, expected, expectedMeasured };

// The case of a family that wraps a caught error.
struct UnexpectedFailure {
    static constexpr FailureMarker marker = FailureMarker::unexpected;
    UnexpectedFailure() = default;
    explicit UnexpectedFailure(std::optional<ErrorObject> error, std::optional<QString> stackTrace = std::nullopt)
        : error(std::move(error)), stackTrace(std::move(stackTrace)) {}

    std::optional<ErrorObject> error;
    std::optional<QString> stackTrace;

    QList<QPair<QString, QString>> fields() const;
    bool operator==(const UnexpectedFailure &) const = default;
};
// A family's unexpected case, declared per family so that each keeps its own name.
#define VARCEL_UNEXPECTED_CASE(Name)                                                  \
    struct Name : UnexpectedFailure {                                                  \
        static constexpr const char *caseName = "unexpected";                         \
        using UnexpectedFailure::UnexpectedFailure;                                    \
        bool operator==(const Name &) const = default;                                 \
    }

// Part of normal operation: never sent as a crash report.
struct ExpectedFailure {
    static constexpr FailureMarker marker = FailureMarker::expected;
    bool operator==(const ExpectedFailure &) const = default;
};
// Part of normal operation, still recorded as a breadcrumb.
struct ExpectedMeasuredFailure {
    static constexpr FailureMarker marker = FailureMarker::expectedMeasured;
    bool operator==(const ExpectedMeasuredFailure &) const = default;
};

class Failure {
public:
    virtual ~Failure() = default;
    virtual PresentationPair present(const Translations &t) const = 0;
    // "Family.case(field: value, ...)"
    virtual QString toString() const = 0;
    virtual FailureMarker marker() const = 0;
    // The unexpected case's fields, when this failure is that case.
    virtual const UnexpectedFailure *asUnexpected() const = 0;
    virtual std::shared_ptr<const Failure> clone() const = 0;
    virtual bool equals(const Failure &other) const = 0;

    bool isUnexpected() const { return marker() == FailureMarker::unexpected; }
    bool isExpected() const { return marker() == FailureMarker::expected; }
    bool isExpectedMeasured() const { return marker() == FailureMarker::expectedMeasured; }
};

namespace failure_detail {
QString textForm(const char *family, const char *caseName, const QList<QPair<QString, QString>> &fields);
template <class C>
constexpr FailureMarker markerOf() {
    if constexpr (requires { C::marker; })
        return C::marker;
    else
        return FailureMarker::none;
}
// The first of `Cases` that wraps a caught error (void when none does).
template <class... Cases>
struct UnexpectedCaseOf {
    using type = void;
};
template <class First, class... Rest>
struct UnexpectedCaseOf<First, Rest...> {
    using type = std::conditional_t<std::is_base_of_v<UnexpectedFailure, First>, First,
                                    typename UnexpectedCaseOf<Rest...>::type>;
};
}  // namespace failure_detail

// A closed family: one value of `Cases...`. Each case struct names itself with
// `static constexpr const char *caseName`, lists its fields with `fields()` and may derive
// from one marker. The family class `Family` gives `static constexpr const char *name` and
// implements `present`. A family with an unexpected case is built from a caught error by
// `Family::unexpected(error)`.
template <class Family, class... Cases>
class FailureFamily : public Failure {
    using Unexpected = typename failure_detail::UnexpectedCaseOf<Cases...>::type;

public:
    template <class C>
        requires(std::is_same_v<std::decay_t<C>, Cases> || ...)
    FailureFamily(C value) : m_case(std::move(value)) {}

    static Family unexpected(ErrorObject error, std::optional<QString> stackTrace = std::nullopt)
        requires(!std::is_void_v<Unexpected>)
    {
        return Family(Unexpected(std::move(error), std::move(stackTrace)));
    }
    static Family unexpected(const QString &error, std::optional<QString> stackTrace = std::nullopt)
        requires(!std::is_void_v<Unexpected>)
    {
        return unexpected(ErrorObject(error), std::move(stackTrace));
    }

    template <class C>
    const C *as() const { return std::get_if<C>(&m_case); }
    const std::variant<Cases...> &value() const { return m_case; }

    QString toString() const override {
        return std::visit([](const auto &c) {
            return failure_detail::textForm(Family::name, std::decay_t<decltype(c)>::caseName, c.fields());
        }, m_case);
    }
    FailureMarker marker() const override {
        return std::visit([](const auto &c) { return failure_detail::markerOf<std::decay_t<decltype(c)>>(); }, m_case);
    }
    const UnexpectedFailure *asUnexpected() const override {
        return std::visit([](const auto &c) -> const UnexpectedFailure * {
            if constexpr (std::is_base_of_v<UnexpectedFailure, std::decay_t<decltype(c)>>)
                return &c;
            else
                return nullptr;
        }, m_case);
    }
    std::shared_ptr<const Failure> clone() const override {
        return std::make_shared<Family>(static_cast<const Family &>(*this));
    }
    bool equals(const Failure &other) const override {
        auto *same = dynamic_cast<const Family *>(&other);
        return same && same->m_case == m_case;
    }
    bool operator==(const FailureFamily &other) const { return m_case == other.m_case; }

private:
    std::variant<Cases...> m_case;
};

// A case whose one field is a message.
struct MessageFields {
    MessageFields() = default;
    explicit MessageFields(QString message) : message(std::move(message)) {}
    QString message;
    QList<QPair<QString, QString>> fields() const { return {{QStringLiteral("message"), message}}; }
    bool operator==(const MessageFields &) const = default;
};

// A case whose one field is an optional message (printed "null" when absent).
struct OptionalMessageFields {
    OptionalMessageFields() = default;
    explicit OptionalMessageFields(std::optional<QString> message) : message(std::move(message)) {}
    std::optional<QString> message;
    QList<QPair<QString, QString>> fields() const {
        return {{QStringLiteral("message"), message.value_or(QStringLiteral("null"))}};
    }
    bool operator==(const OptionalMessageFields &) const = default;
};
