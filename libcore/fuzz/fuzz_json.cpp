// Core configurations (what parse and start read) and option sets, also as the trace
// hook records them.
#include "options.h"
#include "profile_parse.h"
#include "router.h"
#include "test_hooks.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    core::ProfileOutcome out = core::convertProfile(text);
    if (out.ok && out.format == "config") {
        core::Router router;
        if (router.load(out.config).empty()) {
            (void)router.groupsMessage(false);
            (void)router.resolve("select");
        }
    }
    core::ParsedJson parsed = core::parseOptionSet(text);
    core::CoreOptions options;
    (void)core::readOptions(parsed, options);
    (void)core::hooks::maskedOptions(parsed).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return 0;
}
