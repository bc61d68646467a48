#pragma once

#include "core/failure/failure.h"
#include "core/localization/translations.h"
#include "core/utils/event_stream.h"
#include "core/utils/json_record.h"
#include "core/utils/result.h"

#include <QString>
#include <memory>

class AppContainer;
class SingboxService;

// The current rates (bytes per second) and totals (bytes) of the connection.
struct StatsEntity {
    qint64 uplink = 0;
    qint64 downlink = 0;
    qint64 uplinkTotal = 0;
    qint64 downlinkTotal = 0;

    static StatsEntity empty() { return {}; }
    static const json_record::Table<StatsEntity> &jsonTable();
    bool operator==(const StatsEntity &) const = default;
    // "StatsEntity(uplink: 1, downlink: 2, uplinkTotal: 3, downlinkTotal: 4)"
    QString toString() const { return json_record::text(QStringLiteral("StatsEntity"), *this, jsonTable()); }
};

VARCEL_UNEXPECTED_CASE(StatsUnexpectedFailure);

class StatsFailure : public FailureFamily<StatsFailure, StatsUnexpectedFailure> {
public:
    static constexpr const char *name = "StatsFailure";
    using FailureFamily::FailureFamily;
    PresentationPair present(const Translations &t) const override {
        return {t.text(QT_TRID_NOOP("failure.unexpected")), std::nullopt};
    }
};

// The core's statistics as values; each error message of the core a failure, and the
// stream goes on. A client the core refused to start ends the stream with the core's text.
class StatsRepository {
public:
    virtual ~StatsRepository() = default;
    static std::unique_ptr<StatsRepository> create(AppContainer &container);
    virtual EventStream<Result<StatsEntity, StatsFailure>> watchStats() = 0;
};

class StatsRepositoryImpl : public StatsRepository {
public:
    explicit StatsRepositoryImpl(SingboxService &singbox) : m_singbox(singbox) {}
    EventStream<Result<StatsEntity, StatsFailure>> watchStats() override;

private:
    SingboxService &m_singbox;
};
