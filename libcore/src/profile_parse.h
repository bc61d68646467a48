// Turns downloaded or pasted profile content into a core configuration.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

using ojson = nlohmann::ordered_json;

constexpr size_t kMaxProfileBytes = 16u * 1024u * 1024u;

struct ProfileOutcome {
    bool ok = false;
    ojson config;        // the core configuration to write
    std::string format;  // "config", "clash", "links" or "base64+<inner>"
    size_t refused = 0;  // entries left out (unreadable links or proxies)
    std::string error;   // readable reason when not ok; never repeats the content
    std::string logReason;  // the same for box.log, without the names or types it read
};

// Reads a core configuration (JSON with "outbounds"), a Clash profile (YAML with
// "proxies"), share links (one per line) or Base64 of any of these.
ProfileOutcome convertProfile(std::string_view content);

// Checks a core configuration: "outbounds" is a list of objects with a known "type"
// and a unique, non-empty "tag"; group members name existing outbounds.
std::string checkCoreConfig(const ojson& config);

// The configuration file form: indented JSON, invalid UTF-8 replaced.
std::string configText(const ojson& config);

// Writes the file atomically with mode 0600; answers "" or the reason.
std::string writeFileAtomically(const std::string& path, const std::string& data);

// Reads at most kMaxProfileBytes; answers "" or the reason, naming the file as `what`.
std::string readProfileFile(const std::string& path, std::string& out, const std::string& what = "the profile");

}  // namespace core
