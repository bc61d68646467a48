/*
 * Maps the core's statistics messages to StatsEntity values and its error messages to StatsFailure
 * values on the same stream. The repository keeps only a reference to the SingboxService, which
 * must outlive it.
 */
#include "engine/stats/stats_entity.h"

#include "core/container/app_container.h"
#include "core/singbox/singbox_service.h"

const json_record::Table<StatsEntity> &StatsEntity::jsonTable() {
    using S = StatsEntity;
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const json_record::Table<S> table{
        {"uplink", "uplink", &S::uplink},
        {"downlink", "downlink", &S::downlink},
        {"uplinkTotal", "uplinkTotal", &S::uplinkTotal},
        {"downlinkTotal", "downlinkTotal", &S::downlinkTotal},
    };
    return table;
}

std::unique_ptr<StatsRepository> StatsRepository::create(AppContainer &c) {
    return std::make_unique<StatsRepositoryImpl>(c.get<SingboxService>());
}

EventStream<Result<StatsEntity, StatsFailure>> StatsRepositoryImpl::watchStats() {
    using Out = Result<StatsEntity, StatsFailure>;
    return relayStream<Out>(
        m_singbox.watchStats(),
        [](const auto &out, const SingboxStats &s) {
            // The values are matched by position to the struct's fields. All four are qint64, so a
            // changed field order would still compile while mixing up rates and totals.
            out.add(Out(StatsEntity{s.uplink, s.downlink, s.uplinkTotal, s.downlinkTotal}));
        },
        [](const auto &out, const QString &error) { out.add(Out(failure(StatsFailure::unexpected(ErrorObject(error))))); });
}
