/*
 * Bounds a JSON text with a cheap scan before the parser builds a tree from it, so oversized input
 * is turned away without the memory it would take.
 */
#include "json_limits.h"

#include <vector>

namespace core {

// Counts by punctuation and does not check syntax; a stray closing bracket is left to the parser.
// The count starts at 1 for the root, and each opening bracket, comma and colon adds one, so [1,2]
// gives 3.
std::string jsonBoundsProblem(std::string_view s, const JsonBounds& bounds) {
    struct Open {
        bool object;
        size_t members;
    };
    std::vector<Open> open;
    open.reserve(64);
    size_t values = 1;
    bool inString = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '{':
            case '[':
                if (open.size() >= bounds.maxDepth) return "is nested too deeply";
                open.push_back({c == '{', 1});
                ++values;
                break;
            case '}':
            case ']':
                if (!open.empty()) open.pop_back();
                break;
            case ',':
                ++values;
                if (!open.empty() && open.back().object && ++open.back().members > bounds.maxMembers)
                    return "has an object of too many members";
                break;
            case ':': ++values; break;
            default: continue;
        }
        if (values > bounds.maxValues) return "holds too many values";
    }
    return {};
}

ParsedJson parseJson(std::string_view text, const JsonBounds& bounds) {
    ParsedJson out;
    out.problem = jsonBoundsProblem(text, bounds);
    if (out.problem.empty()) {
        out.value = nlohmann::ordered_json::parse(text, nullptr, false);
        if (out.value.is_discarded()) out.problem = "is not valid JSON";
    }
    // Both kinds of failure leave a discarded value, so value and problem always agree.
    if (!out.problem.empty()) out.value = nlohmann::ordered_json(nlohmann::ordered_json::value_t::discarded);
    return out;
}

}  // namespace core
