// Core configurations (what parse and start read) and option sets.
#include "options.h"
#include "profile_parse.h"
#include "router.h"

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
    core::CoreOptions options;
    (void)core::readOptions(text, options);
    return 0;
}
