// The outbounds of the running configuration, the core's own groups ("select" and
// "auto") around them, the members selected in each group and the measured delays.
#pragma once

#include <nlohmann/json.hpp>

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace core {

using ojson = nlohmann::ordered_json;

constexpr int kDelayFailed = 65535;

struct OutboundSpec {
    std::string tag;
    std::string type;
    std::string server;
    int port = 0;
    std::string username;
    std::string password;
    bool tls = false;
    std::vector<std::string> members;  // groups only
    std::string defaultMember;         // selectors only
    bool isGroup() const { return type == "selector" || type == "urltest"; }
};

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

    std::string select(const std::string& group, const std::string& member);  // "" or the reason
    void setDelay(const std::string& tag, int delayMs);

    // The groups message: every group with all its members, or with only the selected one.
    std::string groupsMessage(bool activeOnly) const;

private:
    std::string selectedLocked(const OutboundSpec& group, int depth) const;
    int delayLocked(const std::string& tag, int depth) const;
    const OutboundSpec* resolveLocked(const std::string& tag, int depth) const;

    std::vector<OutboundSpec> outbounds_;
    std::map<std::string, size_t> index_;
    std::vector<std::string> groupOrder_;  // "select", "auto", then the configuration's groups
    mutable std::mutex mutex_;
    std::map<std::string, std::string> selected_;  // selector tag -> member
    std::map<std::string, int> delays_;            // outbound tag -> last delay
};

}  // namespace core
