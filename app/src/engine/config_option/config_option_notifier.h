#pragma once

#include "core/logger/logger.h"
#include "core/singbox/model/singbox_config_option.h"

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>

class AppContainer;
class ConnectionRepository;
class ServiceRunning;
class SingboxOptions;

// While the core runs: true once the assembled options differ from the ones the connection
// last handed to the core, so that the connection wrapper reconnects. A burst of changes is
// judged once, with its last value, when 100 ms have passed since its first change.
class ConfigOptionNotifier : public QObject {
    Q_OBJECT
    VARCEL_APP_LOGGER(ConfigOptionNotifier)
    Q_PROPERTY(bool value READ value NOTIFY changed)
public:
    static constexpr std::chrono::milliseconds kWindow{100};

    ConfigOptionNotifier(ServiceRunning &running, ConnectionRepository &connection, SingboxOptions &options,
                         QObject *parent = nullptr);
    static std::unique_ptr<ConfigOptionNotifier> create(AppContainer &container);

    bool value() const { return m_value; }

Q_SIGNALS:
    void changed();

private:
    // Runs again whenever the running flag changes, with a fresh copy of the applied set.
    void build();
    void onOptions();
    void evaluate();
    void setValue(bool value);

    ServiceRunning &m_running;
    ConnectionRepository &m_connection;
    SingboxOptions &m_options;
    bool m_runningNow = false;
    std::optional<SingboxConfigOption> m_applied;
    std::optional<SingboxConfigOption> m_previous;
    QTimer m_window;
    bool m_value = false;
};
