// Clash / Clash-Meta profiles: the "proxies" list turned into outbound objects.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace core {

using ojson = nlohmann::ordered_json;

struct ClashOutcome {
    bool isClash = false;        // the text is a YAML mapping with a "proxies" list
    std::vector<ojson> outbounds;
    size_t refused = 0;
    std::string firstError;
    std::string error;           // set when the profile is refused whole: unreadable YAML, or past a bound
};

ClashOutcome parseClashProfile(std::string_view text);

}  // namespace core
