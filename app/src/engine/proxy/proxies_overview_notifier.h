#pragma once

#include "core/async/async_mutation.h"
#include "core/async/async_state.h"
#include "core/logger/logger.h"
#include "engine/proxy/proxies_sort_notifier.h"
#include "engine/proxy/proxy_entity.h"
#include "engine/proxy/proxy_member_model.h"

#include <QCoroTask>
#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <optional>

class HapticService;
class ProxyRepository;
class ServiceRunning;

// The running core's outbound groups, members sorted, at most one publication per 100 ms.
// While the core is not connected: the "service not running" error.
class ProxiesOverviewNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"proxiesOverview\"")
    VARCEL_APP_LOGGER(ProxiesOverviewNotifier)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    // The members of the first group, for the grid.
    Q_PROPERTY(ProxyMemberModel *members READ members CONSTANT)
    Q_PROPERTY(bool hasGroups READ hasGroups NOTIFY changed)
    Q_PROPERTY(QString errorType READ errorType NOTIFY changed)
    Q_PROPERTY(MutationTracker *selection READ selection CONSTANT)
public:
    static constexpr const char *kHolder = "proxiesOverview";

    static constexpr std::chrono::milliseconds kThrottle{100};

    ProxiesOverviewNotifier(ProxyRepository &repository, ServiceRunning &running, ProxiesSortNotifier &sort,
                            HapticService &haptics, const Translations &t, QObject *parent = nullptr);
    ~ProxiesOverviewNotifier() override;

    AsyncState state() const { return m_value.state(); }
    const QList<ProxyGroupEntity> &value() const { return m_value.value(); }
    ProxyMemberModel *members() { return &m_members; }
    bool hasGroups() const { return m_value.state().hasData() && !m_value.value().isEmpty(); }
    // The short text of the error state (its presented type).
    QString errorType() const;

    // A latency test of the group (the core tests "select" for a group other than "auto").
    QCoro::Task<Result<void, ProxyFailure>> urlTest(QString groupTag);
    // Selects the member and publishes the choice at once.
    QCoro::Task<Result<void, ProxyFailure>> changeProxy(QString groupTag, QString outboundTag);

    // For views: a selection tracked by `selection` (ignored while one runs), and a latency
    // test whose failure goes to the log only.
    MutationTracker *selection() { return &m_selection; }
    Q_INVOKABLE void select(const QString &groupTag, const QString &outboundTag);
    Q_INVOKABLE void testDelay(const QString &groupTag);

Q_SIGNALS:
    void changed();

private:
    void rebuild();
    void receive(const Result<QList<ProxyGroupEntity>, ProxyFailure> &result);
    void publishPending();

    ProxyRepository &m_repository;
    ServiceRunning &m_running;
    ProxiesSortNotifier &m_sort;
    HapticService &m_haptics;
    const Translations &m_translations;
    AsyncValue<QList<ProxyGroupEntity>> m_value;
    StreamSubscription m_subscription;
    QTimer m_throttle;
    std::optional<Result<QList<ProxyGroupEntity>, ProxyFailure>> m_pending;
    MutationTracker m_selection;
    ProxyMemberModel m_members;
};
