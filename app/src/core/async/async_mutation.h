#pragma once

#include "core/failure/failure.h"
#include "core/localization/translations.h"
#include "core/utils/result.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

// The state of one user-triggered action.
struct AsyncMutation {
    enum class Kind { Idle, InProgress, Fail, Success };
    Kind kind = Kind::Idle;
    QString error;                // the failure's text form; set for Fail
    QString stackTrace;           // set for Fail
    PresentationPair presented;   // the failure as the user reads it; set for Fail

    static AsyncMutation idle() { return {}; }
    static AsyncMutation inProgress() { return {Kind::InProgress, {}, {}, {}}; }
    static AsyncMutation fail(QString error, QString stackTrace, PresentationPair presented = {}) {
        return {Kind::Fail, std::move(error), std::move(stackTrace), std::move(presented)};
    }
    static AsyncMutation success() { return {Kind::Success, {}, {}, {}}; }

    QString toString() const;
    bool operator==(const AsyncMutation &) const = default;
};

// The engine of a user action: one action at a time, its state for the view (a Q_ENUM), and
// its outcome once per action after the current frame (never while the view is being built),
// to the callbacks and as `failed` / `succeeded`. An action started with `run` is not even
// made while another runs (a second press does nothing), unless it asks to replace it;
// `setFuture` replaces the running one. The outcome of a replaced action is ignored.
// Replacing a callback while the state is a failure hands that failure once to the new
// callback; however often callbacks and outcomes change within one turn, each callback runs
// at most once for it.
class MutationTracker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("handed out by a state holder")
    Q_PROPERTY(State state READ status NOTIFY stateChanged)
    Q_PROPERTY(bool inProgress READ inProgress NOTIFY stateChanged)
    Q_PROPERTY(QString errorType READ errorType NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
public:
    // AsyncMutation::Kind, value for value.
    enum class State { Idle, InProgress, Fail, Success };
    Q_ENUM(State)
    // What a new action does while one runs: nothing, or take its place.
    enum class Overlap { Ignore, Replace };

    using FailureCallback = std::function<void(const PresentationPair &presented)>;
    using SuccessCallback = std::function<void()>;

    // Failures are presented in the language of `translations` (English when none is given).
    explicit MutationTracker(const Translations *translations = nullptr, FailureCallback onFailure = {},
                             SuccessCallback onSuccess = {}, QObject *parent = nullptr);

    // Starts the action `make()` answers (a QCoro::Task<Result<void, F>> of any failure
    // family); with Overlap::Ignore nothing is made while an action runs. Completes with
    // whether this action ran to its success (false: ignored, failed or replaced); nobody
    // needs to await it. A failure it throws instead of answering counts as its failure too.
    template <class Make>
    QCoro::Task<bool> run(Make make, Overlap overlap = Overlap::Ignore) {
        if (overlap == Overlap::Ignore && inProgress())
            return notRun();
        const quint64 generation = begin();
        return follow(outcomeOf(make()), generation);
    }
    // Tracks an action already started, in place of the running one.
    template <class F>
    void setFuture(QCoro::Task<Result<void, F>> action) {
        const quint64 generation = begin();
        follow(outcomeOf(std::move(action)), generation);
    }
    FailureCallback setOnFailure(FailureCallback callback);
    void setOnSuccess(SuccessCallback callback);

    const AsyncMutation &state() const { return m_state; }
    State status() const { return State(int(m_state.kind)); }
    bool inProgress() const { return m_state.kind == AsyncMutation::Kind::InProgress; }
    QString errorType() const { return m_state.presented.type; }
    QString errorMessage() const { return m_state.presented.message.value_or(QString()); }

Q_SIGNALS:
    void stateChanged();
    void failed(const QString &errorType, const QString &errorMessage);
    void succeeded();

private:
    template <class F>
    static QCoro::Task<std::optional<ErrorObject>> outcomeOf(QCoro::Task<Result<void, F>> action) {
        auto result = co_await std::move(action);
        if (result)
            co_return std::nullopt;
        co_return ErrorObject(result.error());
    }

    static QCoro::Task<bool> notRun();
    quint64 begin();
    QCoro::Task<bool> follow(QCoro::Task<std::optional<ErrorObject>> action, quint64 generation);
    bool settle(AsyncMutation state, quint64 generation);
    void scheduleCallback();
    const Translations &translations() const;

    const Translations *m_translations;
    AsyncMutation m_state;
    FailureCallback m_onFailure;
    SuccessCallback m_onSuccess;
    quint64 m_generation = 0;
    bool m_callbackPending = false;
};
