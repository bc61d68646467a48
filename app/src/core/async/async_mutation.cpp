#include "core/async/async_mutation.h"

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

MutationTracker::MutationTracker(FailureCallback onFailure, SuccessCallback onSuccess, QObject *parent)
    : QObject(parent), m_onFailure(std::move(onFailure)), m_onSuccess(std::move(onSuccess)) {}

QString MutationTracker::stateName() const {
    switch (m_state.kind) {
    case AsyncMutation::Kind::Idle: return QStringLiteral("idle");
    case AsyncMutation::Kind::InProgress: return QStringLiteral("inProgress");
    case AsyncMutation::Kind::Fail: return QStringLiteral("fail");
    case AsyncMutation::Kind::Success: return QStringLiteral("success");
    }
    return {};
}

void MutationTracker::setFuture(QCoro::Task<void> action) {
    const quint64 generation = ++m_generation;
    m_state = AsyncMutation::inProgress();
    Q_EMIT stateChanged();
    run(std::move(action), generation);
}

MutationTracker::FailureCallback MutationTracker::setOnFailure(FailureCallback callback) {
    m_onFailure = std::move(callback);
    // A new callback sees the current failure once.
    if (m_state.kind == AsyncMutation::Kind::Fail)
        scheduleCallback();
    return m_onFailure;
}

QCoro::Task<void> MutationTracker::run(QCoro::Task<void> action, quint64 generation) {
    QPointer<MutationTracker> self(this);
    AsyncMutation outcome = AsyncMutation::success();
    try {
        co_await std::move(action);
    } catch (const std::exception &e) {
        outcome = AsyncMutation::fail(QString::fromUtf8(e.what()), QString());
    } catch (...) {
        outcome = AsyncMutation::fail(QStringLiteral("unknown error"), QString());
    }
    if (self)
        self->settle(std::move(outcome), generation);
}

void MutationTracker::settle(AsyncMutation state, quint64 generation) {
    if (generation != m_generation)
        return;  // replaced by a newer action
    m_state = std::move(state);
    Q_EMIT stateChanged();
    scheduleCallback();
}

void MutationTracker::scheduleCallback() {
    const quint64 generation = m_generation;
    QTimer::singleShot(0, this, [this, generation] {
        if (generation != m_generation)
            return;
        if (m_state.kind == AsyncMutation::Kind::Fail) {
            if (m_onFailure)
                m_onFailure(m_state.error);
            Q_EMIT failed(m_state.error);
        } else if (m_state.kind == AsyncMutation::Kind::Success) {
            if (m_onSuccess)
                m_onSuccess();
            Q_EMIT succeeded();
        }
    });
}
