// Subscription addresses, deep links and pasted share-link content.
#include "engine/profile/link_parser.h"

#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    if (auto link = LinkParser::deep(text)) {
        // A deep link only ever hands over an http(s) address.
        const QString scheme = QUrl(link->url, QUrl::StrictMode).scheme();
        if (scheme != u"http" && scheme != u"https")
            std::abort();
    }
    if (auto link = LinkParser::parse(text))
        if (link->url.isEmpty())
            std::abort();
    if (auto content = LinkParser::protocol(text))
        if (content->name.isEmpty())
            std::abort();
    return 0;
}
