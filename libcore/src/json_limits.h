// JSON from outside (profiles, configuration files, option sets, link payloads) is
// checked by a cheap scan before any value is built: too deep a nesting would make the
// recursive parts of the JSON library overflow the stack, too many values would take
// too much memory, and an object of very many members makes the ordered reading slow.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace core {

struct JsonBounds {
    size_t maxDepth;
    size_t maxValues;   // containers, members and list items
    size_t maxMembers;  // in one object
};

// Core configurations: the nesting documented for them; values and members far beyond
// any real configuration.
constexpr JsonBounds kConfigJsonBounds{256, 4'000'000, 1000};
// Option sets, share-link payloads and the test script's lines.
constexpr JsonBounds kSmallJsonBounds{64, 100'000, 1000};

struct ParsedJson {
    nlohmann::ordered_json value;  // discarded when `problem` is set
    std::string problem;           // "is not valid JSON", "is nested too deeply", ...
    bool ok() const { return problem.empty(); }
};

// The bounds the text passes, as "" or the problem (the scan counts, the text is not
// checked for validity).
std::string jsonBoundsProblem(std::string_view text, const JsonBounds& bounds);

ParsedJson parseJson(std::string_view text, const JsonBounds& bounds);

}  // namespace core
