/*
 * Translates outbounds of the core configuration into v2ray's JSON and builds the configuration of
 * the child that runs them. planV2ray passes each outbound of a carried protocol to
 * toV2rayOutbound, which takes transport and TLS from streamSettings for all but Shadowsocks.
 * Problems come back as strings: empty means success, anything else is the reason kept in the
 * refused list. v2rayConfig then pairs the handed outbounds with relays by index alone, so the
 * order of both lists matters.
 */
#include "v2ray_config.h"

#include "text.h"

#include <sys/random.h>

#include <cctype>
#include <cerrno>
#include <random>
#include <cstdio>

namespace core {

namespace {

// Entries of both lists must be lower case: the configured value goes through toLower before it is
// compared with them.
const char* const kShadowsocksMethods[] = {"aes-128-gcm", "aes-256-gcm", "chacha20-ietf-poly1305", "chacha20-poly1305"};
const char* const kVmessSecurities[] = {"auto", "none", "zero", "aes-128-gcm", "chacha20-poly1305"};

template <size_t N>
bool oneOf(const std::string& value, const char* const (&list)[N]) {
    for (const char* item : list) {
        if (value == item) return true;
    }
    return false;
}

// A missing key and a value of another type both give "", so a numeric "uuid" is reported as
// missing.
std::string text(const ojson& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only an object whose "enabled" is the boolean true counts. "tls": true, or a "tls" object
// without "enabled", is off.
bool enabled(const ojson& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_object()) return false;
    auto on = it->find("enabled");
    return on != it->end() && on->is_boolean() && on->get<bool>();
}

// A value named in a refusal: never a secret, and kept short.
std::string shown(const std::string& value) {
    // Shortened first and repaired second: the cut at 64 bytes can split a UTF-8 character, and
    // sanitizeUtf8 then replaces the broken rest.
    std::string v = sanitizeUtf8(value.size() > 64 ? value.substr(0, 64) + "..." : value);
    return "\"" + v + "\"";
}

std::string notCarried(const std::string& what) { return "v2ray 4.34 does not carry " + what; }

bool isUuid(const std::string& s) {
    if (s.size() != 36) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        // The 8-4-4-4-12 layout puts its dashes at these four offsets; the other 32 characters
        // must be hex digits. No version or variant bits are looked at.
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? s[i] != '-' : !std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
    }
    return true;
}

std::vector<std::string> textList(const ojson& o, const char* key) {
    std::vector<std::string> out;
    auto it = o.find(key);
    if (it == o.end()) return out;
    if (it->is_string()) {
        for (auto part : split(it->get<std::string>(), ',')) {
            if (auto t = trim(part); !t.empty()) out.emplace_back(t);
        }
    } else if (it->is_array()) {
        // Elements that are empty or not strings are dropped without a refusal.
        for (const auto& v : *it) {
            if (v.is_string() && !v.get<std::string>().empty()) out.push_back(v.get<std::string>());
        }
    }
    return out;
}

// "streamSettings": the transport (TCP or WebSocket) and TLS.
std::string streamSettings(const ojson& o, ojson& stream) {
    // Assigned whole, so nothing the caller left in stream survives. An absent or empty
    // "transport" keeps this TCP default.
    stream = {{"network", "tcp"}};
    if (auto t = o.find("transport"); t != o.end() && t->is_object() && !t->empty()) {
        std::string type = text(*t, "type");
        if (type != "ws") return notCarried("the transport " + shown(type.empty() ? "?" : type));
        ojson ws = ojson::object();
        if (std::string path = text(*t, "path"); !path.empty()) ws["path"] = path;
        if (auto h = t->find("headers"); h != t->end() && h->is_object()) {
            ojson headers = ojson::object();
            for (auto it = h->begin(); it != h->end(); ++it) {
                // A header may be a string or a list; of a list only the first value is passed on,
                // and a header that fits neither form is left out.
                if (it->is_string()) headers[it.key()] = it->get<std::string>();
                else if (it->is_array() && !it->empty() && it->front().is_string()) headers[it.key()] = it->front();
            }
            if (!headers.empty()) ws["headers"] = headers;
        }
        if (auto early = t->find("max_early_data"); early != t->end() && early->is_number_integer() && early->get<int64_t>() > 0) {
            // Capped rather than refused: 100000 becomes 65536. Zero, a negative number or a
            // non-integer leaves early data out, and the header name with it.
            ws["maxEarlyData"] = std::min<int64_t>(early->get<int64_t>(), 65536);
            if (std::string name = text(*t, "early_data_header_name"); !name.empty()) ws["earlyDataHeaderName"] = name;
        }
        stream["network"] = "ws";
        stream["wsSettings"] = ws;
    }
    // Stands before the return for plain connections, so multiplexing is refused with and without
    // TLS.
    if (enabled(o, "multiplex")) return notCarried("the field \"multiplex\"");
    if (!enabled(o, "tls")) return {};
    // Needs the check above: operator[] on a const object must not be given a missing key, and
    // enabled has shown that "tls" exists and is an object.
    const ojson& tls = o["tls"];
    // From here on, TLS options with no counterpart in the result are refused by name instead of
    // dropped, since leaving one out would silently change how the connection is made or checked.
    if (enabled(tls, "reality")) return notCarried("Reality (the field \"tls.reality\")");
    if (enabled(tls, "ech")) return notCarried("the field \"tls.ech\"");
    // An array counts even when it is empty; a string only when it holds something.
    if (!text(tls, "certificate").empty() || (tls.contains("certificate") && tls["certificate"].is_array()))
        return notCarried("the field \"tls.certificate\"");
    if (!text(tls, "certificate_path").empty()) return notCarried("the field \"tls.certificate_path\"");
    if (auto d = tls.find("disable_sni"); d != tls.end() && d->is_boolean() && d->get<bool>())
        return notCarried("the field \"tls.disable_sni\"");
    // A uTLS fingerprint only changes how the handshake looks; v2ray 4.34 has none and
    // uses its own.
    ojson settings = ojson::object();
    // The optional settings are written only when set, so v2ray's own defaults apply to the rest.
    if (std::string sni = text(tls, "server_name"); !sni.empty()) settings["serverName"] = sni;
    if (auto insecure = tls.find("insecure"); insecure != tls.end() && insecure->is_boolean() && insecure->get<bool>())
        settings["allowInsecure"] = true;
    if (auto alpn = textList(tls, "alpn"); !alpn.empty()) settings["alpn"] = alpn;
    stream["security"] = "tls";
    stream["tlsSettings"] = settings;
    return {};
}

std::string userId(const ojson& o, std::string& uuid) {
    uuid = text(o, "uuid");
    if (uuid.empty()) return "the field \"uuid\" is missing";
    // The value is not shown in the reason, because user ids count as secrets here.
    if (!isUuid(uuid)) return notCarried("a \"uuid\" that is not a UUID");
    return {};
}

}  // namespace

// planV2ray skips types that fail this test, so they appear neither as handed nor as refused. A
// type added here also needs a branch in toV2rayOutbound, or it is refused there.
bool carriedByV2ray(const std::string& type) {
    return type == "shadowsocks" || type == "vmess" || type == "vless" || type == "trojan";
}

// out and secrets are written only after the last check that can refuse, so a refusal leaves both
// as they were.
std::string toV2rayOutbound(const ojson& o, ojson& out, std::vector<std::string>& secrets) {
    std::string type = text(o, "type");
    std::string server = text(o, "server");
    int port = 0;
    // A missing port or one written as a string stays 0 and fails the range check below.
    if (auto p = o.find("server_port"); p != o.end() && p->is_number_integer()) port = p->get<int>();
    if (server.empty() || port < 1 || port > 65535) return "the server or port is not valid";
    ojson stream;
    if (type == "shadowsocks") {
        std::string method = toLower(text(o, "method"));
        if (!oneOf(method, kShadowsocksMethods)) return notCarried("the method " + shown(method));
        if (!text(o, "plugin").empty()) return notCarried("the field \"plugin\"");
        std::string password = text(o, "password");
        if (password.empty()) return "the field \"password\" is missing";
        // Checked here as well, because this branch returns without reaching the same check in
        // streamSettings.
        if (enabled(o, "multiplex")) return notCarried("the field \"multiplex\"");
        secrets.push_back(password);
        out = {{"protocol", "shadowsocks"},
               {"settings", {{"servers", ojson::array({{{"address", server}, {"port", port}, {"method", method}, {"password", password}}})}}}};
        return {};
    }
    if (std::string problem = streamSettings(o, stream); !problem.empty()) return problem;
    if (type == "vmess" || type == "vless") {
        std::string uuid;
        if (std::string problem = userId(o, uuid); !problem.empty()) return problem;
        ojson user{{"id", uuid}};
        if (type == "vmess") {
            std::string security = toLower(text(o, "security"));
            // The default is filled in before the list check, which would refuse an empty string.
            if (security.empty()) security = "auto";
            if (!oneOf(security, kVmessSecurities)) return notCarried("the security " + shown(security));
            int64_t alterId = 0;
            if (auto a = o.find("alter_id"); a != o.end() && a->is_number_integer()) alterId = a->get<int64_t>();
            // The range of an unsigned 16-bit number; an absent or non-integer "alter_id" passes
            // as 0.
            if (alterId < 0 || alterId > 65535) return notCarried("the \"alter_id\" " + std::to_string(alterId));
            user["alterId"] = alterId;
            user["security"] = security;
        } else {
            if (std::string flow = text(o, "flow"); !flow.empty()) return notCarried("the flow " + shown(flow));
            // v2ray expects this field to be spelled out for a VLESS user, with "none" as its
            // value.
            user["encryption"] = "none";
        }
        secrets.push_back(uuid);
        out = {{"protocol", type},
               {"settings", {{"vnext", ojson::array({{{"address", server}, {"port", port}, {"users", ojson::array({user})}}})}}}};
    } else if (type == "trojan") {
        std::string password = text(o, "password");
        if (password.empty()) return "the field \"password\" is missing";
        secrets.push_back(password);
        out = {{"protocol", "trojan"},
               {"settings", {{"servers", ojson::array({{{"address", server}, {"port", port}, {"password", password}}})}}}};
    } else {
        return notCarried(type.empty() ? std::string("this outbound") : type + " connections");
    }
    // Shared by VMess, VLESS and Trojan; the Shadowsocks branch has returned by now, so its
    // outbound has no "streamSettings".
    out["streamSettings"] = stream;
    return {};
}

V2rayPlan planV2ray(const ojson& config) {
    V2rayPlan plan;
    auto list = config.find("outbounds");
    // A configuration without an "outbounds" array gives an empty plan, not an error.
    if (list == config.end() || !list->is_array()) return plan;
    for (const auto& o : *list) {
        if (!o.is_object() || !carriedByV2ray(text(o, "type"))) continue;
        ojson outbound;
        // A fresh list for each outbound, merged into the plan only once that outbound is handed
        // over.
        std::vector<std::string> secrets;
        if (std::string reason = toV2rayOutbound(o, outbound, secrets); !reason.empty()) {
            plan.refused.push_back({text(o, "tag"), text(o, "type"), std::move(reason)});
            continue;
        }
        plan.handed.push_back({text(o, "tag"), std::move(outbound)});
        for (auto& s : secrets) plan.secrets.push_back(std::move(s));
    }
    return plan;
}

ojson v2rayConfig(const V2rayPlan& plan, const std::vector<Relay>& relays, LogLevel coreLevel) {
    ojson inbounds = ojson::array(), rules = ojson::array();
    // The first outbound takes what no rule routes: nothing, as every inbound has its rule.
    ojson outbounds = ojson::array({{{"tag", "refused"}, {"protocol", "blackhole"}}});
    // Stops at the shorter list: with three handed outbounds and two relays, the third gets no
    // inbound and is left out of the child's configuration.
    for (size_t i = 0; i < plan.handed.size() && i < relays.size(); ++i) {
        std::string in = "in-" + std::to_string(i), out = "out-" + std::to_string(i);
        inbounds.push_back({{"tag", in},
                            {"listen", "127.0.0.1"},
                            {"port", relays[i].port},
                            {"protocol", "socks"},
                            {"settings",
                             {{"auth", "password"},
                              {"accounts", ojson::array({{{"user", relays[i].user}, {"pass", relays[i].password}}})},
                              {"udp", false}}}});
        // Copied because the plan is const. The tag is set here by index, so "in-0" and "out-0"
        // belong together and repeated or empty tags in the core configuration cannot clash.
        ojson outbound = plan.handed[i].outbound;
        outbound["tag"] = out;
        outbounds.push_back(std::move(outbound));
        // The rule matches on the inbound's tag alone, so the destination plays no part in
        // choosing the outbound.
        rules.push_back({{"type", "field"}, {"inboundTag", ojson::array({in})}, {"outboundTag", out}});
    }
    // A connection ends 1 s after its destination has closed it (v2ray waits 2 s). Not 0:
    // then v2ray ends the connection while the last data can still be on its way to the
    // inbound, and throws that data away.
    return {{"log", {{"loglevel", coreLevel <= LogLevel::debug ? "debug" : "warning"}, {"access", "none"}}},
            {"policy", {{"levels", {{"0", {{"uplinkOnly", 1}}}}}}},
            {"inbounds", std::move(inbounds)},
            {"outbounds", std::move(outbounds)},
            {"routing", {{"domainStrategy", "AsIs"}, {"rules", std::move(rules)}}}};
}

std::string randomToken() {
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the
        // loop goes on from got until all 16 are there.
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n > 0) {
            got += static_cast<size_t>(n);
        } else if (errno != EINTR) {
            // For any other error the remaining bytes come from std::random_device; those already
            // obtained are kept, and the outer loop then ends.
            std::random_device device;
            for (; got < sizeof bytes; ++got) bytes[got] = static_cast<unsigned char>(device());
        }
    }
    std::string out;
    char hex[3];
    for (unsigned char b : bytes) {
        // Two digits with a leading zero (0x0a gives "0a") keep the length at 32; the third char
        // of hex is for the terminating NUL.
        std::snprintf(hex, sizeof hex, "%02x", b);
        out += hex;
    }
    return out;
}

}  // namespace core
