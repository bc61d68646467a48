// The outbounds of the running configuration, the core's own groups ("select" and
// "auto") around them, the members selected in each group and the measured delays.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace core {

using ojson = nlohmann::ordered_json;

constexpr int kDelayFailed = 65535;

// A SOCKS5 inbound of the v2ray child on 127.0.0.1 that leads to one outbound only.
struct Relay {
    int port = 0;  // 0: none
    std::string user;
    std::string password;
};

struct OutboundSpec {
    std::string tag;
    std::string type;
    std::string server;
    int port = 0;
    std::string username;
    std::string password;
    bool tls = false;
    Relay relay;          // set when the v2ray child carries this outbound
    std::string refusal;  // set when v2ray cannot carry it: why
    std::vector<std::string> members;  // groups only
    std::string defaultMember;         // selectors only
    bool isGroup() const { return type == "selector" || type == "urltest"; }
};

// Checks how the groups of a configuration's "outbounds" list nest: every member and
// default names an outbound, a selector's default is one of its members, and no group
// reaches itself through its members. Answers "" or the reason.
std::string checkGroupNesting(const ojson& outbounds);

class Router {
public:
    // Builds the routing table from a core configuration; answers "" or the reason.
    std::string load(const ojson& config);

    const OutboundSpec* find(const std::string& tag) const;  // specs never change after load
    // The outbound that traffic entering `tag` ends at (groups followed to their selection).
    const OutboundSpec* resolve(const std::string& tag) const;
    // Distinct non-group outbounds reachable from a group, in member order.
    std::vector<const OutboundSpec*> leavesOf(const std::string& group) const;
    bool isGroup(const std::string& tag) const;

    // Before the service runs: the outbound is carried through the v2ray child, or
    // connections through it are refused for `reason`.
    void carryThrough(const std::string& tag, Relay relay);
    void refuse(const std::string& tag, std::string reason);

    std::string select(const std::string& group, const std::string& member);  // "" or the reason
    void setDelay(const std::string& tag, int delayMs);

    // The groups message: every group with all its members, or with only the selected one.
    std::string groupsMessage(bool activeOnly) const;

private:
    // What every outbound resolves to under one state of selections and delays, worked
    // out once over the groups in nesting order (members before their groups).
    struct Resolution {
        std::vector<size_t> chosen;  // the selected member of a group; itself otherwise
        std::vector<size_t> leaf;    // the non-group outbound it ends at
        std::vector<int> delay;      // the delay of that outbound
    };
    std::shared_ptr<const Resolution> resolution() const;
    Resolution compute(const std::vector<size_t>& selected, const std::vector<int>& delays) const;
    const size_t* indexOf(const std::string& tag) const;

    // Set by load and unchanged afterwards.
    std::vector<OutboundSpec> outbounds_;
    std::map<std::string, size_t> index_;
    std::vector<std::vector<size_t>> members_;  // member indices per outbound
    std::vector<size_t> nestingOrder_;          // every group after all of its members
    std::vector<size_t> groupOrder_;            // "select", "auto", then the configuration's groups

    // Changed by select and setDelay. The lock covers copies only; resolving runs outside it.
    mutable std::mutex mutex_;
    std::vector<size_t> selected_;  // per selector: its member index
    std::vector<int> delays_;       // per outbound: the last measured delay (0 untested)
    uint64_t version_ = 0;
    mutable std::shared_ptr<const Resolution> cached_;  // for version_, null when stale
};

}  // namespace core
