#pragma once

#include "core/logger/logger.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

class ActiveProfile;
class AppContainer;
class ConfigOptionNotifier;
class ConnectionNotifier;

// Keeps a live connection on the options the user set: once the option check finds the
// assembled options differ from the ones the core runs with, the connection restarts with
// the active profile. One restart at a time: a change that comes while one runs starts no
// second one (the check judges the options again once the restarted core runs). Started once
// by start-up; works without any view.
class OptionsReconnector : public QObject {
    Q_OBJECT
    VARCEL_APP_LOGGER(OptionsReconnector)
public:
    OptionsReconnector(ConnectionNotifier &connection, ConfigOptionNotifier &options, ActiveProfile &activeProfile,
                       QObject *parent = nullptr);
    static std::unique_ptr<OptionsReconnector> create(AppContainer &container);

    // Follows the option check from now on; a second call does nothing.
    void start();
    bool isStarted() const { return m_started; }
    bool isReconnecting() const { return m_reconnecting; }

private:
    void onOptions();
    QCoro::Task<void> reconnect();

    ConnectionNotifier &m_connection;
    ConfigOptionNotifier &m_options;
    ActiveProfile &m_activeProfile;
    bool m_started = false;
    bool m_reconnecting = false;
};
