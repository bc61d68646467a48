/*
 * Assembles the option set from the preferences, the region and the active geo assets. A change of
 * an option or of the region starts assemble(), which first waits for what arrives asynchronously
 * and then builds the set in one go; m_value holds the outcome. current() waits until that state
 * is no longer loading, then returns the set or throws. ConfigOptionRepository wraps current() so
 * that its callers get a Result.
 */
#include "engine/config_option/singbox_options.h"

#include "core/async/wait_for.h"

#include "core/container/app_container.h"
#include "core/failure/exception_handler.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences.h"
#include "engine/config_option/config_options.h"

#include <QCoroSignal>
#include <QPointer>

namespace {
// Chinese sites and addresses go direct when the region is China.
const SingboxRule kRegionRule{QStringLiteral("domain:.cn,geosite:cn"), QStringLiteral("geoip:cn"), std::nullopt,
                              std::nullopt, RuleNetwork::tcpAndUdp, RuleOutbound::bypass};
}  // namespace

// Contains no wait, so no option can change between two of these reads on the same thread, and the
// set is consistent in itself.
SingboxConfigOption assembleSingboxOptions(const ConfigOptions &o, Region region, const GeoAssetPair &assets,
                                           const GeoAssetPathResolver &paths) {
    SingboxConfigOption s;
    if (region == Region::cn)
        s.rules = {kRegionRule};
    s.executeConfigAsIs = false;
    s.logLevel = o.logLevel.value();
    s.resolveDestination = o.resolveDestination.value();
    s.ipv6Mode = o.ipv6Mode.value();
    s.remoteDnsAddress = o.remoteDnsAddress.value();
    s.remoteDnsDomainStrategy = o.remoteDnsDomainStrategy.value();
    s.directDnsAddress = o.directDnsAddress.value();
    s.directDnsDomainStrategy = o.directDnsDomainStrategy.value();
    s.mixedPort = o.mixedPort.value();
    s.tproxyPort = o.tproxyPort.value();
    s.localDnsPort = o.localDnsPort.value();
    s.tunImplementation = o.tunImplementation.value();
    s.mtu = o.mtu.value();
    s.strictRoute = o.strictRoute.value();
    s.connectionTestUrl = o.connectionTestUrl.value();
    s.urlTestInterval = o.urlTestInterval.value();
    s.enableClashApi = o.enableClashApi.value();
    s.clashApiPort = o.clashApiPort.value();
    // One stored mode becomes three flags, of which at most one is true: tun gives true, false,
    // false. A mode other than these three leaves all of them off.
    const ServiceMode mode = o.serviceMode.value();
    s.enableTun = mode == ServiceMode::tun;
    s.enableTunService = mode == ServiceMode::tunService;
    s.setSystemProxy = mode == ServiceMode::systemProxy;
    s.bypassLan = o.bypassLan.value();
    s.allowConnectionFromLan = o.allowConnectionFromLan.value();
    s.enableFakeDns = o.enableFakeDns.value();
    s.enableDnsRouting = o.enableDnsRouting.value();
    s.independentDnsCache = o.independentDnsCache.value();
    s.geoipPath = paths.relativePath(assets.geoip.providerName, assets.geoip.name);
    s.geositePath = paths.relativePath(assets.geosite.providerName, assets.geosite.name);
    // These braces fill the fields by position, here and for the TLS and WARP objects. Neighbours
    // of the same type can be swapped without a compile error, so the order must follow the
    // struct.
    s.mux = {o.enableMux.value(), o.muxPadding.value(), o.muxMaxStreams.value(), o.muxProtocol.value()};
    s.tlsTricks = {o.enableTlsFragment.value(), o.tlsFragmentSize.value(), o.tlsFragmentSleep.value(),
                   o.enableTlsMixedSniCase.value(), o.enableTlsPadding.value(), o.tlsPaddingSize.value()};
    // The two WARP objects share everything but their credentials.
    s.warp = {o.enableWarp.value(), o.warpDetourMode.value(), o.warpWireguardConfig.value(), o.warpLicenseKey.value(),
              o.warpAccountId.value(), o.warpAccessToken.value(), o.warpCleanIp.value(), o.warpPort.value(),
              o.warpNoise.value(), o.warpNoiseDelay.value()};
    // The copy has to come before the four lines below. It also brings the first account's
    // credentials, so a credential field added later needs its own line here.
    s.warp2 = s.warp;
    s.warp2.wireguardConfig = o.warp2WireguardConfig.value();
    s.warp2.licenseKey = o.warp2LicenseKey.value();
    s.warp2.accountId = o.warp2AccountId.value();
    s.warp2.accessToken = o.warp2AccessToken.value();
    return s;
}

// Reads the preferences directly, so the answer does not depend on an assembly having finished. Of
// the service modes only tun counts; tunService does not.
bool hasExperimentalFeatures(const ConfigOptions &o) {
    return o.serviceMode.value() == ServiceMode::tun || o.enableTlsFragment.value() || o.enableTlsMixedSniCase.value() ||
           o.enableTlsPadding.value() || o.enableMux.value() || o.enableWarp.value() || o.bypassLan.value() ||
           o.allowConnectionFromLan.value();
}

SingboxOptions::SingboxOptions(ConfigOptions &options, Preferences &preferences, GeoAssetRepository &geoAssets,
                               const Translations &t, QObject *parent)
    : QObject(parent), m_options(options), m_preferences(preferences), m_geoAssets(geoAssets),
      m_value(t, [this] { Q_EMIT changed(); }) {
    connect(&m_options, &ConfigOptions::changed, this, &SingboxOptions::reassemble);
    connect(&m_preferences.region(), &PreferenceHolder::changed, this, &SingboxOptions::reassemble);
    reassemble();
}

std::unique_ptr<SingboxOptions> SingboxOptions::create(AppContainer &c) {
    return std::make_unique<SingboxOptions>(c.get<ConfigOptions>(), c.get<Preferences>(), c.get<GeoAssetRepository>(),
                                            c.get<TranslationsProvider>().translations());
}

// May run while an earlier assembly is still waiting: a credential that loads raises changed(),
// which leads back here.
void SingboxOptions::reassemble() { m_value.load(assemble()); }

QCoro::Task<Result<SingboxConfigOption, GeoAssetFailure>> SingboxOptions::assemble() {
    // Taken before the first wait, because this object may be destroyed while the coroutine is
    // suspended. After each co_await the pointer is checked before a member is used again.
    QPointer<SingboxOptions> self(this);
    // The WARP credentials count only while WARP is on: only then is the secure store asked
    // (it may be slow to open, and start-up need not wait for it); they read empty until it
    // has answered. Turning WARP on assembles the set again, with them.
    if (m_options.enableWarp.value())
        co_await m_options.loadCredentials();
    if (!self)
        co_return failure(GeoAssetFailure::unexpected(QStringLiteral("the option set is gone")));
    const auto assets = co_await m_geoAssets.getActivePair();
    // Looks only at the local result, so it may come before the check of `self`.
    if (!assets)
        co_return failure(assets.error());
    if (!self)
        co_return failure(GeoAssetFailure::unexpected(QStringLiteral("the option set is gone")));
    // Options and region are read after the last wait, so a change made during the waits is
    // already included.
    co_return assembleSingboxOptions(m_options, m_preferences.region().value(), *assets, m_geoAssets.paths());
}

// Ends in one of three ways: the set, the failure of the last assembly thrown as an exception, or
// a runtime_error when the object is gone.
QCoro::Task<SingboxConfigOption> SingboxOptions::current() {
    QPointer<SingboxOptions> self(this);
    // Built first: GCC 12 destroys a temporary among co_await operands twice.
    const std::function<bool()> settledNow = [self] { return self && !self->state().isLoading(); };
    // The predicate holds its own guarded pointer and gives false once the object is gone, so
    // testing it late does no harm.
    const bool settled = co_await waitFor(this, &SingboxOptions::changed, settledNow);
    if (!settled || !self)
        throw std::runtime_error("the option set is gone");
    // The throw copies the failure, so the exception does not depend on m_value staying as it is.
    if (self->state().hasError())
        throw *self->m_value.error();
    co_return self->value();
}

std::unique_ptr<ConfigOptionRepository> ConfigOptionRepository::create(AppContainer &c) {
    return std::make_unique<ConfigOptionRepository>(c.get<SingboxOptions>());
}

// Both exceptions that current() throws itself are meant to end as a ConfigOptionFailure that
// keeps the error and the stack. The first lambda uses this, so the repository must outlive the
// task.
QCoro::Task<Result<SingboxConfigOption, ConfigOptionFailure>> ConfigOptionRepository::getFullSingboxConfigOption() {
    co_return co_await ExceptionHandler::exceptionHandler(
        [this]() -> QCoro::Task<Result<SingboxConfigOption, ConfigOptionFailure>> {
            co_return co_await m_options.current();
        },
        [](const ErrorObject &error, const std::optional<QString> &stack) {
            return ConfigOptionFailure::unexpected(error, stack);
        });
}

#include "moc_singbox_options.cpp"
