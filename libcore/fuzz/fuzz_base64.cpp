// Base64 decoding, and the whole profile reader on what it decodes.
#include "base64.h"
#include "profile_parse.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto decoded = core::decodeBase64(text)) {
        // Decoding what was encoded gives the same bytes back.
        if (core::decodeBase64(core::encodeBase64(*decoded)) != decoded) std::abort();
    }
    core::ProfileOutcome out = core::convertProfile(text);
    if (out.ok) (void)core::configText(out.config);
    return 0;
}
