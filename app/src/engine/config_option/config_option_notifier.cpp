/*
 * Compares two option sets while the core runs: the snapshot taken when the running flag last
 * changed, and the set assembled now. A change of options only opens a time window, and the
 * comparison waits for its end. An mtu moved from 9000 to 1400 and back within the window
 * therefore raises no signal.
 */
#include "engine/config_option/config_option_notifier.h"

#include "core/container/app_container.h"
#include "engine/config_option/singbox_options.h"
#include "engine/connection/service_running.h"
#include "engine/connection/service_running.h"
#include "engine/connection/connection_repository.h"

ConfigOptionNotifier::ConfigOptionNotifier(ServiceRunning &running, ConnectionRepository &connection,
                                           SingboxOptions &options, QObject *parent)
    : QObject(parent), m_running(running), m_connection(connection), m_options(options) {
    m_window.setSingleShot(true);
    connect(&m_window, &QTimer::timeout, this, &ConfigOptionNotifier::evaluate);
    connect(&m_running, &ServiceRunning::changed, this, &ConfigOptionNotifier::build);
    connect(&m_options, &SingboxOptions::changed, this, &ConfigOptionNotifier::onOptions);
    build();
}

std::unique_ptr<ConfigOptionNotifier> ConfigOptionNotifier::create(AppContainer &c) {
    return std::make_unique<ConfigOptionNotifier>(c.get<ServiceRunning>(), c.get<ConnectionRepository>(),
                                                  c.get<SingboxOptions>());
}

void ConfigOptionNotifier::build() {
    m_runningNow = m_running.running();
    m_applied = m_connection.configOptionsSnapshot();
    m_previous.reset();
    onOptions();  // the current set counts as a change
    setValue(false);
}

void ConfigOptionNotifier::onOptions() {
    if (!m_runningNow || !m_applied || !m_options.state().hasData())
        return;
    const SingboxConfigOption &next = m_options.value();
    if (m_previous && *m_previous == next)
        return;
    m_previous = next;
    // An active window is not restarted: changes at 0, 40 and 90 ms are judged together at 100 ms,
    // and steady changes cannot postpone the verdict.
    if (!m_window.isActive())
        m_window.start(kWindow);
}

void ConfigOptionNotifier::evaluate() {
    // Checked again because build() does not stop a window in progress: the core may have stopped
    // since it opened.
    if (!m_runningNow || !m_applied || !m_options.state().hasData())
        return;
    setValue(m_options.value() != *m_applied);
}

void ConfigOptionNotifier::setValue(bool value) {
    if (value == m_value)
        return;
    m_value = value;
    Q_EMIT changed();
}

#include "moc_config_option_notifier.cpp"
