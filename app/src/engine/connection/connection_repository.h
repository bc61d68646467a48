#pragma once

#include "core/async/turn_gate.h"
#include "core/directories/app_directories.h"
#include "core/logger/logger.h"
#include "core/utils/event_stream.h"
#include "core/utils/result.h"
#include "engine/connection/connection_platform_source.h"
#include "engine/connection/connection_status.h"
#include "engine/geo_asset/geo_asset_path_resolver.h"
#include "engine/profile/profile_path_resolver.h"
#include "core/singbox/model/singbox_config_option.h"

#include <QCoroTask>
#include <memory>
#include <optional>

class AppContainer;
class ConfigOptionRepository;
class SingboxService;

// Starts, stops and restarts the core for a profile with the assembled options, and turns
// the core's status into the connection status. Operations never throw: whatever goes wrong
// is a ConnectionFailure. They run one at a time: one that comes while another runs waits.
class ConnectionRepository {
public:
    virtual ~ConnectionRepository() = default;
    // The one repository of the app; its inputs never change while the process runs.
    static std::unique_ptr<ConnectionRepository> create(AppContainer &container);

    virtual EventStream<ConnectionStatus> watchConnectionStatus() = 0;
    // First connect: setupOnce, setup, changeConfigOptions, start; later ones without set-up.
    virtual QCoro::Task<Result<void, ConnectionFailure>> connect(QString profileId, bool disableMemoryLimit) = 0;
    // Stops the core; no check guards it.
    virtual QCoro::Task<Result<void, ConnectionFailure>> disconnect() = 0;
    // changeConfigOptions, restart.
    virtual QCoro::Task<Result<void, ConnectionFailure>> reconnect(QString profileId, bool disableMemoryLimit) = 0;
    // The option set last handed to the core, even when the core refused it.
    virtual const std::optional<SingboxConfigOption> &configOptionsSnapshot() const = 0;
};

class ConnectionRepositoryImpl : public ConnectionRepository {
    VARCEL_INFRA_LOGGER(ConnectionRepositoryImpl)
public:
    ConnectionRepositoryImpl(AppDirectories directories, SingboxService &singbox,
                             ConnectionPlatformSource &platformSource,
                             ConfigOptionRepository &configOptionRepository, ProfilePathResolver profilePathResolver,
                             GeoAssetPathResolver geoAssetPathResolver);

    EventStream<ConnectionStatus> watchConnectionStatus() override;
    QCoro::Task<Result<void, ConnectionFailure>> connect(QString profileId, bool disableMemoryLimit) override;
    QCoro::Task<Result<void, ConnectionFailure>> disconnect() override;
    QCoro::Task<Result<void, ConnectionFailure>> reconnect(QString profileId, bool disableMemoryLimit) override;
    const std::optional<SingboxConfigOption> &configOptionsSnapshot() const override { return m_snapshot; }

    // The assembled options once both geo databases are present.
    QCoro::Task<Result<SingboxConfigOption, ConnectionFailure>> getConfigOption();
    QCoro::Task<Result<void, ConnectionFailure>> applyConfigOption(SingboxConfigOption options);
    // Sets the core up once for this repository (setupOnce and setup).
    QCoro::Task<Result<void, ConnectionFailure>> setup();

private:
    using VoidResult = Result<void, ConnectionFailure>;

    QCoro::Task<VoidResult> doConnect(QString profileId, bool disableMemoryLimit);
    QCoro::Task<VoidResult> doDisconnect();
    QCoro::Task<VoidResult> doReconnect(QString profileId, bool disableMemoryLimit);
    // Runs the operation after the ones before it; anything thrown becomes the unexpected case.
    QCoro::Task<VoidResult> inTurn(std::function<QCoro::Task<VoidResult>()> operation);
    QCoro::Task<std::optional<ConnectionFailure>> privilegeFailure(const SingboxConfigOption &options);

    AppDirectories m_directories;
    SingboxService &m_singbox;
    ConnectionPlatformSource &m_platformSource;
    ConfigOptionRepository &m_configOptionRepository;
    ProfilePathResolver m_profilePathResolver;
    GeoAssetPathResolver m_geoAssetPathResolver;
    std::optional<SingboxConfigOption> m_snapshot;
    bool m_initialized = false;
    std::shared_ptr<TurnGate> m_gate = std::make_shared<TurnGate>();
};
