/*
 * Turns the text of an option set into CoreOptions and refuses it at the first value that is
 * missing or not acceptable. The text is parsed within the small JSON bounds, then the read
 * helpers fetch the members one at a time and throw an OptionError that names the member's path.
 * The public readOptions turns that exception into a returned message. Many values are read just
 * to be checked and their results are dropped, while the rest are stored in CoreOptions. Members
 * nobody asks for are ignored.
 */
#include "options.h"

#include "text.h"

#include <nlohmann/json.hpp>

#include <initializer_list>

namespace core {

namespace {

using json = nlohmann::ordered_json;

// Carries the finished message from the helpers to the public readOptions, which catches this type
// alone.
struct OptionError {
    std::string text;
};

// The result refers into `obj`, which must outlive it. A member set to null counts as present;
// refusing it is left to the caller. Prefix "warp." with key "mode" gives "warp.mode: missing".
const json& member(const json& obj, const std::string& prefix, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end()) throw OptionError{prefix + key + ": missing"};
    return *it;
}

bool readBool(const json& obj, const std::string& prefix, const char* key) {
    const json& v = member(obj, prefix, key);
    if (!v.is_boolean()) throw OptionError{prefix + key + ": must be true or false"};
    return v.get<bool>();
}

std::string readText(const json& obj, const std::string& prefix, const char* key) {
    const json& v = member(obj, prefix, key);
    if (!v.is_string()) throw OptionError{prefix + key + ": must be a text"};
    return v.get<std::string>();
}

// `range` is only the wording for the message, so it has to be kept in step with `lo` and `hi`.
int64_t readInt(const json& obj, const std::string& prefix, const char* key, int64_t lo, int64_t hi, const char* range) {
    const json& v = member(obj, prefix, key);
    // A number written with a fraction, such as 5.0, is held as floating point and refused here.
    if (!v.is_number_integer()) throw OptionError{prefix + key + ": must be a whole number"};
    // An unsigned value above INT64_MAX would turn negative in the conversion. It is capped
    // instead, so that 9223372036854775808 fails an upper bound such as 65535 with the range
    // message.
    int64_t n = v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : v.get<int64_t>();
    if (n < lo || n > hi) throw OptionError{prefix + key + ": must be " + range};
    return n;
}

int readPort(const json& obj, const std::string& prefix, const char* key, bool zeroAllowed = false) {
    // The bounds keep the value within 0 to 65535, so the narrowing to int loses nothing.
    return static_cast<int>(readInt(obj, prefix, key, zeroAllowed ? 0 : 1, 65535,
                                    zeroAllowed ? "a port from 0 to 65535" : "a port from 1 to 65535"));
}

// The match is exact, including case. A value that is not a string gets the same message as an
// unknown one, for example: must be one of "", "tcp", "udp".
std::string readEnum(const json& obj, const std::string& prefix, const char* key, std::initializer_list<const char*> allowed) {
    const json& v = member(obj, prefix, key);
    if (v.is_string()) {
        for (const char* a : allowed) {
            if (v.get<std::string>() == a) return a;
        }
    }
    std::string list;
    for (const char* a : allowed) {
        // The quotes make the list non-empty even after an allowed value of "", so the comma is
        // not missed.
        if (!list.empty()) list += ", ";
        list += std::string("\"") + a + "\"";
    }
    throw OptionError{prefix + key + ": must be one of " + list};
}

// "", "a" or "a-b" with decimal whole numbers.
void readRange(const json& obj, const std::string& prefix, const char* key) {
    std::string text = readText(obj, prefix, key);
    if (text.empty()) return;
    auto parts = split(text, '-');
    // "10-100" gives two parts and "10" one; "1-2-3" gives three and is refused.
    bool ok = parts.size() <= 2;
    for (auto part : parts) ok = ok && parseInt(part, 0, INT32_MAX).has_value();
    if (!ok) throw OptionError{prefix + key + ": must be a range such as 10-100"};
}

const json& readObject(const json& obj, const std::string& prefix, const char* key) {
    const json& v = member(obj, prefix, key);
    if (!v.is_object()) throw OptionError{prefix + key + ": must be an object"};
    return v;
}

// Checks one of the two sections of the same shape, and keeps nothing. The members must be present
// and well formed even when "enable" is false.
void readWarp(const json& obj, const char* key) {
    const json& w = readObject(obj, "", key);
    std::string p = std::string(key) + ".";
    readBool(w, p, "enable");
    readEnum(w, p, "mode", {"proxy_over_warp", "warp_over_proxy"});
    for (const char* k : {"wireguard-config", "license-key", "account-id", "access-token", "clean-ip"}) readText(w, p, k);
    // Here 0 is accepted, unlike for the other ports of the option set.
    readPort(w, p, "clean-port", true);
    readRange(w, p, "noise");
    readRange(w, p, "noise-delay");
}

// The order of the reads decides which problem is reported when there are several. The result is
// built in a local object, so a throw hands out nothing half filled.
CoreOptions readOptions(const json& o) {
    if (!o.is_object()) throw OptionError{"the option set is not a JSON object"};
    CoreOptions out;
    readBool(o, "", "execute-config-as-is");
    std::string level = readEnum(o, "", "log-level", {"trace", "debug", "info", "warn", "error", "fatal", "panic"});
    // Finds the level by comparing names from 0 up to panic, so the list above must agree with
    // logLevelName. A text accepted there but unknown here would leave the default level in place.
    for (int l = 0; l <= static_cast<int>(LogLevel::panic); ++l) {
        if (level == logLevelName(static_cast<LogLevel>(l))) out.logLevel = static_cast<LogLevel>(l);
    }
    readBool(o, "", "resolve-destination");
    readEnum(o, "", "ipv6-mode", {"ipv4_only", "prefer_ipv4", "prefer_ipv6", "ipv6_only"});
    if (trim(readText(o, "", "remote-dns-address")).empty()) throw OptionError{"remote-dns-address: must not be blank"};
    readEnum(o, "", "remote-dns-domain-strategy", {"", "prefer_ipv6", "prefer_ipv4", "ipv4_only", "ipv6_only"});
    if (trim(readText(o, "", "direct-dns-address")).empty()) throw OptionError{"direct-dns-address: must not be blank"};
    readEnum(o, "", "direct-dns-domain-strategy", {"", "prefer_ipv6", "prefer_ipv4", "ipv4_only", "ipv6_only"});
    out.mixedPort = readPort(o, "", "mixed-port");
    readPort(o, "", "tproxy-port");
    readPort(o, "", "local-dns-port");
    readEnum(o, "", "tun-implementation", {"mixed", "system", "gvisor"});
    // Any 32-bit whole number passes, negative ones included.
    readInt(o, "", "mtu", INT32_MIN, INT32_MAX, "a whole number");
    readBool(o, "", "strict-route");
    out.connectionTestUrl = readText(o, "", "connection-test-url");
    // The check trims its own view of the text, while the stored address keeps its surrounding
    // blanks; code that uses it has to go through splitTestUrl or trim it too.
    if (!splitTestUrl(out.connectionTestUrl))
        throw OptionError{"connection-test-url: must be an http, https or ftp address"};
    out.urlTestIntervalSeconds = static_cast<long>(readInt(o, "", "url-test-interval", 0, INT32_MAX, "zero or more seconds"));
    readBool(o, "", "enable-clash-api");
    readPort(o, "", "clash-api-port");
    out.enableTun = readBool(o, "", "enable-tun");
    out.enableTunService = readBool(o, "", "enable-tun-service");
    out.setSystemProxy = readBool(o, "", "set-system-proxy");
    // The bools are added as 0 or 1, so none or one may be set. The message starts with enable-tun
    // whichever two are in conflict.
    if (int(out.enableTun) + int(out.enableTunService) + int(out.setSystemProxy) > 1)
        throw OptionError{"enable-tun: at most one of enable-tun, enable-tun-service and set-system-proxy may be true"};
    readBool(o, "", "bypass-lan");
    out.allowConnectionFromLan = readBool(o, "", "allow-connection-from-lan");
    readBool(o, "", "enable-fake-dns");
    readBool(o, "", "enable-dns-routing");
    readBool(o, "", "independent-dns-cache");
    out.geoipPath = readText(o, "", "geoip-path");
    out.geositePath = readText(o, "", "geosite-path");

    const json& rules = member(o, "", "rules");
    if (!rules.is_array()) throw OptionError{"rules: must be a list"};
    // An empty list passes. The index goes into the path, so a bad value in the third rule is
    // reported as "rules[2].network".
    for (size_t i = 0; i < rules.size(); ++i) {
        std::string p = "rules[" + std::to_string(i) + "].";
        if (!rules[i].is_object()) throw OptionError{"rules[" + std::to_string(i) + "]: must be an object"};
        readText(rules[i], p, "domains");
        readText(rules[i], p, "ip");
        // For "port" and "protocol" only presence is checked; a value of any type passes.
        member(rules[i], p, "port");
        member(rules[i], p, "protocol");
        readEnum(rules[i], p, "network", {"", "tcp", "udp"});
        readEnum(rules[i], p, "outbound", {"proxy", "bypass", "block"});
    }

    const json& mux = readObject(o, "", "mux");
    readBool(mux, "mux.", "enable");
    readBool(mux, "mux.", "padding");
    readInt(mux, "mux.", "max-streams", 1, INT32_MAX, "greater than 0");
    readEnum(mux, "mux.", "protocol", {"h2mux", "smux", "yamux"});

    const json& tls = readObject(o, "", "tls-tricks");
    readBool(tls, "tls-tricks.", "enable-fragment");
    readRange(tls, "tls-tricks.", "fragment-size");
    readRange(tls, "tls-tricks.", "fragment-sleep");
    readBool(tls, "tls-tricks.", "mixed-sni-case");
    readBool(tls, "tls-tricks.", "enable-padding");
    readRange(tls, "tls-tricks.", "padding-size");

    readWarp(o, "warp");
    readWarp(o, "warp2");
    return out;
}

}  // namespace

std::optional<LinkParts> splitTestUrl(std::string_view text) {
    text = trim(text);
    // The client also accepts an address without a scheme ("//host/path"); it is read as http.
    auto parts = startsWith(text, "//") ? splitLink("http:" + std::string(text)) : splitLink(text);
    // A link that splits but names no host is refused as well, since there would be nothing to
    // connect to.
    if (!parts || parts->host.empty()) return std::nullopt;
    if (parts->scheme != "http" && parts->scheme != "https" && parts->scheme != "ftp") return std::nullopt;
    return parts;
}

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::trace: return "trace";
        case LogLevel::debug: return "debug";
        case LogLevel::info: return "info";
        case LogLevel::warn: return "warn";
        case LogLevel::error: return "error";
        case LogLevel::fatal: return "fatal";
        case LogLevel::panic: return "panic";
    }
    // Reached when a number outside the enumeration has been cast to LogLevel.
    return "warn";
}

ParsedJson parseOptionSet(std::string_view json) { return parseJson(json, kSmallJsonBounds); }

std::string readOptions(std::string_view text, CoreOptions& out) { return readOptions(parseOptionSet(text), out); }

// `out` is assigned only after the whole set has been read, so on a failure it keeps its earlier
// contents. An empty answer means success.
std::string readOptions(const ParsedJson& parsed, CoreOptions& out) {
    // Comes first because `value` is discarded when there is a problem. The problem text completes
    // the sentence, as in "the option set is not valid JSON".
    if (!parsed.ok()) return "invalid options: the option set " + parsed.problem;
    try {
        out = readOptions(parsed.value);
        return {};
    } catch (const OptionError& e) {
        return "invalid options: " + e.text;
    }
}

}  // namespace core
