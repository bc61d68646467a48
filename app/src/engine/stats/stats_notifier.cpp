/*
 * Drives the live statistics from the connection's running state. Each change of ServiceRunning
 * cancels the current subscription and picks one of three courses: loading while the state is
 * unknown, zeros while stopped, or a fresh statistics stream while running.
 */
#include "engine/stats/stats_notifier.h"

#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"
#include "engine/connection/service_running.h"
#include "engine/connection/service_running.h"

using namespace std::chrono_literals;

StatsNotifier::StatsNotifier(StatsRepository &repository, ServiceRunning &running, const Translations &t, QObject *parent)
    : QObject(parent), m_repository(repository), m_running(running), m_value(t, [this] { Q_EMIT changed(); }) {
    connect(&m_running, &ServiceRunning::changed, this, &StatsNotifier::rebuild);
    rebuild();
}

void StatsNotifier::rebuild() {
    m_subscription.cancel();  // ends the previous client once nothing else listens
    if (!m_running.value()) {
        m_value.setLoading();  // waits for the connection's first status
        return;
    }
    if (!*m_running.value()) {
        m_value.setData(StatsEntity::empty());
        return;
    }
    // Set before listening, so that the loading state cannot overwrite a value the stream has
    // already delivered.
    m_value.setLoading();
    // A failure inside a result becomes zeros, while an error of the stream itself becomes the
    // error state.
    m_subscription = m_repository.watchStats().listen(
        [this](const Result<StatsEntity, StatsFailure> &stats) { m_value.setData(stats ? *stats : StatsEntity::empty()); },
        [this](const QString &error) { m_value.setError(ErrorObject(error)); });
}

void registerStatsHolder(AppContainer &container) {
    container.registerHolder<StatsNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            // The services are looked up when a notifier is built, not at registration.
            return new StatsNotifier(c.get<StatsRepository>(), c.get<ServiceRunning>(),
                                     c.get<TranslationsProvider>().translations());
        },
        10s);
}

#include "moc_stats_notifier.cpp"
