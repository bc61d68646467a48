// Hooks for black-box tests of the client, off unless an environment variable names a
// file. VARCEL_CORE_TRACE: one JSON line per call (function, arguments, answer).
// VARCEL_CORE_SCRIPT: JSON lines of forced answers and extra messages (see README.md).
#pragma once

#include "json_limits.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace core::hooks {

struct ScriptedPost {
    std::string to;  // "status", "command:<n>" or "arg"
    std::string text;
    int delayMs = 0;
};

struct ScriptedCall {
    bool matched = false;
    bool forceAnswer = false;
    std::string answer;
    std::vector<ScriptedPost> posts;
};

// True when VARCEL_CORE_TRACE names a file.
bool tracing();
void trace(const char* function, const nlohmann::ordered_json& args, const std::string& answer);
ScriptedCall lookup(const char* function, int command);
void deliver(const std::vector<ScriptedPost>& posts, int64_t argPort);

// The option set for the trace, with the WARP credentials masked.
nlohmann::ordered_json maskedOptions(const ParsedJson& options);

}  // namespace core::hooks
