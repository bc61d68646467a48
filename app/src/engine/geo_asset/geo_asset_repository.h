#pragma once

#include "core/logger/logger.h"
#include "core/utils/result.h"
#include "engine/geo_asset/geo_asset_entity.h"
#include "engine/geo_asset/geo_asset_failure.h"
#include "engine/geo_asset/geo_asset_path_resolver.h"

#include <QCoroTask>
#include <memory>
#include <optional>

class AppContainer;

// The table of geo assets, as the repository reads it.
class GeoAssetDataSource {
public:
    virtual ~GeoAssetDataSource() = default;
    // The active row of that type, or nothing; throws on a database failure.
    virtual QCoro::Task<std::optional<GeoAssetEntity>> getActiveAssetByType(GeoAssetType type) = 0;
};

class GeoAssetRepository {
public:
    virtual ~GeoAssetRepository() = default;
    // The repository of the running app over its database and working folder; start-up
    // ("geo assets repository") runs init() before anything asks it for assets.
    static std::unique_ptr<GeoAssetRepository> create(AppContainer &container);

    // Makes sure both working copies exist.
    virtual QCoro::Task<Result<void, GeoAssetFailure>> init() = 0;
    virtual QCoro::Task<Result<GeoAssetPair, GeoAssetFailure>> getActivePair() = 0;
    virtual const GeoAssetPathResolver &paths() const = 0;
};

class GeoAssetRepositoryImpl : public GeoAssetRepository {
    VARCEL_INFRA_LOGGER(GeoAssetRepositoryImpl)
public:
    // `assetsRoot` holds "geoip.db" and "geosite.db" (the app's bundled copies).
    GeoAssetRepositoryImpl(std::shared_ptr<GeoAssetDataSource> source, GeoAssetPathResolver paths,
                           QString assetsRoot = QStringLiteral(":/assets/core"));

    QCoro::Task<Result<void, GeoAssetFailure>> init() override;
    QCoro::Task<Result<GeoAssetPair, GeoAssetFailure>> getActivePair() override;
    const GeoAssetPathResolver &paths() const override { return m_paths; }

private:
    std::shared_ptr<GeoAssetDataSource> m_source;
    GeoAssetPathResolver m_paths;
    QString m_assetsRoot;
};
