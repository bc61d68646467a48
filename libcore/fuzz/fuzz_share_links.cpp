// Share-link lists: every line through the link readers.
#include "share_links.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Links may carry bytes that are not UTF-8; the replace handler makes dump() substitute them,
// where the default handler would throw.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    core::LinkListOutcome out = core::parseShareLinkList(text);
    for (const auto& o : out.outbounds) (void)o.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return 0;
}
