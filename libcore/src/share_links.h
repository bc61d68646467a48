// Share links (ss, vmess, vless, trojan, tuic, hysteria, hysteria2, socks, http(s),
// wireguard, ssh) turned into outbound objects of the core configuration.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace core {

using ojson = nlohmann::ordered_json;

struct LinkOutcome {
    bool ok = false;
    ojson outbound;      // with "tag", "type", "server", "server_port" and the protocol's fields
    std::string error;   // why the link was refused; never repeats the link itself
};

// Longer lines are refused: no share link comes near this.
constexpr size_t kMaxLinkBytes = 64 * 1024;

LinkOutcome parseShareLink(std::string_view link);

struct LinkListOutcome {
    std::vector<ojson> outbounds;
    size_t refused = 0;      // lines that looked like links but could not be read
    size_t linkLines = 0;    // lines that looked like links
    std::string firstError;  // the reason of the first refused line
    std::string error;       // set when the list is refused whole (too many links or values)
};

// One link per line; blank lines and lines starting with "#" or "//" are skipped.
LinkListOutcome parseShareLinkList(std::string_view text);

// True when a line looks like a share link of a scheme this core knows.
bool looksLikeShareLink(std::string_view line);

}  // namespace core
