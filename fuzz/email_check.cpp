// libFuzzer target: the e-mail address check over any text. It must answer without reading
// past the text, give the same answer for the same text whatever was checked before, and
// accept only texts of the address form's basic shape.
//
// Links app/src/panel/utils/email_validator.cpp and Qt6::Core; include path app/src.

#include "panel/utils/email_validator.h"

#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The input as UTF-8; one that begins with the byte 0xFF gives the rest as raw UTF-16 code
// units (lone surrogates and NUL included).
QString textOf(const uint8_t *data, size_t size) {
    if (size == 0 || data[0] != 0xFF)
        return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    ++data;
    --size;
    QString text(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(text.data(), data, (size / 2) * 2);
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = textOf(data, size);
    // An exact copy in a buffer of its own, so that a read past the end shows.
    const QString copy(text.constData(), text.size());

    const bool first = EmailValidator::validate(copy);
    EmailValidator::validate(QStringLiteral("user@[IPv6:1::2::3]"));
    EmailValidator::validate(QStringLiteral("\"open"));
    if (EmailValidator::validate(copy) != first)
        std::abort();
    if (first && (copy.size() >= 255 || !copy.contains(u'@') || copy.size() < 5))
        std::abort();
    return 0;
}
