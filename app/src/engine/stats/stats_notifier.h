#pragma once

#include "core/async/async_state.h"
#include "engine/stats/stats_entity.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AppContainer;
class ServiceRunning;

// The connection's live rates and totals: the core's statistics while connected, zeros
// otherwise (an error message of the core shows as zeros too). A statistics client the core
// refused to start is the error state with the core's text.
class StatsNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"stats\"")
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(double uplink READ uplink NOTIFY changed)
    Q_PROPERTY(double downlink READ downlink NOTIFY changed)
    Q_PROPERTY(double uplinkTotal READ uplinkTotal NOTIFY changed)
    Q_PROPERTY(double downlinkTotal READ downlinkTotal NOTIFY changed)
public:
    static constexpr const char *kHolder = "stats";

    StatsNotifier(StatsRepository &repository, ServiceRunning &running, const Translations &t, QObject *parent = nullptr);

    AsyncState state() const { return m_value.state(); }
    const StatsEntity &value() const { return m_value.value(); }
    double uplink() const { return double(m_value.value().uplink); }
    double downlink() const { return double(m_value.value().downlink); }
    double uplinkTotal() const { return double(m_value.value().uplinkTotal); }
    double downlinkTotal() const { return double(m_value.value().downlinkTotal); }

Q_SIGNALS:
    void changed();

private:
    void rebuild();

    StatsRepository &m_repository;
    ServiceRunning &m_running;
    AsyncValue<StatsEntity> m_value;
    StreamSubscription m_subscription;
};

// Registers "stats" (10 s linger).
void registerStatsHolder(AppContainer &container);
