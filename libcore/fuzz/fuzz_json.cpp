// Core configurations (what parse and start read, and what start hands to v2ray) and
// option sets, also as the trace hook records them.
#include "options.h"
#include "profile_parse.h"
#include "router.h"
#include "test_hooks.h"
#include "v2ray_config.h"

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
        core::V2rayPlan plan = core::planV2ray(out.config);
        std::vector<core::Relay> relays(plan.handed.size(), core::Relay{1080, "u", "p"});
        (void)core::v2rayConfig(plan, relays, core::LogLevel::warn).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    core::ParsedJson parsed = core::parseOptionSet(text);
    core::CoreOptions options;
    (void)core::readOptions(parsed, options);
    (void)core::hooks::maskedOptions(parsed).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return 0;
}
