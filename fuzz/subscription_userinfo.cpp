// The "subscription-userinfo" header value: pairs of key "=" number separated by ";".
#include "engine/profile/profile_parser.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    (void)ProfileParser::parseSubscriptionInfo(text);
    // The same value as a response header, read into a whole profile.
    SubscriptionHeaders headers;
    headers.insert(SubscriptionHeaderNames::subscriptionUserinfo, {text});
    headers.insert(SubscriptionHeaderNames::supportUrl, {QStringLiteral("https://example.com/support")});
    (void)ProfileParser::parse(QStringLiteral("https://example.com/sub.yaml"), headers);
    return 0;
}
