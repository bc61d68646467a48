/*
 * Parses JSON text under a nesting limit, with one template serving both the plain and the ordered
 * value type. The parser calls back at each object or array start, and throwing from there
 * abandons the parse at the first level too deep.
 */
#include "core/utils/bounded_json.h"

#include "core/utils/format_error.h"

#include <string>

namespace {
template <class Json>
Json parseBounded(std::string_view text, int depthLimit) {
    const auto bounded = [depthLimit](int depth, typename Json::parse_event_t event, const Json &) {
        const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
        // The outermost container opens at depth 0, so with a limit of 2 the text [[1]] passes,
        // and [[[1]]] throws when its third bracket opens at depth 2.
        if (opens && depth >= depthLimit)
            throw FormatError("nested deeper than " + std::to_string(depthLimit) + " levels");
        return true;
    };
    return Json::parse(text.begin(), text.end(), bounded);
}
}  // namespace

nlohmann::json parseBoundedJson(std::string_view text, int depthLimit) {
    return parseBounded<nlohmann::json>(text, depthLimit);
}

nlohmann::ordered_json parseBoundedOrderedJson(std::string_view text, int depthLimit) {
    return parseBounded<nlohmann::ordered_json>(text, depthLimit);
}
