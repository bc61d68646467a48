#pragma once

// The user-settable options of the core, one persisted preference each, listed in the order
// in which the option set is assembled from them. Every holder lives as long as the
// container. The WARP credentials live in the secure store: they read empty until
// `loadCredentials()` has filled them.

#include "core/model/optional_range.h"
#include "core/preferences/preferences_notifier.h"
#include "engine/config_option/credential_preference.h"
#include "core/singbox/model/singbox_config_enum.h"

#include <QCoroTask>
#include <QQmlEngine>
#include <chrono>

class AppContainer;
class SecureStore;

class ConfigOptions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // The options that views edit directly.
    Q_PROPERTY(PreferenceHolder *mixedPortHolder READ mixedPortHolder CONSTANT)
    Q_PROPERTY(PreferenceHolder *tproxyPortHolder READ tproxyPortHolder CONSTANT)
public:
    // Defaults of the three options the panel's code settings may overwrite.
    static constexpr const char *kDefaultRemoteDnsAddress = "tcp://1.1.1.1";
    static constexpr const char *kDefaultDirectDnsAddress = "8.8.8.8";
    static constexpr const char *kDefaultConnectionTestUrl = "http://cp.cloudflare.com/";

    template <class T>
    using StoredAsText = PreferencesNotifier<T, QString>;  // enumerations and ranges stored as text

    ConfigOptions(PreferencesStore *store, SecureStore &secrets, QObject *parent = nullptr);
    ~ConfigOptions() override;
    static std::unique_ptr<ConfigOptions> create(AppContainer &container);
    static ConfigOptions *create(QQmlEngine *, QJSEngine *);
    PreferenceHolder *mixedPortHolder() { return &mixedPort; }
    PreferenceHolder *tproxyPortHolder() { return &tproxyPort; }

    // Reads the eight credentials from the secure store once; callers that come while the
    // read is under way wait for it. Never fails: an unreadable credential stays empty.
    QCoro::Task<void> loadCredentials();
    bool credentialsLoaded() const { return m_credentialsState == Loaded; }
    QList<CredentialPreference *> credentials();
    // TUN mode or another experimental feature is on (the connect button warns first).
    Q_INVOKABLE bool hasExperimentalFeatures() const;

    StoredAsText<ServiceMode> serviceMode;
    StoredAsText<singbox::LogLevel> logLevel;
    PreferencesNotifier<bool> resolveDestination;
    StoredAsText<IPv6Mode> ipv6Mode;
    PreferencesNotifier<QString> remoteDnsAddress;
    StoredAsText<DomainStrategy> remoteDnsDomainStrategy;
    PreferencesNotifier<QString> directDnsAddress;
    StoredAsText<DomainStrategy> directDnsDomainStrategy;
    PreferencesNotifier<qint64> mixedPort;
    PreferencesNotifier<qint64> tproxyPort;
    PreferencesNotifier<qint64> localDnsPort;
    StoredAsText<TunImplementation> tunImplementation;
    PreferencesNotifier<qint64> mtu;
    PreferencesNotifier<bool> strictRoute;
    PreferencesNotifier<QString> connectionTestUrl;
    PreferencesNotifier<std::chrono::microseconds, qint64> urlTestInterval;  // stored as whole seconds
    PreferencesNotifier<bool> enableClashApi;
    PreferencesNotifier<qint64> clashApiPort;
    PreferencesNotifier<bool> bypassLan;
    PreferencesNotifier<bool> allowConnectionFromLan;
    PreferencesNotifier<bool> enableFakeDns;
    PreferencesNotifier<bool> enableDnsRouting;
    PreferencesNotifier<bool> independentDnsCache;
    PreferencesNotifier<bool> enableMux;
    PreferencesNotifier<bool> muxPadding;
    PreferencesNotifier<qint64> muxMaxStreams;
    StoredAsText<MuxProtocol> muxProtocol;
    PreferencesNotifier<bool> enableTlsFragment;
    StoredAsText<OptionalRange> tlsFragmentSize;
    StoredAsText<OptionalRange> tlsFragmentSleep;
    PreferencesNotifier<bool> enableTlsMixedSniCase;
    PreferencesNotifier<bool> enableTlsPadding;
    StoredAsText<OptionalRange> tlsPaddingSize;
    PreferencesNotifier<bool> enableWarp;
    StoredAsText<WarpDetourMode> warpDetourMode;
    CredentialPreference warpWireguardConfig;
    CredentialPreference warpLicenseKey;
    CredentialPreference warpAccountId;
    CredentialPreference warpAccessToken;
    PreferencesNotifier<QString> warpCleanIp;
    PreferencesNotifier<qint64> warpPort;
    StoredAsText<OptionalRange> warpNoise;
    StoredAsText<OptionalRange> warpNoiseDelay;
    CredentialPreference warp2WireguardConfig;
    CredentialPreference warp2LicenseKey;
    CredentialPreference warp2AccountId;
    CredentialPreference warp2AccessToken;

Q_SIGNALS:
    void credentialsReady();
    // Any option changed (after its holder shows the new value).
    void changed();

private:
    enum CredentialsState { NotLoaded, Loading, Loaded };
    CredentialsState m_credentialsState = NotLoaded;
};
