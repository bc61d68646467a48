#include "core/singbox/model/singbox_config_option.h"

#include "core/utils/interval_converter.h"
#include "core/utils/value_text.h"

#include <QHashFunctions>

namespace {
using ordered_json = nlohmann::ordered_json;

std::string stdText(const QString &text) { return text.toStdString(); }

// A range goes into option JSON as its text form.
std::string rangeJson(const OptionalRange &range) { return stdText(range.format()); }

template <TabledEnum E>
std::string keyJson(E value) {
    return stdText(enumKey(value));
}

QString maskedText(const QString &credential) {
    return credential.isEmpty() ? credential : QString::fromLatin1(kMaskedCredential);
}

size_t hashOfJson(const ordered_json &json, size_t seed) { return qHash(QByteArray::fromStdString(json.dump()), seed); }
}  // namespace

ordered_json SingboxMuxOption::toJson() const {
    ordered_json j = ordered_json::object();
    j["enable"] = enable;
    j["padding"] = padding;
    j["max-streams"] = maxStreams;
    j["protocol"] = keyJson(protocol);
    return j;
}

QString SingboxMuxOption::toString() const {
    return FieldsText(QStringLiteral("SingboxMuxOption"))
        .add("enable", enable)
        .add("padding", padding)
        .add("maxStreams", maxStreams)
        .add("protocol", textForm(protocol))
        .text();
}

ordered_json SingboxTlsTricks::toJson() const {
    ordered_json j = ordered_json::object();
    j["enable-fragment"] = enableFragment;
    j["fragment-size"] = rangeJson(fragmentSize);
    j["fragment-sleep"] = rangeJson(fragmentSleep);
    j["mixed-sni-case"] = mixedSniCase;
    j["enable-padding"] = enablePadding;
    j["padding-size"] = rangeJson(paddingSize);
    return j;
}

QString SingboxTlsTricks::toString() const {
    return FieldsText(QStringLiteral("SingboxTlsTricks"))
        .add("enableFragment", enableFragment)
        .add("fragmentSize", fragmentSize.toString())
        .add("fragmentSleep", fragmentSleep.toString())
        .add("mixedSniCase", mixedSniCase)
        .add("enablePadding", enablePadding)
        .add("paddingSize", paddingSize.toString())
        .text();
}

ordered_json SingboxWarpOption::toJson(bool masked) const {
    const auto credential = [masked](const QString &value) { return stdText(masked ? maskedText(value) : value); };
    ordered_json j = ordered_json::object();
    j["enable"] = enable;
    j["mode"] = keyJson(mode);
    j["wireguard-config"] = credential(wireguardConfig);
    j["license-key"] = credential(licenseKey);
    j["account-id"] = credential(accountId);
    j["access-token"] = credential(accessToken);
    j["clean-ip"] = stdText(cleanIp);
    j["clean-port"] = cleanPort;
    j["noise"] = rangeJson(noise);
    j["noise-delay"] = rangeJson(noiseDelay);
    return j;
}

QString SingboxWarpOption::toString() const {
    return FieldsText(QStringLiteral("SingboxWarpOption"))
        .add("enable", enable)
        .add("mode", textForm(mode))
        .add("wireguardConfig", maskedText(wireguardConfig))
        .add("licenseKey", maskedText(licenseKey))
        .add("accountId", maskedText(accountId))
        .add("accessToken", maskedText(accessToken))
        .add("cleanIp", cleanIp)
        .add("cleanPort", cleanPort)
        .add("noise", noise.toString())
        .add("noiseDelay", noiseDelay.toString())
        .text();
}

ordered_json SingboxRule::toJson() const {
    const auto optional = [](const std::optional<QString> &value) -> ordered_json {
        return value ? ordered_json(stdText(*value)) : ordered_json(nullptr);
    };
    ordered_json j = ordered_json::object();
    j["domains"] = stdText(domains);
    j["ip"] = stdText(ip);
    j["port"] = optional(port);
    j["protocol"] = optional(protocol);
    j["network"] = keyJson(network);
    j["outbound"] = keyJson(outbound);
    return j;
}

QString SingboxRule::toString() const {
    return FieldsText(QStringLiteral("SingboxRule"))
        .add("domains", domains)
        .add("ip", ip)
        .add("port", port)
        .add("protocol", protocol)
        .add("network", textForm(network))
        .add("outbound", textForm(outbound))
        .text();
}

ordered_json SingboxConfigOption::toJson(bool masked) const {
    ordered_json ruleList = ordered_json::array();
    for (const auto &rule : rules)
        ruleList.push_back(rule.toJson());
    ordered_json j = ordered_json::object();
    j["execute-config-as-is"] = executeConfigAsIs;
    j["log-level"] = keyJson(logLevel);
    j["resolve-destination"] = resolveDestination;
    j["ipv6-mode"] = keyJson(ipv6Mode);
    j["remote-dns-address"] = stdText(remoteDnsAddress);
    j["remote-dns-domain-strategy"] = keyJson(remoteDnsDomainStrategy);
    j["direct-dns-address"] = stdText(directDnsAddress);
    j["direct-dns-domain-strategy"] = keyJson(directDnsDomainStrategy);
    j["mixed-port"] = mixedPort;
    j["tproxy-port"] = tproxyPort;
    j["local-dns-port"] = localDnsPort;
    j["tun-implementation"] = keyJson(tunImplementation);
    j["mtu"] = mtu;
    j["strict-route"] = strictRoute;
    j["connection-test-url"] = stdText(connectionTestUrl);
    j["url-test-interval"] = IntervalInSecondsConverter::toSeconds(urlTestInterval);
    j["enable-clash-api"] = enableClashApi;
    j["clash-api-port"] = clashApiPort;
    j["enable-tun"] = enableTun;
    j["enable-tun-service"] = enableTunService;
    j["set-system-proxy"] = setSystemProxy;
    j["bypass-lan"] = bypassLan;
    j["allow-connection-from-lan"] = allowConnectionFromLan;
    j["enable-fake-dns"] = enableFakeDns;
    j["enable-dns-routing"] = enableDnsRouting;
    j["independent-dns-cache"] = independentDnsCache;
    j["geoip-path"] = stdText(geoipPath);
    j["geosite-path"] = stdText(geositePath);
    j["rules"] = std::move(ruleList);
    j["mux"] = mux.toJson();
    j["tls-tricks"] = tlsTricks.toJson();
    j["warp"] = warp.toJson(masked);
    j["warp2"] = warp2.toJson(masked);
    return j;
}

QString SingboxConfigOption::toCompactJson() const { return QString::fromStdString(toJson().dump()); }

QString SingboxConfigOption::format() const { return QString::fromStdString(toJson(true).dump(2)); }

QString SingboxConfigOption::toString() const {
    QStringList ruleTexts;
    for (const auto &rule : rules)
        ruleTexts << rule.toString();
    return FieldsText(QStringLiteral("SingboxConfigOption"))
        .add("executeConfigAsIs", executeConfigAsIs)
        .add("logLevel", textForm(logLevel))
        .add("resolveDestination", resolveDestination)
        .add("ipv6Mode", textForm(ipv6Mode))
        .add("remoteDnsAddress", remoteDnsAddress)
        .add("remoteDnsDomainStrategy", textForm(remoteDnsDomainStrategy))
        .add("directDnsAddress", directDnsAddress)
        .add("directDnsDomainStrategy", textForm(directDnsDomainStrategy))
        .add("mixedPort", mixedPort)
        .add("tproxyPort", tproxyPort)
        .add("localDnsPort", localDnsPort)
        .add("tunImplementation", textForm(tunImplementation))
        .add("mtu", mtu)
        .add("strictRoute", strictRoute)
        .add("connectionTestUrl", connectionTestUrl)
        .add("urlTestInterval", durationText(urlTestInterval))
        .add("enableClashApi", enableClashApi)
        .add("clashApiPort", clashApiPort)
        .add("enableTun", enableTun)
        .add("enableTunService", enableTunService)
        .add("setSystemProxy", setSystemProxy)
        .add("bypassLan", bypassLan)
        .add("allowConnectionFromLan", allowConnectionFromLan)
        .add("enableFakeDns", enableFakeDns)
        .add("enableDnsRouting", enableDnsRouting)
        .add("independentDnsCache", independentDnsCache)
        .add("geoipPath", geoipPath)
        .add("geositePath", geositePath)
        .add("rules", u'[' + ruleTexts.join(QStringLiteral(", ")) + u']')
        .add("mux", mux.toString())
        .add("tlsTricks", tlsTricks.toString())
        .add("warp", warp.toString())
        .add("warp2", warp2.toString())
        .text();
}

size_t qHash(const SingboxMuxOption &value, size_t seed) { return hashOfJson(value.toJson(), seed); }
size_t qHash(const SingboxTlsTricks &value, size_t seed) { return hashOfJson(value.toJson(), seed); }
size_t qHash(const SingboxWarpOption &value, size_t seed) { return hashOfJson(value.toJson(), seed); }
size_t qHash(const SingboxRule &value, size_t seed) { return hashOfJson(value.toJson(), seed); }
size_t qHash(const SingboxConfigOption &value, size_t seed) { return hashOfJson(value.toJson(), seed); }
