/*
 * Turns the core's status stream and the user's taps into one observable connection state, and
 * asks the repository to connect, disconnect or reconnect. Requests and results travel separately:
 * a request learns only whether it was accepted, while the status that follows arrives through the
 * stream and updates the shared value. User actions go through one mutation tracker, and an
 * accepted toggle stays in it until a further status or stream error has come. Profile changes and
 * the abort on quit bypass the tracker and rely on the repository's queue. Coroutines that use
 * members after a wait check a QPointer first.
 */
#include "engine/connection/connection_notifier.h"

#include "core/async/async_mutation.h"
#include "core/async/detached.h"
#include "core/async/task_outcome.h"
#include "core/async/wait_for.h"
#include "core/container/app_container.h"
#include "core/failure/error_presenter.h"
#include "core/haptic/haptic_service.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences.h"
#include "engine/config_option/config_option_notifier.h"
#include "engine/connection/connection_repository.h"
#include "engine/profile/active_profile.h"
#include "core/platform/crash_reporter.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

struct ConnectionNotifier::State {
    // Starting from disconnected rather than loading gives the getters a status, and lets a toggle
    // act, before the stream delivers anything.
    State(const Translations &t, std::function<void()> changed)
        : value(t, std::move(changed), ConnectionStatus::disconnected()), action(&t) {}
    AsyncValue<ConnectionStatus> value;
    StreamSubscription subscription;
    // The profile last seen, by which onActiveProfile tells a switch to another profile from an
    // edit of the same one.
    std::optional<ProfileEntity> lastProfile;
    // The user's connection action: its operation runs, or a toggle asked the core and waits
    // for the status that follows. A second one then would start the core twice.
    MutationTracker action;
    // Statuses and stream errors that came.
    quint64 statusEvents = 0;
    // The count of statuses when the running toggle asked the core; unset before it asks.
    std::optional<quint64> askedAt;
};

ConnectionNotifier::ConnectionNotifier(ConnectionRepository &repository, ActiveProfile &activeProfile,
                                       Preferences &preferences, HapticService &haptics, CrashReporter &crashReporter,
                                       const Translations &t, QObject *parent)
    : QObject(parent), m_repository(repository), m_activeProfile(activeProfile), m_preferences(preferences),
      m_haptics(haptics), m_crashReporter(crashReporter), m_translations(t),
      m_state(std::make_unique<State>(t, [this] { Q_EMIT changed(); })) {
    // Without this seed the first switch, say from A to B, would look like the first profile to
    // arrive and would not move a live connection.
    if (m_activeProfile.state().hasData())
        m_state->lastProfile = m_activeProfile.value();
    // The stream can call onStatus from inside listen below, so m_state has to be complete by
    // then.
    connect(&m_activeProfile, &ActiveProfile::changed, this, &ConnectionNotifier::onActiveProfile);
    // The status stream replays the latest status at once.
    m_state->subscription = m_repository.watchConnectionStatus().listen(
        [this](const ConnectionStatus &status) { onStatus(status); },
        [this](const QString &error) { onStatusError(error); });
}

// Defaulted here, where State is complete: unique_ptr cannot delete a type that the header only
// declares.
ConnectionNotifier::~ConnectionNotifier() = default;

std::unique_ptr<ConnectionNotifier> ConnectionNotifier::create(AppContainer &c) {
    return std::make_unique<ConnectionNotifier>(c.get<ConnectionRepository>(), c.get<ActiveProfile>(),
                                                c.get<Preferences>(), c.get<HapticService>(), c.get<CrashReporter>(),
                                                c.get<TranslationsProvider>().translations());
}

// QML gets the container's instance instead of building its own, so views and C++ code share one
// state and one action tracker.
ConnectionNotifier *ConnectionNotifier::create(QQmlEngine *, QJSEngine *) {
    return AppContainer::qmlSingleton<ConnectionNotifier>();
}

AsyncState ConnectionNotifier::state() const { return m_state->value.state(); }

std::optional<ConnectionStatus> ConnectionNotifier::status() const {
    // Whenever the state holds no data the status is empty, so isConnected and isSwitching answer
    // false and label falls back to disconnected.
    if (!m_state->value.state().hasData())
        return std::nullopt;
    return m_state->value.value();
}

QString ConnectionNotifier::label() const {
    return status().value_or(ConnectionStatus::disconnected()).present(m_translations);
}

bool ConnectionNotifier::isConnected() const {
    const auto current = status();
    return current && current->isConnected();
}

bool ConnectionNotifier::isSwitching() const {
    const auto current = status();
    return current && current->isSwitching();
}

QString ConnectionNotifier::errorType() const {
    // The error state wins; a failure carried by the status itself is looked at only when there is
    // none.
    if (state().hasError())
        return state().errorType();
    const auto current = status();
    if (current && current->connectionFailure())
        return ErrorPresenter(m_translations).errorToPair(*current->connectionFailure()).type;
    return {};
}

QString ConnectionNotifier::errorMessage() const {
    if (state().hasError())
        return state().errorMessage();
    const auto current = status();
    if (current && current->connectionFailure())
        return ErrorPresenter(m_translations).errorToPair(*current->connectionFailure()).message.value_or(QString());
    return {};
}

void ConnectionNotifier::onStatus(const ConnectionStatus &status) {
    // Both old values are read before setData replaces them, since the haptic and runningChanged
    // below depend on the step from old to new.
    const auto previous = this->status();
    const bool wasConnected = isConnected();
    // A stop that carries a failure clears the flag; a plain disconnected status leaves it as it
    // was.
    if (status.kind() == ConnectionStatus::Kind::disconnected && status.connectionFailure())
        writeStartedByUser(false);
    log().info(QStringLiteral("connection status: ") + status.format());
    // Raised before setData, which announces the change: the waiting toggle compares this count
    // when it hears that, and with the old count it would sleep on until another change.
    ++m_state->statusEvents;
    m_state->value.setData(status);
    // Connecting to connected gives the feedback; a repeated connected status does not, nor does
    // one that follows a state without data.
    if (previous && !previous->isConnected() && status.isConnected()) {
        QCoro::Task<void> feedback = m_haptics.heavyImpact();
        runDetached(std::move(feedback), QStringLiteral("connected feedback"));
    }
    // Connecting to connected and connected to disconnecting each emit once; disconnected to
    // connecting emits nothing.
    if (wasConnected != isConnected())
        Q_EMIT runningChanged();
    if (status.connectionFailure())
        Q_EMIT failed(errorType(), errorMessage());
}

void ConnectionNotifier::onStatusError(const QString &error) {
    const bool wasConnected = isConnected();
    // A stream error counts as an event too, so a toggle waiting for its answer ends here instead
    // of waiting for a status.
    ++m_state->statusEvents;
    m_state->value.setError(ErrorObject(error));
    if (wasConnected)
        Q_EMIT runningChanged();
    Q_EMIT failed(errorType(), errorMessage());
}

// Shows a failed operation as the error state. It leaves statusEvents alone, because no status
// came; connectActive and disconnectNow answer false after it, so no toggle waits for one.
void ConnectionNotifier::setFailure(const ConnectionFailure &failure) {
    const bool wasConnected = isConnected();
    m_state->value.setError(ErrorObject(failure));
    if (wasConnected)
        Q_EMIT runningChanged();
    Q_EMIT failed(errorType(), errorMessage());
}

void ConnectionNotifier::writeStartedByUser(bool value) {
    if (!m_preferences.startedByUser().update(value))
        log().warning(QStringLiteral("cannot store started_by_user"));
}

void ConnectionNotifier::onActiveProfile() {
    std::optional<ProfileEntity> next;
    if (m_activeProfile.state().hasData())
        next = m_activeProfile.value();
    if (next == m_state->lastProfile)
        return;
    // The new value is stored even when no reconnect follows. B after A reconnects with B; an
    // edited A keeps its id and is only stored; a first profile after none is only stored as well;
    // none after A goes on as an empty profile, which disconnects.
    const std::optional<ProfileEntity> previous = std::exchange(m_state->lastProfile, next);
    if (!previous || (next && next->id() == previous->id()))
        return;
    runDetached(reconnect(next), QStringLiteral("reconnecting with the active profile"));
}

void ConnectionNotifier::toggle() { runDetached(toggleConnection(), QStringLiteral("toggling the connection")); }

QCoro::Task<void> ConnectionNotifier::toggleConnection() {
    if (state().isLoading())
        co_return;
    QPointer<ConnectionNotifier> self(this);
    // The status the running toggle waited for has come and is shown: the toggle only has to
    // wake up and finish, so this tap waits for that rather than being lost.
    const auto answered = [this] {
        const auto current = status();
        // With askedAt at 4 and the count at 5 the answer has come: if it is connected or
        // disconnected this tap may wait, if it is still connecting the tap is dropped below.
        // During a reconnect askedAt is unset, so a tap then is dropped too.
        return m_state->action.inProgress() && m_state->askedAt && m_state->statusEvents != *m_state->askedAt &&
               !(current && current->isSwitching());
    };
    if (answered()) {
        MutationTracker *action = &m_state->action;
        co_await waitFor(action, &MutationTracker::stateChanged, [action] { return !action->inProgress(); });
        if (!self || state().isLoading())
            co_return;
    }
    // Read again because the wait may have changed it. When two taps waited together, the first to
    // resume can start the next action, and the second then finds it running and is turned away.
    const auto current = status();
    if (m_state->action.inProgress() || (current && current->isSwitching())) {
        log().warning(QStringLiteral("switching status, debounce"));
        co_return;
    }
    QCoro::Task<bool> toggling = m_state->action.run([this] { return toggleNow(); });
    co_await std::move(toggling);
}

QCoro::Task<Result<void, ConnectionFailure>> ConnectionNotifier::toggleNow() {
    QPointer<ConnectionNotifier> self(this);
    const AsyncState state = this->state();
    const auto current = status();
    // Taken before the first wait, so that a status arriving while the core is still being asked
    // counts as the answer.
    const quint64 seen = m_state->statusEvents;
    bool asked = false;
    // An error state says nothing about a running connection, so a tap there is taken as a request
    // to connect.
    if (state.hasError()) {
        co_await m_haptics.lightImpact();
        if (self)
            asked = co_await connectActive();
    } else if (current->isConnected()) {
        co_await m_haptics.mediumImpact();
        if (self) {
            writeStartedByUser(false);
            asked = co_await disconnectNow();
        }
    } else {
        co_await m_haptics.lightImpact();
        if (self) {
            // Written ahead of the request; connectActive sets it back to false when connecting
            // fails.
            writeStartedByUser(true);
            asked = co_await connectActive();
        }
    }
    // Waits on for the status the core was asked for, unless it came already.
    if (self && asked) {
        // This is the earlier count, not the present one: if it was 4 and a connecting status has
        // already made it 5, the condition below holds from the start.
        m_state->askedAt = seen;
        // Also true once the notifier is gone, so the condition never reads a destroyed state.
        const std::function<bool()> came = [self, seen] { return !self || self->m_state->statusEvents != seen; };
        co_await waitFor(self.data(), &ConnectionNotifier::changed, came);
        if (self)
            m_state->askedAt.reset();
    }
    // Failures are shown through the connection's own state and `failed`.
    co_return Result<void, ConnectionFailure>();
}

QCoro::Task<bool> ConnectionNotifier::connectActive() {
    QPointer<ConnectionNotifier> self(this);
    std::optional<ProfileEntity> profile;
    try {
        profile = co_await m_activeProfile.first();
    } catch (...) {
        // A profile that cannot be read is treated like no profile: the core is not asked and no
        // failure is shown.
        profile.reset();
    }
    if (!self)
        co_return false;
    if (!profile) {
        log().info(QStringLiteral("no active profile, not connecting"));
        // False keeps the toggle from waiting for a status that nobody asked for.
        co_return false;
    }
    const auto result = co_await m_repository.connect(profile->id(), m_preferences.disableMemoryLimit().value());
    if (!self)
        co_return false;
    if (result)
        co_return true;
    const ConnectionFailure &failure = result.error();
    const QString text = failure.toString();
    log().warning(QStringLiteral("error connecting"), ErrorObject(failure));
    log().warning(text);
    // Only a failure whose text contains "panic" goes to the crash reporter; the others stay in
    // the log.
    if (text.contains(QStringLiteral("panic")))
        m_crashReporter.captureException(ErrorObject(text));
    writeStartedByUser(false);
    setFailure(failure);
    co_return false;
}

// Does not touch the started-by-user flag: toggleNow writes it beforehand, while the abort on quit
// and a reconnect without a profile leave it as it is.
QCoro::Task<bool> ConnectionNotifier::disconnectNow() {
    QPointer<ConnectionNotifier> self(this);
    const auto result = co_await m_repository.disconnect();
    if (!self)
        co_return false;
    if (result)
        co_return true;
    log().warning(QStringLiteral("error disconnecting"), ErrorObject(result.error()));
    setFailure(result.error());
    co_return false;
}

QCoro::Task<void> ConnectionNotifier::reconnect(std::optional<ProfileEntity> profile, ReconnectReason reason) {
    QPointer<ConnectionNotifier> self(this);
    if (!isConnected())
        co_return;
    if (!profile) {
        log().info(QStringLiteral("no active profile, disconnecting"));
        co_await disconnectNow();
        co_return;
    }
    log().info(reason == ReconnectReason::optionsChanged ? QStringLiteral("options changed, reconnecting")
                                                         : QStringLiteral("active profile changed, reconnecting"));
    writeStartedByUser(true);
    const auto result = co_await m_repository.reconnect(profile->id(), m_preferences.disableMemoryLimit().value());
    // Success needs nothing more here, as the new statuses arrive through the stream.
    if (!self || result)
        co_return;
    log().warning(QStringLiteral("error reconnecting"), ErrorObject(result.error()));
    setFailure(result.error());
}

QCoro::Task<void> ConnectionNotifier::reconnectActive(ReconnectReason reason) {
    if (m_state->action.inProgress()) {
        log().warning(QStringLiteral("switching status, debounce"));
        co_return;
    }
    // The toggle uses the same tracker, so neither action can start while the other runs.
    QCoro::Task<bool> reconnecting = m_state->action.run([this, reason] { return reconnectNow(reason); });
    co_await std::move(reconnecting);
}

QCoro::Task<Result<void, ConnectionFailure>> ConnectionNotifier::reconnectNow(ReconnectReason reason) {
    QPointer<ConnectionNotifier> self(this);
    std::optional<ProfileEntity> profile;
    try {
        profile = co_await m_activeProfile.first();
    } catch (...) {
        // Without a profile the reconnect stops the connection, as for no active profile.
        log().warning(QStringLiteral("cannot read the active profile to reconnect"),
                      ErrorObject::fromCurrentException().toString());
        profile.reset();
    }
    if (self) {
        QCoro::Task<void> reconnecting = reconnect(profile, reason);
        co_await std::move(reconnecting);
    }
    co_return Result<void, ConnectionFailure>();
}

// Goes round the tracker so that a running toggle cannot turn it away; the repository queues the
// stop behind an unfinished connect. A connection already disconnecting is left to finish.
QCoro::Task<void> ConnectionNotifier::abortConnection() {
    const auto current = status();
    if (!current || !(current->isConnected() || current->kind() == ConnectionStatus::Kind::connecting))
        co_return;
    log().debug(QStringLiteral("aborting connection"));
    co_await disconnectNow();
}

void ConnectionNotifier::abortBeforeQuit(std::chrono::milliseconds limit) {
    // Shared with the detached task, which may still deliver its result after this function has
    // given up and returned.
    auto outcome = std::make_shared<TaskOutcome<void>>();
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&outcome->signal, &TaskDoneSignal::done, &loop, &QEventLoop::quit);
    auto run = [this] { return abortConnection(); };
    runDetached(collectOutcome<void>(run, outcome), QStringLiteral("aborting the connection"));
    // The task may be done already, for instance when nothing was connected. Its signal has then
    // passed, and entering the loop would only run out the limit.
    if (!outcome->done) {
        timer.start(limit);
        loop.exec();
    }
    if (!outcome->done)
        log().warning(QStringLiteral("aborting the connection took longer than %1 ms, quitting").arg(limit.count()));
    else if (outcome->error) {
        // Rethrown only so that fromCurrentException can read it; the error is logged and does not
        // hold up quitting.
        try {
            std::rethrow_exception(outcome->error);
        } catch (...) {
            log().warning(QStringLiteral("error aborting connection on quit"), ErrorObject::fromCurrentException());
        }
    }
}

#include "moc_connection_notifier.cpp"
