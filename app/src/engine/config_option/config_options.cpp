/*
 * Declares how each core option is stored: its key, its default, how stored text is read and
 * written, and which values are accepted. Small helpers build an entry for each kind of value, and
 * the constructor makes the public holders from them. A change in any holder is passed on as one
 * common changed(), from which the option set is assembled again. Credentials take another path:
 * the constructor only gives them their keys, and loadCredentials() later reads them one after
 * another.
 */
#include "engine/config_option/config_options.h"

#include "engine/config_option/singbox_options.h"

#include "core/container/app_container.h"
#include "core/utils/format_error.h"
#include "core/utils/interval_converter.h"
#include "core/utils/validators.h"
#include "core/platform/secure_store.h"

#include <QCoroSignal>
#include <QStringList>

using std::chrono::microseconds;
using std::chrono::seconds;

namespace {

// Reports stored text that names no accepted member, listing the accepted ones. `textOf` must be
// the spelling the entry stores, so that the list shows keys for byKey and names for byName. It
// never returns, which lets the readers dereference their value right after the check.
template <TabledEnum E>
[[noreturn]] void unsupported(const QString &text, const QList<E> &accepted, QString (*textOf)(E)) {
    QStringList texts;
    for (E value : accepted)
        texts << textOf(value);
    throw FormatError::unsupported(text, texts);
}

// An enumeration stored as its member's key; reading accepts the keys of `readable` only.
template <TabledEnum E>
PreferencesEntry<E, QString> byKey(PreferencesStore *store, const char *key, E def,
                                   QList<E> readable = enumValues<E>()) {
    return PreferencesEntry<E, QString>(
        store, QString::fromLatin1(key), def,
        [readable](const QString &text) {
            const auto value = enumByKey<E>(text);
            // Text can fail in two ways: it matches no member, or it matches one outside
            // `readable`. Service mode uses the second, as it passes serviceModeChoices(). The
            // order matters, since `*value` may only be read once the optional is known to be
            // filled. The list restricts reading alone; the writer below turns any member into its
            // key.
            if (!value || !readable.contains(*value))
                unsupported(text, readable, &enumKey<E>);
            return *value;
        },
        [](const E &value) { return enumKey(value); });
}

// An enumeration stored as its member's name.
template <TabledEnum E>
PreferencesEntry<E, QString> byName(PreferencesStore *store, const char *key, E def) {
    return PreferencesEntry<E, QString>(
        store, QString::fromLatin1(key), def,
        [](const QString &text) {
            const auto value = enumByName<E>(text);
            if (!value)
                unsupported(text, enumValues<E>(), &memberName<E>);
            return *value;
        },
        [](const E &value) { return memberName(value); });
}

// A range stored as its text ("1-500"); only `allowEmpty` ranges read "" as a range without bounds.
PreferencesEntry<OptionalRange, QString> range(PreferencesStore *store, const char *key, OptionalRange def,
                                               bool allowEmpty) {
    // The flag is captured by value because the reader is kept in the entry and runs after this
    // function has returned. The TLS ranges pass false, the WARP noise ranges true.
    return PreferencesEntry<OptionalRange, QString>(
        store, QString::fromLatin1(key), def,
        [allowEmpty](const QString &text) { return OptionalRange::parse(text, allowEmpty); },
        [](const OptionalRange &value) { return value.format(); });
}

// A number needs no conversion, so both converter places stay empty. The validator turns the
// number into text because isPort() judges text.
PreferencesEntry<qint64> port(PreferencesStore *store, const char *key, qint64 def) {
    return PreferencesEntry<qint64>(store, QString::fromLatin1(key), def, {}, {},
                                    [](const qint64 &value) { return isPort(QString::number(value)); });
}

// Without a validator any text is accepted, as for warp-clean-ip. The default is read as Latin-1,
// so its literal must not hold characters outside that set.
PreferencesEntry<QString> text(PreferencesStore *store, const char *key, const char *def,
                               PreferencesEntry<QString>::Validator validator = {}) {
    return PreferencesEntry<QString>(store, QString::fromLatin1(key), QString::fromLatin1(def), {}, {},
                                     std::move(validator));
}

// Only the test uses the trimmed copy: three spaces fail, while an address with a space in front
// passes and is not trimmed here.
bool notBlank(const QString &value) { return !value.trimmed().isEmpty(); }

// Stores the value in its own type and accepts every value of it. T is deduced from the default,
// which is why mtu names qint64 itself: 9000 alone would give int.
template <class T>
PreferencesEntry<T> plain(PreferencesStore *store, const char *key, T def) {
    return PreferencesEntry<T>(store, QString::fromLatin1(key), def);
}

}  // namespace

// The members are initialized in the order the header declares them, so a new option belongs at
// the same place in both. A key is the only link to a value already stored: after a rename the old
// value is no longer found and the default shows. The URL test interval is held in microseconds
// but stored in seconds, so its default of seconds(600) is 600000000 in memory and 600 in the
// store. The credentials are not read here.
ConfigOptions::ConfigOptions(PreferencesStore *s, SecureStore &secrets, QObject *parent)
    : QObject(parent),
      serviceMode(byKey(s, "service-mode", ServiceMode::systemProxy, serviceModeChoices())),
      logLevel(byName(s, "log-level", singbox::LogLevel::warn)),
      resolveDestination(plain(s, "resolve-destination", false)),
      ipv6Mode(byKey(s, "ipv6-mode", IPv6Mode::disable)),
      remoteDnsAddress(text(s, "remote-dns-address", kDefaultRemoteDnsAddress, notBlank)),
      remoteDnsDomainStrategy(byKey(s, "remote-dns-domain-strategy", DomainStrategy::auto_)),
      directDnsAddress(text(s, "direct-dns-address", kDefaultDirectDnsAddress, notBlank)),
      directDnsDomainStrategy(byKey(s, "direct-dns-domain-strategy", DomainStrategy::auto_)),
      mixedPort(port(s, "mixed-port", 2020)),
      tproxyPort(port(s, "tproxy-port", 2021)),
      localDnsPort(port(s, "local-dns-port", 6450)),
      tunImplementation(byName(s, "tun-implementation", TunImplementation::mixed)),
      mtu(plain<qint64>(s, "mtu", 9000)),
      strictRoute(plain(s, "strict-route", true)),
      connectionTestUrl(text(s, "connection-test-url", kDefaultConnectionTestUrl,
                             [](const QString &value) { return notBlank(value) && isUrl(value); })),
      urlTestInterval(PreferencesEntry<microseconds, qint64>(s, QStringLiteral("url-test-interval"), seconds(600),
                                                             &IntervalInSecondsConverter::fromSeconds,
                                                             &IntervalInSecondsConverter::toSeconds)),
      enableClashApi(plain(s, "enable-clash-api", true)),
      clashApiPort(port(s, "clash-api-port", 6756)),
      bypassLan(plain(s, "bypass-lan", false)),
      allowConnectionFromLan(plain(s, "allow-connection-from-lan", false)),
      enableFakeDns(plain(s, "enable-fake-dns", false)),
      enableDnsRouting(plain(s, "enable-dns-routing", true)),
      independentDnsCache(plain(s, "independent-dns-cache", true)),
      enableMux(plain(s, "enable-mux", false)),
      muxPadding(plain(s, "mux-padding", false)),
      muxMaxStreams(PreferencesEntry<qint64>(s, QStringLiteral("mux-max-streams"), 8, {}, {},
                                             [](const qint64 &value) { return value > 0; })),
      muxProtocol(byName(s, "mux-protocol", MuxProtocol::h2mux)),
      enableTlsFragment(plain(s, "enable-tls-fragment", false)),
      tlsFragmentSize(range(s, "tls-fragment-size", {1, 500}, false)),
      tlsFragmentSleep(range(s, "tls-fragment-sleep", {0, 500}, false)),
      enableTlsMixedSniCase(plain(s, "enable-tls-mixed-sni-case", false)),
      enableTlsPadding(plain(s, "enable-tls-padding", false)),
      tlsPaddingSize(range(s, "tls-padding-size", {1, 1500}, false)),
      enableWarp(plain(s, "enable-warp", false)),
      warpDetourMode(byName(s, "warp-detour-mode", WarpDetourMode::proxyOverWarp)),
      warpWireguardConfig(secrets, QStringLiteral("warp-wireguard-config")),
      warpLicenseKey(secrets, QStringLiteral("warp-license-key")),
      warpAccountId(secrets, QStringLiteral("warp-account-id")),
      warpAccessToken(secrets, QStringLiteral("warp-access-token")),
      warpCleanIp(text(s, "warp-clean-ip", "auto")),
      // 0 means "not set": it is the default but cannot be written.
      warpPort(port(s, "warp-port", 0)),
      warpNoise(range(s, "warp-noise", {5, 10}, true)),
      warpNoiseDelay(range(s, "warp-noise-delay", {20, 200}, true)),
      warp2WireguardConfig(secrets, QStringLiteral("warp2-wireguard-config")),
      // The second license key's key is spelled so in stores already in use.
      warp2LicenseKey(secrets, QStringLiteral("warp2s-license-key")),
      warp2AccountId(secrets, QStringLiteral("warp2-account-id")),
      warp2AccessToken(secrets, QStringLiteral("warp2-access-token")) {
    // Kept by hand: an option left out would still be stored, but its change would not raise
    // changed(), and the assembled set would keep the old value until something else changed. The
    // base class pointer is needed because the holders are of different template types.
    const QList<PreferenceHolder *> stored{
        &serviceMode,      &logLevel,          &resolveDestination,    &ipv6Mode,
        &remoteDnsAddress, &remoteDnsDomainStrategy, &directDnsAddress, &directDnsDomainStrategy,
        &mixedPort,        &tproxyPort,        &localDnsPort,          &tunImplementation,
        &mtu,              &strictRoute,       &connectionTestUrl,     &urlTestInterval,
        &enableClashApi,   &clashApiPort,      &bypassLan,             &allowConnectionFromLan,
        &enableFakeDns,    &enableDnsRouting,  &independentDnsCache,   &enableMux,
        &muxPadding,       &muxMaxStreams,     &muxProtocol,           &enableTlsFragment,
        &tlsFragmentSize,  &tlsFragmentSleep,  &enableTlsMixedSniCase, &enableTlsPadding,
        &tlsPaddingSize,   &enableWarp,        &warpDetourMode,        &warpCleanIp,
        &warpPort,         &warpNoise,         &warpNoiseDelay};
    for (PreferenceHolder *option : stored)
        connect(option, &PreferenceHolder::changed, this, &ConfigOptions::changed);
    // Credentials signal too, so loading a non-empty one raises changed() while loadCredentials()
    // is still under way.
    for (CredentialPreference *credential : credentials())
        connect(credential, &CredentialPreference::changed, this, &ConfigOptions::changed);
}

ConfigOptions::~ConfigOptions() = default;

ConfigOptions *ConfigOptions::create(QQmlEngine *, QJSEngine *) { return AppContainer::qmlSingleton<ConfigOptions>(); }

std::unique_ptr<ConfigOptions> ConfigOptions::create(AppContainer &container) {
    return std::make_unique<ConfigOptions>(&container.get<PreferencesStore>(), container.get<SecureStore>());
}

// Both the constructor and loadCredentials() go through this list, so a credential missing from it
// would neither be read nor announce its changes. The pointers lead to members and are valid only
// as long as this object.
QList<CredentialPreference *> ConfigOptions::credentials() {
    return {&warpWireguardConfig,  &warpLicenseKey,  &warpAccountId,  &warpAccessToken,
            &warp2WireguardConfig, &warp2LicenseKey, &warp2AccountId, &warp2AccessToken};
}

// The state goes from NotLoaded through Loading to Loaded and never back. A credential that could
// not be read does not stop the others, and Loaded is reached all the same, so later calls do not
// try it again.
QCoro::Task<void> ConfigOptions::loadCredentials() {
    if (m_credentialsState == Loaded)
        co_return;
    if (m_credentialsState == Loading) {
        co_await qCoro(this, &ConfigOptions::credentialsReady);
        co_return;
    }
    // Set before the first co_await: a second caller may arrive while this one is suspended, for
    // example an assembly started by a credential's own change, and must wait rather than start
    // another read.
    m_credentialsState = Loading;
    for (CredentialPreference *credential : credentials())
        co_await credential->load();
    // Set before the signal, so that whoever it wakes already finds credentialsLoaded() true.
    m_credentialsState = Loaded;
    Q_EMIT credentialsReady();
}

// The leading :: selects the free function; without it the name would find this member, which
// takes no argument.
bool ConfigOptions::hasExperimentalFeatures() const { return ::hasExperimentalFeatures(*this); }

#include "moc_config_options.cpp"
