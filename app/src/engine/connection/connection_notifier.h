#pragma once

#include "core/async/async_state.h"
#include "core/logger/logger.h"
#include "engine/connection/connection_status.h"
#include "engine/profile/profile_entity.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class ActiveProfile;
class AppContainer;
class ConnectionRepository;
class CrashReporter;
class HapticService;
class Preferences;
class ConfigOptionNotifier;

// The connection as the app follows it: the core's status, and the one object through which
// views connect, disconnect and reconnect. The user's connect, disconnect and reconnect are
// one tracked action at a time: one started while another runs (or while a connect or
// disconnect waits for the status it asked the core for) does nothing; one made once that
// status is shown waits for the running one to finish and then acts. A change of the
// active profile while connected moves the connection to it. Views reach it as the QML
// singleton ConnectionNotifier.
class ConnectionNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VARCEL_APP_LOGGER(ConnectionNotifier)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(QString label READ label NOTIFY changed)
    Q_PROPERTY(bool connected READ isConnected NOTIFY changed)
    Q_PROPERTY(bool switching READ isSwitching NOTIFY changed)
    // The failure to show: the error state's, or the one a stop came with (empty type: none).
    Q_PROPERTY(QString errorType READ errorType NOTIFY changed)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY changed)
public:
    ConnectionNotifier(ConnectionRepository &repository, ActiveProfile &activeProfile, Preferences &preferences,
                       HapticService &haptics, CrashReporter &crashReporter, const Translations &t,
                       QObject *parent = nullptr);
    ~ConnectionNotifier() override;
    static std::unique_ptr<ConnectionNotifier> create(AppContainer &container);
    static ConnectionNotifier *create(QQmlEngine *, QJSEngine *);

    AsyncState state() const;
    // The status while the state is data.
    std::optional<ConnectionStatus> status() const;
    QString label() const;
    bool isConnected() const;
    bool isSwitching() const;
    QString errorType() const;
    QString errorMessage() const;

    // The user's connect or disconnect, decided on the current state.
    QCoro::Task<void> toggleConnection();
    // Why a live connection restarts, for its log line.
    enum class ReconnectReason { activeProfileChanged, optionsChanged };
    // Only while connected: restarts with that profile, or disconnects when there is none.
    QCoro::Task<void> reconnect(std::optional<ProfileEntity> profile,
                                ReconnectReason reason = ReconnectReason::activeProfileChanged);
    // The user's reconnect: restarts with the active profile as it is once settled (none:
    // disconnects).
    QCoro::Task<void> reconnectActive(ReconnectReason reason);
    // Stops a live or starting connection.
    QCoro::Task<void> abortConnection();

    Q_INVOKABLE void toggle();

    // For quitting: aborts the connection and waits for it at most `limit`, running the
    // event loop meanwhile; a failure or a longer wait is logged.
    void abortBeforeQuit(std::chrono::milliseconds limit = std::chrono::seconds(2));

Q_SIGNALS:
    void changed();
    // The status became Connected or stopped being it.
    void runningChanged();
    // A failure to show the user: a failed operation, a stop the core reported with a reason, or
    // a status the connection could not follow (its error state).
    void failed(const QString &errorType, const QString &errorMessage);

private:
    struct State;
    QCoro::Task<Result<void, ConnectionFailure>> toggleNow();
    QCoro::Task<Result<void, ConnectionFailure>> reconnectNow(ReconnectReason reason);
    // Both answer whether the core was asked and will report a status.
    QCoro::Task<bool> connectActive();
    QCoro::Task<bool> disconnectNow();
    void onStatus(const ConnectionStatus &status);
    void onStatusError(const QString &error);
    void onActiveProfile();
    void setFailure(const ConnectionFailure &failure);
    void writeStartedByUser(bool value);

    ConnectionRepository &m_repository;
    ActiveProfile &m_activeProfile;
    Preferences &m_preferences;
    HapticService &m_haptics;
    CrashReporter &m_crashReporter;
    const Translations &m_translations;
    std::unique_ptr<State> m_state;
};
