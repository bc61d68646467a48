#pragma once

// JSON from outside (core messages, panel replies, the bootstrap document) parsed with its
// nesting bounded: deeper input is refused while parsing, before anything copies the value
// or reads it level by level (both recurse once per level).

#include <nlohmann/json.hpp>

#include <string_view>

// Throws nlohmann::json::parse_error when the text is no JSON, and FormatError "nested
// deeper than <depthLimit> levels" when it is nested too deep.
nlohmann::json parseBoundedJson(std::string_view text, int depthLimit);
nlohmann::ordered_json parseBoundedOrderedJson(std::string_view text, int depthLimit);
