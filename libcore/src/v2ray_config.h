// The outbounds of a configuration that v2ray carries for the core (Shadowsocks with an
// AEAD method, VMess, VLESS without flow, Trojan; TCP or WebSocket, with or without TLS),
// and the configuration of the v2ray child that carries them: one SOCKS5 inbound with a
// user and password of its own on 127.0.0.1 for each, routed to that outbound only.
#pragma once

#include "options.h"
#include "router.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace core {

using ojson = nlohmann::ordered_json;

// Shadowsocks, VMess, VLESS and Trojan: the protocols that only v2ray carries here.
bool carriedByV2ray(const std::string& type);

// One outbound of the core configuration as a v2ray outbound (without its tag). Answers
// "" or why v2ray cannot carry it, naming the field and, unless it is a secret, its value.
// `secrets` gets the passwords and user ids it holds.
std::string toV2rayOutbound(const ojson& outbound, ojson& out, std::vector<std::string>& secrets);

struct V2rayPlan {
    struct Handed {
        std::string tag;
        ojson outbound;  // the v2ray outbound
    };
    std::vector<Handed> handed;
    struct Refused {
        std::string tag;
        std::string type;
        std::string reason;
    };
    std::vector<Refused> refused;
    std::vector<std::string> secrets;  // every password and user id in `handed`
};

// Sorts the outbounds of a checked core configuration into those v2ray carries and
// those of its protocols it cannot carry.
V2rayPlan planV2ray(const ojson& config);

// The child's configuration: inbound i (relays[i]) leads to plan.handed[i] only. Its log
// goes to standard output at "debug" when the core logs at debug level, else "warning".
ojson v2rayConfig(const V2rayPlan& plan, const std::vector<Relay>& relays, LogLevel coreLevel);

// Fresh user names and passwords for the relays (random, 32 hex digits each).
std::string randomToken();

}  // namespace core
