#pragma once

#include "core/failure/error_presenter.h"
#include "core/failure/failure.h"
#include "core/localization/translations.h"
#include "core/utils/event_stream.h"
#include "core/utils/result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>
#include <optional>

// The one shape of an asynchronous value that views bind to: loading, data or error. An
// error carries the failure as the user reads it (its presented type and message, in the
// language of the moment it happened) and its text form for logs.
class AsyncState {
    Q_GADGET
    QML_VALUE_TYPE(asyncState)
    Q_PROPERTY(Status status READ status)
    Q_PROPERTY(bool loading READ isLoading)
    Q_PROPERTY(bool hasData READ hasData)
    Q_PROPERTY(bool hasError READ hasError)
    Q_PROPERTY(QString errorType READ errorType)
    Q_PROPERTY(QString errorMessage READ errorMessage)
public:
    enum class Status { Loading, Data, Error };
    Q_ENUM(Status)

    AsyncState() = default;
    static AsyncState loading() { return {}; }
    static AsyncState data() { return AsyncState(Status::Data, {}, {}); }
    static AsyncState error(PresentationPair presented, QString errorText) {
        return AsyncState(Status::Error, std::move(presented), std::move(errorText));
    }
    static AsyncState error(const ErrorObject &error, const Translations &t) {
        return AsyncState::error(ErrorPresenter(t).errorToPair(error), error.toString());
    }

    Status status() const { return m_status; }
    bool isLoading() const { return m_status == Status::Loading; }
    bool hasData() const { return m_status == Status::Data; }
    bool hasError() const { return m_status == Status::Error; }
    QString errorType() const { return m_presented.type; }
    QString errorMessage() const { return m_presented.message.value_or(QString()); }
    const PresentationPair &presented() const { return m_presented; }
    // The failure's text form, for logs; empty unless this is an error.
    const QString &errorText() const { return m_errorText; }

    // "AsyncState.loading()", "AsyncState.data()", "AsyncState.error(type: .., message: .., error: ..)"
    QString toString() const;
    bool operator==(const AsyncState &) const = default;

private:
    AsyncState(Status status, PresentationPair presented, QString errorText)
        : m_status(status), m_presented(std::move(presented)), m_errorText(std::move(errorText)) {}

    Status m_status = Status::Loading;
    PresentationPair m_presented;
    QString m_errorText;
};

// A holder's asynchronous value: its state and its latest data, filled from a task or a
// stream. A newer load or stream replaces the older one, whose outcome is then ignored;
// nothing arrives after the value (and so its holder) is gone. `changed` runs after each
// change of state or data. On an error the last data is kept.
template <class T>
class AsyncValue {
public:
    AsyncValue(const Translations &translations, std::function<void()> changed, T initial = T())
        : m_translations(translations), m_changed(std::move(changed)), m_value(std::move(initial)) {}
    AsyncValue(const AsyncValue &) = delete;
    AsyncValue &operator=(const AsyncValue &) = delete;

    const AsyncState &state() const { return m_state; }
    const T &value() const { return m_value; }
    // The error of the current state, as it came (a failure keeps its family and case).
    const std::optional<ErrorObject> &error() const { return m_error; }

    template <class F>
    void load(QCoro::Task<Result<T, F>> task) {
        m_subscription.cancel();
        setLoading();
        await(std::move(task), m_token, ++m_token->generation);
    }

    template <class F>
    void follow(EventStream<Result<T, F>> stream) {
        ++m_token->generation;
        setLoading();
        m_subscription = stream.listen(
            [this](const Result<T, F> &result) {
                if (result)
                    setData(*result);
                else
                    setError(ErrorObject(result.error()));
            },
            [this](const QString &error) { setError(ErrorObject(error)); });
    }

    void setLoading() {
        m_error.reset();
        apply(AsyncState::loading());
    }
    void setData(T value) {
        m_value = std::move(value);
        m_error.reset();
        m_state = AsyncState::data();
        if (m_changed)
            m_changed();
    }
    void setError(const ErrorObject &error) {
        m_error = error;
        apply(AsyncState::error(error, m_translations));
    }

private:
    struct Token {
        quint64 generation = 0;
    };

    void apply(AsyncState state) {
        if (state == m_state)
            return;
        m_state = std::move(state);
        if (m_changed)
            m_changed();
    }

    template <class F>
    QCoro::Task<void> await(QCoro::Task<Result<T, F>> task, std::weak_ptr<Token> token, quint64 generation) {
        std::optional<Result<T, F>> result;
        std::optional<ErrorObject> thrown;
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            thrown = ErrorObject::fromCurrentException();
        }
        auto alive = token.lock();
        if (!alive || alive->generation != generation)
            co_return;  // the holder is gone, or a newer load replaced this one
        if (thrown)
            setError(*thrown);
        else if (*result)
            setData(std::move(**result));
        else
            setError(ErrorObject(result->error()));
    }

    const Translations &m_translations;
    std::function<void()> m_changed;
    T m_value;
    AsyncState m_state;
    std::optional<ErrorObject> m_error;
    std::shared_ptr<Token> m_token = std::make_shared<Token>();
    StreamSubscription m_subscription;
};
