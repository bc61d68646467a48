#pragma once

#include <QString>
#include <optional>

// Recognises the texts a profile is made from: a subscription address, or a deep link that
// carries one. Pure operations; every text they do not accept gives none.
namespace LinkParser {

struct Link {
    QString name;  // may be empty
    QString url;
    bool operator==(const Link &) const = default;
};

// Longer texts are never links (subscription addresses are far shorter).
inline constexpr qsizetype maxLinkLength = 8192;

// The result of simple(), and when that is none, the result of deep().
std::optional<Link> parse(const QString &text);
// A web address on a public host (isUrl): itself, normalised, named by its "name" parameter.
std::optional<Link> simple(const QString &text);
// A deep link of a supported scheme and host whose address is http(s), e.g.
// "clash://install-config?url=...&name=...", "varcel://install-sub?url=...",
// "varcel://import/<address>#<name>".
std::optional<Link> deep(const QString &text);

}  // namespace LinkParser
