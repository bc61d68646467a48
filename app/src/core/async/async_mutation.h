#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>

// The state of one user-triggered action.
struct AsyncMutation {
    enum class Kind { Idle, InProgress, Fail, Success };
    Kind kind = Kind::Idle;
    QString error;       // set for Fail
    QString stackTrace;  // set for Fail

    static AsyncMutation idle() { return {}; }
    static AsyncMutation inProgress() { return {Kind::InProgress, {}, {}}; }
    static AsyncMutation fail(QString error, QString stackTrace) { return {Kind::Fail, std::move(error), std::move(stackTrace)}; }
    static AsyncMutation success() { return {Kind::Success, {}, {}}; }

    QString toString() const;
    bool operator==(const AsyncMutation &) const = default;
};

// Tracks one action for a view: its state, and a callback run once per outcome after the
// current frame (never while the view is being built). A new action replaces the old one;
// the outcome of a replaced action is ignored.
class MutationTracker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("handed out by a state holder")
    Q_PROPERTY(QString state READ stateName NOTIFY stateChanged)
    Q_PROPERTY(bool inProgress READ inProgress NOTIFY stateChanged)
    Q_PROPERTY(QString error READ error NOTIFY stateChanged)
public:
    using FailureCallback = std::function<void(const QString &error)>;
    using SuccessCallback = std::function<void()>;

    explicit MutationTracker(FailureCallback onFailure = {}, SuccessCallback onSuccess = {}, QObject *parent = nullptr);

    // Starts tracking; an action that throws counts as failed with the exception's text.
    void setFuture(QCoro::Task<void> action);
    FailureCallback setOnFailure(FailureCallback callback);
    void setOnSuccess(SuccessCallback callback) { m_onSuccess = std::move(callback); }

    const AsyncMutation &state() const { return m_state; }
    QString stateName() const;
    bool inProgress() const { return m_state.kind == AsyncMutation::Kind::InProgress; }
    QString error() const { return m_state.error; }

Q_SIGNALS:
    void stateChanged();
    void failed(const QString &error);
    void succeeded();

private:
    QCoro::Task<void> run(QCoro::Task<void> action, quint64 generation);
    void settle(AsyncMutation state, quint64 generation);
    void scheduleCallback();

    AsyncMutation m_state;
    FailureCallback m_onFailure;
    SuccessCallback m_onSuccess;
    quint64 m_generation = 0;
};
