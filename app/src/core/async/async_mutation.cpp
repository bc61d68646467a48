/*
 * Carries one user action at a time from start to outcome. begin marks the state as in progress
 * and hands out a generation number, follow awaits the action and turns its result or exception
 * into a state, and settle accepts that state only if the number is still current. Delivery to
 * callbacks and signals is deferred to a later turn of the event loop.
 */
#include "core/async/async_mutation.h"

#include "core/failure/error_presenter.h"
#include "core/localization/app_locale.h"
#include "core/utils/value_text.h"

#include <QPointer>
#include <QTimer>

QString AsyncMutation::toString() const {
    switch (kind) {
    case Kind::Idle: return QStringLiteral("AsyncMutation.idle()");
    case Kind::InProgress: return QStringLiteral("AsyncMutation.inProgress()");
    case Kind::Fail:
        return FieldsText(QStringLiteral("AsyncMutation.fail")).add("error", error).add("stackTrace", stackTrace).text();
    case Kind::Success: return QStringLiteral("AsyncMutation.success()");
    }
    return {};
}

MutationTracker::MutationTracker(const Translations *translations, FailureCallback onFailure,
                                 SuccessCallback onSuccess, QObject *parent)
    : QObject(parent), m_translations(translations), m_onFailure(std::move(onFailure)),
      m_onSuccess(std::move(onSuccess)) {}

const Translations &MutationTracker::translations() const {
    if (m_translations)
        return *m_translations;
    // Built once, on first use, and shared by the trackers that were given no translations.
    static const Translations english = Translations::build(AppLocale::en);
    return english;
}

// status() converts between the two enums by number, so their members must keep the same order.
static_assert(int(AsyncMutation::Kind::Idle) == int(MutationTracker::State::Idle) &&
              int(AsyncMutation::Kind::InProgress) == int(MutationTracker::State::InProgress) &&
              int(AsyncMutation::Kind::Fail) == int(MutationTracker::State::Fail) &&
              int(AsyncMutation::Kind::Success) == int(MutationTracker::State::Success));

// Gives run an already finished task for an ignored action, so its caller can await either case
// alike.
QCoro::Task<bool> MutationTracker::notRun() { co_return false; }

quint64 MutationTracker::begin() {
    // Raising the number is what replaces a running action. If the first holds 1 and a second
    // begins with 2, the first later settles with 1, fails the comparison and changes nothing.
    const quint64 generation = ++m_generation;
    m_state = AsyncMutation::inProgress();
    Q_EMIT stateChanged();
    return generation;
}

MutationTracker::FailureCallback MutationTracker::setOnFailure(FailureCallback callback) {
    m_onFailure = std::move(callback);
    // A new callback sees the current failure once.
    if (m_state.kind == AsyncMutation::Kind::Fail)
        scheduleCallback();
    return m_onFailure;
}

void MutationTracker::setOnSuccess(SuccessCallback callback) {
    m_onSuccess = std::move(callback);
    if (m_state.kind == AsyncMutation::Kind::Success)
        scheduleCallback();
}

QCoro::Task<bool> MutationTracker::follow(QCoro::Task<std::optional<ErrorObject>> action, quint64 generation) {
    // The tracker can be destroyed while the action is awaited. The guarded pointer is checked
    // after resuming and before any member is used; the action's outcome is then dropped.
    QPointer<MutationTracker> self(this);
    std::optional<ErrorObject> error;
    try {
        error = co_await std::move(action);
    } catch (...) {
        error = ErrorObject::fromCurrentException();
    }
    if (!self)
        co_return false;
    if (!error)
        co_return self->settle(AsyncMutation::success(), generation);
    const PresentationPair presented = ErrorPresenter(self->translations()).errorToPair(*error);
    QString stackTrace;
    // Only an unexpected failure that recorded a stack trace supplies one; otherwise the text
    // stays empty.
    if (const Failure *f = error->failure(); f && f->asUnexpected() && f->asUnexpected()->stackTrace)
        stackTrace = *f->asUnexpected()->stackTrace;
    self->settle(AsyncMutation::fail(error->toString(), stackTrace, presented), generation);
    co_return false;
}

bool MutationTracker::settle(AsyncMutation state, quint64 generation) {
    if (generation != m_generation)
        return false;  // replaced by a newer action
    m_state = std::move(state);
    Q_EMIT stateChanged();
    scheduleCallback();
    return m_state.kind == AsyncMutation::Kind::Success;
}

void MutationTracker::scheduleCallback() {
    // One delivery per turn: it reads the outcome and the callbacks as they are when it runs.
    if (m_callbackPending)
        return;
    m_callbackPending = true;
    // Passing this as the context cancels the delivery if the tracker is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the callbacks run, so one that changes a callback or settles another
        // action can schedule a further delivery. If a new action is in progress by now, neither
        // branch runs.
        m_callbackPending = false;
        if (m_state.kind == AsyncMutation::Kind::Fail) {
            if (m_onFailure)
                m_onFailure(m_state.presented);
            Q_EMIT failed(errorType(), errorMessage());
        } else if (m_state.kind == AsyncMutation::Kind::Success) {
            if (m_onSuccess)
                m_onSuccess();
            Q_EMIT succeeded();
        }
    });
}

#include "moc_async_mutation.cpp"
