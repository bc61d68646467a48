/*
 * Cuts, checks and decodes text given as string views. Trimming and splitting hand back views into
 * the caller's text, which must outlive them; lower-casing, decoding and repairing build new
 * strings. Both public UTF-8 functions rest on one sequence checker. splitLink draws on trim,
 * toLower, percentDecode and split: it cuts a link apart first and decodes the host and the query
 * pairs afterwards, into a LinkParts that owns its strings. Numbers and links that do not parse
 * give an empty optional.
 */
#include "text.h"

#include <algorithm>
#include <cctype>

namespace core {

std::string_view trim(std::string_view s) {
    // A fixed set of ASCII blanks, so the result does not depend on the locale as std::isspace
    // does.
    auto isSpace = [](unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    return s;
}

std::string toLower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for a negative char, so bytes from 0x80 up must pass through
    // unsigned char first.
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// substr clamps the length, so a text shorter than the prefix compares unequal instead of
// throwing.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    return toLower(s.substr(0, prefix.size())) == toLower(prefix);
}

// Each call cuts one line off the front of rest_; an empty rest_ is the end. "a\n\nb\n" gives "a",
// "" and "b": blank lines inside are kept, but a final line break starts no further line.
bool LineReader::next(std::string_view& line) {
    if (rest_.empty()) return false;
    size_t end = rest_.find_first_of("\r\n");
    if (end == std::string_view::npos) {
        line = rest_;
        rest_ = {};
        return true;
    }
    line = rest_.substr(0, end);
    // "\r\n" is one break and takes 2 characters, a lone "\r" or "\n" takes 1. The size test keeps
    // a "\r" at the very end from reading past the text.
    size_t skip = rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n' ? 2 : 1;
    rest_.remove_prefix(end + skip);
    return true;
}

std::vector<std::string_view> splitLines(std::string_view s) {
    std::vector<std::string_view> lines;
    LineReader reader(s);
    for (std::string_view line; reader.next(line);) lines.push_back(line);
    return lines;
}

// n separators give n + 1 parts, empty ones included: "a,,b" gives "a", "" and "b", and an empty
// text gives one empty part.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t pos = s.find(sep, start);
        if (pos == std::string_view::npos) {
            parts.push_back(s.substr(start));
            return parts;
        }
        parts.push_back(s.substr(start, pos - start));
        start = pos + 1;
    }
}

// Returns the length of the valid UTF-8 sequence at s[i], or 0.
static size_t utf8SequenceLength(std::string_view s, size_t i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) return 1;
    size_t len;
    uint32_t cp;
    // The high bits of the first byte give the length, its low bits start the code point. E2 82
    // AC: len 3, cp 0x2, then 0x82, then 0x20AC. A stray continuation byte (0x80 to 0xBF) matches
    // no branch and gives 0.
    if ((c & 0xE0) == 0xC0) { len = 2; cp = c & 0x1F; }
    else if ((c & 0xF0) == 0xE0) { len = 3; cp = c & 0x0F; }
    else if ((c & 0xF8) == 0xF0) { len = 4; cp = c & 0x07; }
    else return 0;
    // Must come before the loop, which reads up to s[i + len - 1]; a sequence cut off by the end
    // of the text is invalid.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        auto cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return 0;  // overlong
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return len;
}

bool isValidUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t len = utf8SequenceLength(s, i);
        if (len == 0) return false;
        i += len;
    }
    return true;
}

std::string sanitizeUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        size_t len = utf8SequenceLength(s, i);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            // Only one byte is passed over, so a good character after a broken start survives: E2
            // 41 gives U+FFFD and "A".
            ++i;
        } else {
            out.append(s.substr(i, len));
            i += len;
        }
    }
    return out;
}

std::string groupedNumber(size_t n) {
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when a multiple of three digits is left: for 50000 that is i
        // = 2, with 5 - 2 = 3 left.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

static int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string percentDecode(std::string_view s, bool plusAsSpace) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // A '%' without two hex digits after it stays as it is, so "100%" comes through unchanged.
        // Decoded bytes are not read again: "%2541" gives "%41", not "A".
        if (s[i] == '%' && i + 2 < s.size() && hexValue(s[i + 1]) >= 0 && hexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
            i += 2;
        } else if (plusAsSpace && s[i] == '+') {
            out += ' ';
        } else {
            out += s[i];
        }
    }
    return out;
}

std::optional<int64_t> parseInt(std::string_view s, int64_t lo, int64_t hi) {
    bool negative = false;
    // When lo is 0 or more the '-' stays in the text and fails the digit check below.
    if (!s.empty() && s.front() == '-' && lo < 0) {
        negative = true;
        s.remove_prefix(1);
    }
    // 18 digits stay below the int64_t maximum, so neither the loop nor the negation can overflow.
    // Leading zeros count towards the 18. A lone "-" is empty by now and refused.
    if (s.empty() || s.size() > 18) return std::nullopt;
    int64_t value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative) value = -value;
    if (value < lo || value > hi) return std::nullopt;
    return value;
}

std::optional<int> parsePort(std::string_view s) {
    auto v = parseInt(trim(s), 1, 65535);
    if (!v) return std::nullopt;
    return static_cast<int>(*v);
}

std::string LinkParts::param(const std::string& key) const {
    auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

std::optional<LinkParts> splitLink(std::string_view link) {
    LinkParts parts;
    link = trim(link);
    size_t schemeEnd = link.find("://");
    if (schemeEnd == std::string_view::npos || schemeEnd == 0) return std::nullopt;
    for (char c : link.substr(0, schemeEnd)) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    parts.scheme = toLower(link.substr(0, schemeEnd));
    std::string_view rest = link.substr(schemeEnd + 3);

    // The fragment goes first, so that a '?', '/' or '@' inside it is not taken for a separator;
    // the query follows for the same reason.
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
        parts.fragment = std::string(rest.substr(hash + 1));
        parts.hasFragment = true;
        rest = rest.substr(0, hash);
    }
    if (size_t q = rest.find('?'); q != std::string_view::npos) {
        parts.query = std::string(rest.substr(q + 1));
        rest = rest.substr(0, q);
    }
    std::string_view authority = rest;
    if (size_t slash = rest.find('/'); slash != std::string_view::npos) {
        authority = rest.substr(0, slash);
        parts.path = std::string(rest.substr(slash));
    }
    // The last '@' separates, so a raw '@' within the user information stays there.
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
        parts.userinfo = std::string(authority.substr(0, at));
        parts.hasUserinfo = true;
        authority = authority.substr(at + 1);
    }
    if (!authority.empty() && authority.front() == '[') {
        // "[::1]:443" gives host "::1" and port "443"; after the bracket only a ':' or the end is
        // accepted.
        size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        parts.host = std::string(authority.substr(1, close - 1));
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') return std::nullopt;
            parts.port = std::string(after.substr(1));
        }
    } else {
        size_t colon = authority.rfind(':');
        if (colon != std::string_view::npos) {
            parts.host = std::string(authority.substr(0, colon));
            parts.port = std::string(authority.substr(colon + 1));
        } else {
            parts.host = std::string(authority);
        }
    }
    // Decoded only after the cuts, so an encoded ':' or '@' cannot move them.
    parts.host = percentDecode(parts.host);
    for (auto pair : split(parts.query, '&')) {
        // An empty query still splits into one empty part, which ends here.
        if (pair.empty()) continue;
        size_t eq = pair.find('=');
        // Pairs are cut before decoding, so "%26" or "%3D" stays part of its key or value. Without
        // '=' eq is npos and the whole pair becomes the key, with an empty value.
        std::string key = percentDecode(pair.substr(0, eq), true);
        std::string value = eq == std::string_view::npos ? std::string() : percentDecode(pair.substr(eq + 1), true);
        parts.params.emplace(std::move(key), std::move(value));
    }
    return parts;
}

}  // namespace core
