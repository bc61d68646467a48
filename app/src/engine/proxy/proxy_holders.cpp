/*
 * Keeps one value, the proxy member in use, in step with the core's running state, and registers
 * the factories of the two proxy holders. ActiveProxyNotifier rebuilds on each change of
 * ServiceRunning: it drops the old subscription, then ends in loading, an error, or a new
 * subscription to the repository's active groups. Whatever the stream delivers goes through
 * m_value, whose callback emits changed().
 */
#include "engine/proxy/proxy_holders.h"
#include "engine/proxy/active_proxy_notifier.h"
#include "engine/proxy/proxies_overview_notifier.h"

#include "core/async/detached.h"
#include "core/container/app_container.h"
#include "core/failure/error_presenter.h"
#include "core/haptic/haptic_service.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences_store.h"
#include "engine/connection/service_running.h"
#include "engine/connection/service_running.h"
#include "engine/proxy/proxy_repository.h"

using namespace std::chrono_literals;

ActiveProxyNotifier::ActiveProxyNotifier(ProxyRepository &repository, ServiceRunning &running, const Translations &t,
                                         QObject *parent)
    : QObject(parent), m_repository(repository), m_running(running), m_value(t, [this] { Q_EMIT changed(); }) {
    // Connected before the first rebuild, which reads the current state itself rather than waiting
    // for a change.
    connect(&m_running, &ServiceRunning::changed, this, &ActiveProxyNotifier::rebuild);
    rebuild();
}

void ActiveProxyNotifier::rebuild() {
    // The old stream is cancelled before any new state is set, so a late group message cannot
    // replace the loading or not-running state chosen below.
    m_subscription.cancel();
    m_value.setLoading();
    if (!m_running.value())
        return;
    if (!*m_running.value()) {
        m_value.setError(ErrorObject(ProxyFailure::serviceNotRunning()));
        return;
    }
    m_subscription = m_repository.watchActiveProxies().listen(
        [this](const Result<QList<ProxyGroupEntity>, ProxyFailure> &result) {
            if (!result) {
                m_value.setError(ErrorObject(result.error()));
                return;
            }
            // A message without groups, or whose first group has no members, becomes an error,
            // which also keeps both first() calls below off empty lists. The subscription stays,
            // so a later message can still bring data.
            if (result->isEmpty() || result->first().items.isEmpty()) {
                m_value.setError(ErrorObject(ProxyFailure::unexpected(QStringLiteral("no active proxy"))));
                return;
            }
            m_value.setData(result->first().items.first());
        },
        [this](const QString &error) { m_value.setError(ErrorObject(error)); });
}

void registerProxyHolders(AppContainer &container) {
    container.registerHolder<ProxiesOverviewNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new ProxiesOverviewNotifier(c.get<ProxyRepository>(), c.get<ServiceRunning>(), c.get<ProxiesSortNotifier>(),
                                               c.get<HapticService>(), c.get<TranslationsProvider>().translations());
        },
        15s);
    container.registerHolder<ActiveProxyNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new ActiveProxyNotifier(c.get<ProxyRepository>(), c.get<ServiceRunning>(),
                                           c.get<TranslationsProvider>().translations());
        },
        20s);
}
