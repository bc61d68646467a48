#include "core/singbox/ffi/core_text.h"

QString coreTextExcerpt(QByteArrayView utf8) {
    if (utf8.size() <= kCoreTextLimit)
        return QString::fromUtf8(utf8);
    qsizetype kept = kCoreTextLimit;
    // Back off to the first byte of a character (continuation bytes are 10xxxxxx).
    for (int step = 0; step < 3 && (uchar(utf8[kept]) & 0xC0) == 0x80; ++step)
        --kept;
    return QString::fromUtf8(utf8.first(kept)) + QStringLiteral("… [cut %1 bytes]").arg(utf8.size() - kept);
}
