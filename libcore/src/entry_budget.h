// What the entries of one profile (proxies or share links) may hold. More cannot be a
// proxy list: the profile is refused as soon as a bound is passed, before the rest of
// it takes time or memory.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>

namespace core {

constexpr size_t kMaxEntries = 50'000;
constexpr size_t kMaxOutboundValues = 2'000'000;  // JSON values of all converted outbounds

class EntryBudget {
public:
    explicit EntryBudget(std::string entries) : entries_(std::move(entries)) {}

    // One more entry, read or not; the reason once there are too many.
    std::string countEntry();
    // The values of an accepted outbound; the reason once there are too many.
    std::string countValues(const nlohmann::ordered_json& outbound);

private:
    std::string entries_;  // "proxies", "share links"
    size_t count_ = 0;
    size_t values_ = 0;
};

}  // namespace core
