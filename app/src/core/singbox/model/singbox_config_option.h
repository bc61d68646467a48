#pragma once

// The option set handed to the core around a profile's configuration. Values only: they are
// written as JSON (member order is part of the format) and never read back.

#include "core/model/optional_range.h"
#include "core/singbox/model/singbox_config_enum.h"

#include <QList>
#include <QString>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

struct SingboxMuxOption {
    bool enable = false;
    bool padding = false;
    qint64 maxStreams = 0;
    MuxProtocol protocol = MuxProtocol::h2mux;

    nlohmann::ordered_json toJson() const;
    QString toString() const;
    bool operator==(const SingboxMuxOption &) const = default;
};

struct SingboxTlsTricks {
    bool enableFragment = false;
    OptionalRange fragmentSize;
    OptionalRange fragmentSleep;
    bool mixedSniCase = false;
    bool enablePadding = false;
    OptionalRange paddingSize;

    nlohmann::ordered_json toJson() const;
    QString toString() const;
    bool operator==(const SingboxTlsTricks &) const = default;
};

struct SingboxWarpOption {
    bool enable = false;
    WarpDetourMode mode = WarpDetourMode::proxyOverWarp;
    QString wireguardConfig;  // credential
    QString licenseKey;       // credential
    QString accountId;        // credential
    QString accessToken;      // credential
    QString cleanIp;
    qint64 cleanPort = 0;
    OptionalRange noise;
    OptionalRange noiseDelay;

    // masked: the four credentials carry a mask in place of a non-empty value (for logs).
    nlohmann::ordered_json toJson(bool masked = false) const;
    QString toString() const;  // credentials masked
    bool operator==(const SingboxWarpOption &) const = default;
};

struct SingboxRule {
    QString domains;
    QString ip;
    std::optional<QString> port;      // JSON null when absent
    std::optional<QString> protocol;  // JSON null when absent
    RuleNetwork network = RuleNetwork::tcpAndUdp;
    RuleOutbound outbound = RuleOutbound::proxy;

    nlohmann::ordered_json toJson() const;
    QString toString() const;
    bool operator==(const SingboxRule &) const = default;
};

struct SingboxConfigOption {
    bool executeConfigAsIs = false;
    singbox::LogLevel logLevel = singbox::LogLevel::warn;
    bool resolveDestination = false;
    IPv6Mode ipv6Mode = IPv6Mode::disable;
    QString remoteDnsAddress;
    DomainStrategy remoteDnsDomainStrategy = DomainStrategy::auto_;
    QString directDnsAddress;
    DomainStrategy directDnsDomainStrategy = DomainStrategy::auto_;
    qint64 mixedPort = 0;
    qint64 tproxyPort = 0;
    qint64 localDnsPort = 0;
    TunImplementation tunImplementation = TunImplementation::mixed;
    qint64 mtu = 0;
    bool strictRoute = false;
    QString connectionTestUrl;
    std::chrono::microseconds urlTestInterval{0};
    bool enableClashApi = false;
    qint64 clashApiPort = 0;
    bool enableTun = false;
    bool enableTunService = false;
    bool setSystemProxy = false;
    bool bypassLan = false;
    bool allowConnectionFromLan = false;
    bool enableFakeDns = false;
    bool enableDnsRouting = false;
    bool independentDnsCache = false;
    QString geoipPath;
    QString geositePath;
    QList<SingboxRule> rules;
    SingboxMuxOption mux;
    SingboxTlsTricks tlsTricks;
    SingboxWarpOption warp;
    SingboxWarpOption warp2;

    // The 33 members in field order; credentials masked only when asked (log output).
    nlohmann::ordered_json toJson(bool masked = false) const;
    // The compact text handed to the core (real credentials).
    QString toCompactJson() const;
    // Indented by two spaces, WARP credentials masked: for the log.
    QString format() const;
    QString toString() const;  // credentials masked
    bool operator==(const SingboxConfigOption &) const = default;
};

// What stands in for a non-empty credential in logged forms.
inline constexpr const char *kMaskedCredential = "[redacted]";

size_t qHash(const SingboxMuxOption &value, size_t seed = 0);
size_t qHash(const SingboxTlsTricks &value, size_t seed = 0);
size_t qHash(const SingboxWarpOption &value, size_t seed = 0);
size_t qHash(const SingboxRule &value, size_t seed = 0);
size_t qHash(const SingboxConfigOption &value, size_t seed = 0);

template <> struct TypeNameOf<SingboxConfigOption> { static QString name() { return QStringLiteral("SingboxConfigOption"); } };
