// Subscription headers written as comment lines at the top of a body (plain or Base64),
// and the profile they describe.
#include "engine/profile/profile_parser.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    const SubscriptionHeaders found = SubscriptionHeaderReader::parseHeadersFromContent(QString::fromUtf8(body));
    for (auto it = found.cbegin(); it != found.cend(); ++it)
        if (!SubscriptionHeaderNames::all().contains(it.key()) || it.value().size() != 1 || it.value().first().isEmpty())
            std::abort();  // only the six headers, each with one value
    // A response with no headers of its own: the body completes them.
    if (auto headers = SubscriptionHeaderReader::populateHeaders({}, body))
        (void)ProfileParser::parse(QStringLiteral("https://example.com/sub"), *headers);
    return 0;
}
