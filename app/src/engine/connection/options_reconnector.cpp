/*
 * Restarts the connection when the option notifier reports a value that calls for it. start()
 * subscribes once, each change passes the checks in onOptions, and reconnect() runs as a detached
 * coroutine that fetches the active profile and hands it to the connection. m_reconnecting spans
 * that whole run and turns further changes away.
 */
#include "engine/connection/options_reconnector.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "engine/config_option/config_option_notifier.h"
#include "engine/connection/connection_notifier.h"
#include "engine/profile/active_profile.h"

#include <QPointer>

OptionsReconnector::OptionsReconnector(ConnectionNotifier &connection, ConfigOptionNotifier &options,
                                       ActiveProfile &activeProfile, QObject *parent)
    : QObject(parent), m_connection(connection), m_options(options), m_activeProfile(activeProfile) {}

std::unique_ptr<OptionsReconnector> OptionsReconnector::create(AppContainer &c) {
    return std::make_unique<OptionsReconnector>(c.get<ConnectionNotifier>(), c.get<ConfigOptionNotifier>(),
                                                c.get<ActiveProfile>());
}

void OptionsReconnector::start() {
    // exchange sets the flag and returns its old value in one go; a second connect would deliver
    // every change twice.
    if (std::exchange(m_started, true))
        return;
    connect(&m_options, &ConfigOptionNotifier::changed, this, &OptionsReconnector::onOptions);
}

void OptionsReconnector::onOptions() {
    if (!m_options.value())
        return;
    if (m_reconnecting) {
        log().debug(QStringLiteral("options changed while reconnecting"));
        return;
    }
    // Set before the call, because a QCoro task starts running at once: if reconnect() finished
    // without suspending, setting the flag afterwards would leave it true for good.
    m_reconnecting = true;
    runDetached(reconnect(), QStringLiteral("reconnecting with changed options"));
}

QCoro::Task<void> OptionsReconnector::reconnect() {
    // Whatever way this ends, the next change may restart again.
    struct Done {
        QPointer<OptionsReconnector> self;
        ~Done() {
            if (self)
                self->m_reconnecting = false;
        }
    } done{this};
    // Taken before the first suspension, as either object may be destroyed while the profile is
    // awaited; a null pointer then skips the restart.
    QPointer<OptionsReconnector> self(this);
    QPointer<ConnectionNotifier> connection(&m_connection);
    std::optional<ProfileEntity> profile;
    try {
        profile = co_await m_activeProfile.first();
    } catch (...) {
        // Without a profile the restart stops the connection, as for no active profile.
        profile.reset();
    }
    if (self && connection) {
        QCoro::Task<void> restarting = connection->reconnect(profile, ConnectionNotifier::ReconnectReason::optionsChanged);
        co_await std::move(restarting);
    }
}

#include "moc_options_reconnector.cpp"
