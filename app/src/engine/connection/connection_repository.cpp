/*
 * Drives the core through connect, disconnect and reconnect, and maps its status stream to the
 * connection status. Each operation is wrapped in a function and passed to a gate that runs one at
 * a time and turns exceptions into failures. Inside, the steps run in a fixed order and the first
 * failure ends the operation, so later steps can count on the earlier ones. The set-up flag and
 * the options snapshot are shared between operations and outlast them.
 */
#include "engine/connection/connection_repository.h"

#include "core/container/app_container.h"
#include "core/failure/exception_handler.h"
#include "engine/config_option/singbox_options.h"
#include "core/singbox/singbox_service.h"

#include <QFileInfo>

// Guarded bodies and other values with destructors are built as named locals before they
// are awaited: a temporary among co_await operands miscompiles on GCC 12.

using CF = ConnectionFailure;

namespace {
// Used when the core refuses to set up, start, stop or restart; refused options get their own case
// in applyConfigOption.
CF coreFailure(const QString &text) { return CF::unexpected(text); }
}  // namespace

std::unique_ptr<ConnectionRepository> ConnectionRepository::create(AppContainer &c) {
    const AppDirectories &directories = c.get<AppDirectories>();
    return std::make_unique<ConnectionRepositoryImpl>(
        directories, c.get<SingboxService>(), c.get<ConnectionPlatformSource>(), c.get<ConfigOptionRepository>(),
        ProfilePathResolver(directories.workingDir), GeoAssetPathResolver(directories.workingDir));
}

ConnectionRepositoryImpl::ConnectionRepositoryImpl(AppDirectories directories, SingboxService &singbox,
                                                   ConnectionPlatformSource &platformSource,
                                                   ConfigOptionRepository &configOptionRepository,
                                                   ProfilePathResolver profilePathResolver,
                                                   GeoAssetPathResolver geoAssetPathResolver)
    : m_directories(std::move(directories)), m_singbox(singbox), m_platformSource(platformSource),
      m_configOptionRepository(configOptionRepository), m_profilePathResolver(std::move(profilePathResolver)),
      m_geoAssetPathResolver(std::move(geoAssetPathResolver)) {}

// Statuses do not pass the gate, so they keep arriving while an operation runs or waits.
EventStream<ConnectionStatus> ConnectionRepositoryImpl::watchConnectionStatus() {
    return mapStream<ConnectionStatus>(m_singbox.watchStatus(), &ConnectionStatus::fromSingbox);
}

QCoro::Task<Result<SingboxConfigOption, CF>> ConnectionRepositoryImpl::getConfigOption() {
    auto assembled = co_await m_configOptionRepository.getFullSingboxConfigOption();
    // Whatever went wrong in the assembly becomes the invalid options case, without its cause.
    if (!assembled)
        co_return failure(CF(InvalidConfigOption()));
    const QString geoip = m_geoAssetPathResolver.resolvePath(assembled->geoipPath);
    const QString geosite = m_geoAssetPathResolver.resolvePath(assembled->geositePath);
    // The check needs files on disk, so the paths in the options are resolved first. One missing
    // database is enough to refuse.
    if (!QFileInfo::exists(geoip) || !QFileInfo::exists(geosite))
        co_return failure(CF(MissingGeoAssets()));
    co_return std::move(*assembled);
}

QCoro::Task<Result<void, CF>> ConnectionRepositoryImpl::setup() {
    if (m_initialized)
        co_return VoidResult();
    log().debug(QStringLiteral("setting up singbox"));
    const CoreAnswer answer = co_await m_singbox.setup(m_directories, false);
    if (!answer)
        co_return failure(coreFailure(answer.error()));
    // Set only after the core has agreed, so a failed set-up is tried again on the next connect,
    // while a successful one is not repeated.
    m_initialized = true;
    co_return VoidResult();
}

QCoro::Task<Result<void, CF>> ConnectionRepositoryImpl::applyConfigOption(SingboxConfigOption options) {
    // Stored before the core answers, which is why the snapshot also holds a set that the core
    // then refuses.
    m_snapshot = options;
    const CoreAnswer answer = co_await m_singbox.changeOptions(options);
    if (!answer)
        co_return failure(CF(InvalidConfigOption(answer.error())));
    co_return VoidResult();
}

QCoro::Task<std::optional<CF>> ConnectionRepositoryImpl::privilegeFailure(const SingboxConfigOption &options) {
    // Without TUN no privilege is needed, and the platform is not asked at all.
    if (!options.enableTun)
        co_return std::nullopt;
    const bool privileged = co_await m_platformSource.checkPrivilege();
    if (privileged)
        co_return std::nullopt;
    log().warning(QStringLiteral("missing privileges for tun mode"));
    co_return CF(MissingPrivilege());
}

QCoro::Task<Result<void, CF>> ConnectionRepositoryImpl::inTurn(std::function<QCoro::Task<VoidResult>()> operation) {
    // Held in a local until this coroutine ends, so the next operation enters only after the
    // guarded one has finished, failed or thrown.
    auto hold = co_await TurnGate::enter(m_gate);
    auto guarded = ExceptionHandler::exceptionHandler(
        std::move(operation),
        [](const ErrorObject &error, const std::optional<QString> &stack) { return CF::unexpected(error, stack); });
    co_return co_await guarded;
}

QCoro::Task<Result<void, CF>> ConnectionRepositoryImpl::connect(QString profileId, bool disableMemoryLimit) {
    // The lambda is no coroutine itself: it only calls doConnect, whose by-value parameters are
    // copied into that coroutine's own frame. As a coroutine it would read its captures from the
    // lambda object, which might be gone after a suspension.
    std::function<QCoro::Task<VoidResult>()> operation = [this, profileId, disableMemoryLimit] {
        return doConnect(profileId, disableMemoryLimit);
    };
    co_return co_await inTurn(std::move(operation));
}

QCoro::Task<Result<void, CF>> ConnectionRepositoryImpl::disconnect() {
    std::function<QCoro::Task<VoidResult>()> operation = [this] { return doDisconnect(); };
    co_return co_await inTurn(std::move(operation));
}

QCoro::Task<Result<void, CF>> ConnectionRepositoryImpl::reconnect(QString profileId, bool disableMemoryLimit) {
    std::function<QCoro::Task<VoidResult>()> operation = [this, profileId, disableMemoryLimit] {
        return doReconnect(profileId, disableMemoryLimit);
    };
    co_return co_await inTurn(std::move(operation));
}

// The options and the privilege are checked before the core is touched, so a missing geo database
// or missing rights leave it as it was. Set-up comes before the options, and the options before
// the start, so the core is not started with options it refused.
QCoro::Task<Result<void, CF>> ConnectionRepositoryImpl::doConnect(QString profileId, bool disableMemoryLimit) {
    auto options = co_await getConfigOption();
    if (!options)
        co_return failure(options.error());
    // The log line tells whether the limit is on, the opposite of the parameter:
    // disableMemoryLimit true prints "false".
    log().info(QStringLiteral("config options: ") + options->format() + QStringLiteral("\nMemory Limit: ") +
               (disableMemoryLimit ? QStringLiteral("false") : QStringLiteral("true")));
    const std::optional<CF> refused = co_await privilegeFailure(*options);
    if (refused)
        co_return failure(*refused);
    const VoidResult ready = co_await setup();
    if (!ready)
        co_return ready;
    const VoidResult applied = co_await applyConfigOption(*options);
    if (!applied)
        co_return applied;
    const CoreAnswer started = co_await m_singbox.start(m_profilePathResolver.file(profileId), disableMemoryLimit);
    if (!started)
        co_return failure(coreFailure(started.error()));
    co_return VoidResult();
}

// Never refused by the checks that guard connecting: a core left running must stay stoppable.
QCoro::Task<Result<void, CF>> ConnectionRepositoryImpl::doDisconnect() {
    const CoreAnswer stopped = co_await m_singbox.stop();
    if (!stopped)
        co_return failure(coreFailure(stopped.error()));
    co_return VoidResult();
}

// Does no set-up of its own and so relies on an earlier successful connect through this
// repository. Options are assembled afresh, which is how changed preferences reach a running core;
// if they cannot be assembled or are refused, no restart is asked for.
QCoro::Task<Result<void, CF>> ConnectionRepositoryImpl::doReconnect(QString profileId, bool disableMemoryLimit) {
    auto options = co_await getConfigOption();
    if (!options)
        co_return failure(options.error());
    const VoidResult applied = co_await applyConfigOption(*options);
    if (!applied)
        co_return applied;
    const CoreAnswer restarted = co_await m_singbox.restart(m_profilePathResolver.file(profileId), disableMemoryLimit);
    if (!restarted)
        co_return failure(coreFailure(restarted.error()));
    co_return VoidResult();
}
