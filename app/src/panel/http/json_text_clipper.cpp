#include "panel/http/json_text_clipper.h"

namespace {
// UTF-8 bytes after a character's first have the form 10xxxxxx, as the second byte of "é" (C3 A9).
bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}
}  // namespace

void JsonTextClipper::feed(QByteArrayView piece, QByteArray &out) {
    // Decides at the start of each character or escape whether the text is full; the low half
    // of a surrogate pair always follows its high half.
    const auto startsUnit = [this] {
        // With `m_max` 4, "abcdef" is kept as "abcd": at "e" the length is 4 and cutting starts.
        // It lasts until the next text opens.
        if (!m_cutting && !m_pairOpen && m_length >= m_max) {
            m_cutting = true;
            m_clipped = true;
        }
    };
    for (const char c : piece) {
        switch (m_state) {
        case State::outside:
            out += c;
            if (c == '"') {
                m_state = State::text;
                m_length = 0;
                m_cutting = false;
                m_pairOpen = false;
            }
            break;
        case State::text:
            // The closing quote is kept even while cutting, or the JSON would break.
            if (c == '"') {
                out += c;
                m_state = State::outside;
            } else if (c == '\\') {
                startsUnit();
                m_escape = QByteArray(1, c);
                m_state = State::escape;
            } else {
                // Continuation bytes share the fate of their first byte, so a character begun
                // below the limit is completed.
                if (!isContinuation(c)) {
                    startsUnit();
                    m_pairOpen = false;
                }
                if (!m_cutting) {
                    out += c;
                    ++m_length;
                }
            }
            break;
        case State::escape:
            // An escaped quote or backslash is consumed here and so cannot be taken for the end of
            // the text.
            m_escape += c;
            if (c == 'u') {
                m_state = State::unicode;
                m_hexLeft = 4;
                m_unit = 0;
                break;
            }
            m_pairOpen = false;
            if (!m_cutting) {
                out += m_escape;
                m_length += m_escape.size();
            }
            m_state = State::text;
            break;
        case State::unicode: {
            m_escape += c;
            const int digit = hexValue(c);
            m_unit = char16_t((m_unit << 4) | char16_t(qMax(digit, 0)));
            // A character that is no hex digit ends the escape early, and what was read goes out
            // unchanged.
            if (digit >= 0 && --m_hexLeft > 0)
                break;
            // A high surrogate keeps the text open for its low half.
            m_pairOpen = digit >= 0 && m_unit >= 0xD800 && m_unit <= 0xDBFF;
            if (!m_cutting) {
                out += m_escape;
                m_length += m_escape.size();
            }
            m_state = State::text;
            break;
        }
        }
    }
}
