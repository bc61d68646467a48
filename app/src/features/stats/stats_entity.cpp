/*
 * Turns the core's traffic counters into a stream of results: watchStats() relays the service's
 * stream, wrapping each reading in a StatsEntity and each error in a StatsFailure, so listeners
 * receive both as ordinary events.
 */
#include "features/stats/stats_entity.h"

#include "core/container/app_container.h"
#include "core/utils/value_text.h"
#include "singbox/singbox_service.h"

QString StatsEntity::toString() const {
    return FieldsText(QStringLiteral("StatsEntity"))
        .add("uplink", uplink)
        .add("downlink", downlink)
        .add("uplinkTotal", uplinkTotal)
        .add("downlinkTotal", downlinkTotal)
        .text();
}

std::unique_ptr<StatsRepository> StatsRepository::create(AppContainer &c) {
    return std::make_unique<StatsRepositoryImpl>(c.get<SingboxService>());
}

EventStream<Result<StatsEntity, StatsFailure>> StatsRepositoryImpl::watchStats() {
    using Out = Result<StatsEntity, StatsFailure>;
    return relayStream<Out>(
        m_singbox.watchStats(),
        [](const auto &out, const SingboxStats &s) {
            // The entity is filled by position, so these four values must stay in the order of its
            // fields.
            out.add(Out(StatsEntity{s.uplink, s.downlink, s.uplinkTotal, s.downlinkTotal}));
        },
        [](const auto &out, const QString &error) { out.add(Out(failure(StatsFailure::unexpected(ErrorObject(error))))); });
}
