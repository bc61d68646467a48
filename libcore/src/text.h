// Small text helpers shared by the parsers: trimming, splitting, percent-decoding,
// UTF-8 checks and a lenient URL splitter for share links.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

std::string_view trim(std::string_view s);
std::string toLower(std::string_view s);
bool startsWith(std::string_view s, std::string_view prefix);
bool startsWithNoCase(std::string_view s, std::string_view prefix);
std::vector<std::string_view> splitLines(std::string_view s);  // on \n, \r\n or \r

// The same lines one at a time, for texts that may hold millions of them.
class LineReader {
public:
    explicit LineReader(std::string_view text) : rest_(text) {}
    bool next(std::string_view& line);

private:
    std::string_view rest_;
};
std::vector<std::string_view> split(std::string_view s, char sep);

bool isValidUtf8(std::string_view s);
// Replaces invalid UTF-8 sequences with U+FFFD so the text can go into JSON.
std::string sanitizeUtf8(std::string_view s);

// "50,000": a count for a message.
std::string groupedNumber(size_t n);

// Percent-decodes; with plusAsSpace a '+' becomes a blank (query values).
std::string percentDecode(std::string_view s, bool plusAsSpace = false);

// A whole number in [lo, hi], decimal digits only (an optional leading '-' when lo < 0).
std::optional<int64_t> parseInt(std::string_view s, int64_t lo, int64_t hi);
std::optional<int> parsePort(std::string_view s);

// scheme://userinfo@host:port/path?query#fragment, read leniently: share links do not
// always follow the URL grammar (IPv6 hosts in brackets, raw characters in fragments).
struct LinkParts {
    std::string scheme;     // lower case
    std::string userinfo;   // raw (still percent-encoded)
    bool hasUserinfo = false;
    std::string host;       // brackets removed from IPv6 literals
    std::string port;       // raw text, may be empty
    std::string path;       // raw
    std::string query;      // raw, without '?'
    std::string fragment;   // raw, without '#'
    bool hasFragment = false;
    std::map<std::string, std::string> params;  // decoded query; the first of a repeated key wins
    std::string param(const std::string& key) const;
};
std::optional<LinkParts> splitLink(std::string_view link);

}  // namespace core
