/*
 * Turns the core's stream of outbound groups into a sorted, throttled state for views, and carries
 * out their selections and latency tests. Results pass from the subscription through receive()
 * into m_pending, and publishPending() sorts and publishes the latest when the timer ends.
 * rebuild() starts this path afresh whenever the running state or the sort order changes. A
 * successful selection skips the timer and writes straight to m_value.
 */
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

ProxiesOverviewNotifier::ProxiesOverviewNotifier(ProxyRepository &repository, ServiceRunning &running,
                                                 ProxiesSortNotifier &sort, HapticService &haptics, const Translations &t,
                                                 QObject *parent)
    : QObject(parent), m_repository(repository), m_running(running), m_sort(sort), m_haptics(haptics), m_translations(t),
      m_value(t, [this] { Q_EMIT changed(); }), m_selection(&t) {
    m_throttle.setSingleShot(true);
    m_throttle.setInterval(kThrottle);
    // The grid follows the first group of every state with data.
    connect(this, &ProxiesOverviewNotifier::changed, this, [this] {
        // Loading and error states leave the model alone, so the grid keeps its last members
        // through a rebuild. An empty list of groups does clear it.
        if (m_value.state().hasData())
            m_members.setGroup(m_value.value().isEmpty() ? std::nullopt : std::optional(m_value.value().first()));
    });
    connect(&m_throttle, &QTimer::timeout, this, &ProxiesOverviewNotifier::publishPending);
    connect(&m_running, &ServiceRunning::changed, this, &ProxiesOverviewNotifier::rebuild);
    connect(&m_sort, &ProxiesSortNotifier::changed, this, &ProxiesOverviewNotifier::rebuild);
    rebuild();
}

ProxiesOverviewNotifier::~ProxiesOverviewNotifier() = default;

// Everything left from the old subscription goes first: a timer still running or a pending result
// would otherwise publish old groups over the state set below.
void ProxiesOverviewNotifier::rebuild() {
    m_subscription.cancel();
    m_throttle.stop();
    m_pending.reset();
    m_value.setLoading();
    // The value has three cases: not known yet stays loading, false becomes the error, true goes
    // on to subscribe.
    if (!m_running.value())
        return;  // waits for the connection's first status
    if (!*m_running.value()) {
        m_value.setError(ErrorObject(ProxyFailure::serviceNotRunning()));
        return;
    }
    // A client the core refused to start ends the stream: its text is the error, kept until
    // the next rebuild (the core service has logged it).
    m_subscription = m_repository.watchProxies().listen(
        [this](const Result<QList<ProxyGroupEntity>, ProxyFailure> &result) { receive(result); },
        [this](const QString &error) {
            // Without these two steps, a result still waiting in the window would replace the
            // error up to 100 ms later.
            m_throttle.stop();
            m_pending.reset();
            m_value.setError(ErrorObject(error));
        });
}

void ProxiesOverviewNotifier::receive(const Result<QList<ProxyGroupEntity>, ProxyFailure> &result) {
    // A trailing window: the latest result of each 100 ms goes out when the window ends.
    m_pending = result;
    // A running timer is not restarted. Results at 0, 40 and 80 ms give one publication at 100 ms,
    // with the one from 80 ms; restarting would put it off for as long as results kept coming
    // closely.
    if (!m_throttle.isActive())
        m_throttle.start();
}

void ProxiesOverviewNotifier::publishPending() {
    if (!m_pending)
        return;
    // Moved out and reset before publishing, so m_pending is already empty when changed() reaches
    // its listeners.
    auto result = std::move(*m_pending);
    m_pending.reset();
    if (!result) {
        log().warning(QStringLiteral("error receiving proxies"), result.error().toString());
        m_value.setError(ErrorObject(result.error()));
        return;
    }
    // The order is read at publication, not when the result came in.
    m_value.setData(sortedGroups(std::move(*result), m_sort.value()));
}

QString ProxiesOverviewNotifier::errorType() const {
    const auto &error = m_value.error();
    return error ? ErrorPresenter(m_translations).presentShortError(*error) : QString();
}

QCoro::Task<Result<void, ProxyFailure>> ProxiesOverviewNotifier::urlTest(QString groupTag) {
    log().debug(QStringLiteral("testing group: [%1]").arg(groupTag));
    // Without data there is no group to test; the call then reports success without a haptic tap
    // or a request.
    if (!m_value.state().hasData())
        co_return Result<void, ProxyFailure>();
    // Taken before the awaits, so the request below does not go through this after a suspension.
    ProxyRepository &repository = m_repository;
    co_await m_haptics.lightImpact();
    auto result = co_await repository.urlTest(groupTag);
    if (!result)
        log().error(QStringLiteral("error testing group"), result.error().toString());
    co_return result;
}

QCoro::Task<Result<void, ProxyFailure>> ProxiesOverviewNotifier::changeProxy(QString groupTag, QString outboundTag) {
    log().debug(QStringLiteral("changing proxy, group: [%1] - outbound: [%2]").arg(groupTag, outboundTag));
    if (!m_value.state().hasData())
        co_return Result<void, ProxyFailure>();
    QPointer<ProxiesOverviewNotifier> self(this);
    // The list as it was when the choice was made, copied because m_value may change during the
    // awaits.
    const QList<ProxyGroupEntity> accepted = m_value.value();
    ProxyRepository &repository = m_repository;
    co_await m_haptics.lightImpact();
    auto result = co_await repository.selectProxy(groupTag, outboundTag);
    if (!result) {
        log().warning(QStringLiteral("error selecting outbound"), result.error().toString());
        co_return result;
    }
    // The selection itself is done by now; a destroyed notifier just skips the publication, and
    // the caller still gets the result.
    if (self) {
        QList<ProxyGroupEntity> chosen = accepted;
        for (auto &group : chosen)
            if (group.tag == groupTag)
                group.selected = outboundTag;
        // Shows the choice without waiting for the core's next report. A groupTag that matches no
        // group publishes the list as it was.
        self->m_value.setData(std::move(chosen));
    }
    co_return result;
}

// A second tap during a running selection is dropped, not queued, so the tracker follows one task
// at a time.
void ProxiesOverviewNotifier::select(const QString &groupTag, const QString &outboundTag) {
    if (m_selection.inProgress())
        return;
    m_selection.setFuture(changeProxy(groupTag, outboundTag));
}

void ProxiesOverviewNotifier::testDelay(const QString &groupTag) {
    // A failure ends in the hook for work nobody awaits, which logs it.
    runDetached(
        [](QCoro::Task<Result<void, ProxyFailure>> test) -> QCoro::Task<void> {
            // The task comes in as a parameter and so lives in the coroutine's frame; a capture
            // would be gone with the temporary lambda once this statement ends.
            const auto result = co_await std::move(test);
            // A Result that nobody reads would vanish silently, so a failure is turned into an
            // exception here.
            if (!result)
                throw ErrorObject(result.error());
        }(urlTest(groupTag)),
        QStringLiteral("testing a group"));
}

#include "moc_proxies_overview_notifier.cpp"
