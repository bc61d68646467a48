// The option set the client hands over with changeConfigOptions, checked and kept for
// the next start.
#pragma once

#include "json_limits.h"
#include "text.h"

#include <optional>
#include <string>
#include <string_view>

namespace core {

enum class LogLevel { trace = 0, debug, info, warn, error, fatal, panic };

struct CoreOptions {
    LogLevel logLevel = LogLevel::warn;
    int mixedPort = 2020;
    bool allowConnectionFromLan = false;
    bool setSystemProxy = false;
    bool enableTun = false;
    bool enableTunService = false;
    std::string connectionTestUrl = "http://cp.cloudflare.com/";
    long urlTestIntervalSeconds = 600;
    std::string geoipPath;    // relative to the working directory; empty: not checked
    std::string geositePath;
};

// The option set's JSON, read once within the bounds of outside JSON.
ParsedJson parseOptionSet(std::string_view json);

// Checks the option set; on success fills `out` and answers "". Otherwise answers
// "invalid options: <key>: <reason>" without repeating any value.
std::string readOptions(const ParsedJson& parsed, CoreOptions& out);
std::string readOptions(std::string_view json, CoreOptions& out);

// The parts of a "connection-test-url" as the client accepts it: http, https or ftp, or
// "//host/path" without a scheme (read as http). The port is not checked here.
std::optional<LinkParts> splitTestUrl(std::string_view text);

const char* logLevelName(LogLevel level);

}  // namespace core
