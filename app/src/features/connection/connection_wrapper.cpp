/*
 * Starts the connection notifier once the item is complete, then starts a detached reconnect on
 * each options change that carries a value. The item holds no state of its own and finds its
 * services through the root container.
 */
#include "features/connection/connection_wrapper.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "features/config_option/config_option_notifier.h"
#include "features/connection/connection_notifier.h"
#include "features/profile/active_profile.h"

#include <QPointer>

ConnectionWrapper::ConnectionWrapper(QQuickItem *parent) : QQuickItem(parent) {}

void ConnectionWrapper::componentComplete() {
    QQuickItem::componentComplete();
    AppContainer *c = AppContainer::root();
    // Without a root container the item stays an inert wrapper.
    if (!c)
        return;
    try {
        c->get<ConnectionNotifier>();  // follows the core from now on
        auto &options = c->get<ConfigOptionNotifier>();
        // With this as the context object, the connection ends when the item is destroyed.
        connect(&options, &ConfigOptionNotifier::changed, this, [this, &options] {
            if (options.value())
                runDetached(reconnectWithOptions(), QStringLiteral("reconnecting with changed options"));
        });
    } catch (const std::exception &e) {
        qWarning("the connection is not followed: %s", e.what());
    }
}

QCoro::Task<void> ConnectionWrapper::reconnectWithOptions() {
    QPointer<ConnectionWrapper> self(this);
    AppContainer *c = AppContainer::root();
    if (!c)
        co_return;
    auto &connection = c->get<ConnectionNotifier>();
    QPointer<ConnectionNotifier> alive(&connection);
    std::optional<ProfileEntity> profile;
    try {
        profile = co_await c->get<ActiveProfile>().first();
    } catch (...) {
        // A failed profile lookup does not stop the reconnect; it goes ahead with no profile.
        profile.reset();
    }
    // The item or the notifier may have been destroyed during the wait, and the connection
    // reference is only usable while its notifier lives.
    if (!self || !alive)
        co_return;
    co_await connection.reconnect(profile, ConnectionNotifier::ReconnectReason::optionsChanged);
}

#include "moc_connection_wrapper.cpp"
