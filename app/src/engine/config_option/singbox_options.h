#pragma once

#include "core/async/async_state.h"
#include "core/logger/logger.h"
#include "core/model/environment.h"
#include "core/utils/result.h"
#include "engine/config_option/config_option_failure.h"
#include "engine/geo_asset/geo_asset_entity.h"
#include "engine/geo_asset/geo_asset_repository.h"
#include "core/singbox/model/singbox_config_option.h"

#include <QCoroTask>
#include <QObject>
#include <memory>

class AppContainer;
class ConfigOptions;
class Preferences;

// The option set from the option preferences, the region and the active geo assets.
SingboxConfigOption assembleSingboxOptions(const ConfigOptions &options, Region region, const GeoAssetPair &assets,
                                           const GeoAssetPathResolver &paths);
// An experimental feature is on: TUN mode, or the first of TLS fragment, mixed SNI case, TLS
// padding, mux, WARP, bypass LAN, connections from the LAN.
bool hasExperimentalFeatures(const ConfigOptions &options);

// The assembled option set, kept for the life of the app: it waits for the WARP credentials
// before its first result and assembles again whenever an option, a credential or the region
// changes; only the newest assembly is published.
class SingboxOptions : public QObject {
    Q_OBJECT
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
public:
    SingboxOptions(ConfigOptions &options, Preferences &preferences, GeoAssetRepository &geoAssets,
                   const Translations &t, QObject *parent = nullptr);
    static std::unique_ptr<SingboxOptions> create(AppContainer &container);

    AsyncState state() const { return m_value.state(); }
    const SingboxConfigOption &value() const { return m_value.value(); }

    // The current set once assembled (waits while an assembly is under way); throws the
    // assembly's failure.
    QCoro::Task<SingboxConfigOption> current();

Q_SIGNALS:
    void changed();

private:
    void reassemble();
    QCoro::Task<Result<SingboxConfigOption, GeoAssetFailure>> assemble();

    ConfigOptions &m_options;
    Preferences &m_preferences;
    GeoAssetRepository &m_geoAssets;
    AsyncValue<SingboxConfigOption> m_value;
};

// Hands the assembled option set to the connection.
class ConfigOptionRepository {
    VARCEL_INFRA_LOGGER(ConfigOptionRepository)
public:
    explicit ConfigOptionRepository(SingboxOptions &options) : m_options(options) {}
    static std::unique_ptr<ConfigOptionRepository> create(AppContainer &container);

    // Any error on the way becomes the unexpected case wrapping it; nothing is logged here.
    QCoro::Task<Result<SingboxConfigOption, ConfigOptionFailure>> getFullSingboxConfigOption();

private:
    SingboxOptions &m_options;
};
