#pragma once

#include "core/utils/result.h"
#include "engine/profile/profile_failure.h"

#include <QString>
#include <QStringList>
#include <optional>

// The bytes as UTF-8 text; none when they are not UTF-8.
std::optional<QString> decodeUtf8(const QByteArray &bytes);
// Base64 (standard or URL alphabet, line breaks and blanks ignored) of UTF-8 text, decoded;
// the text unchanged when it is not that.
QString safeDecodeBase64(const QString &text);
// Base64 of UTF-8 text, decoded strictly (no blanks); none when it is not that.
std::optional<QString> decodeBase64Text(const QString &text);

// Recognises the texts a profile is made from: a subscription address, or a deep link that
// carries one. Pure operations; every text they do not accept gives none.
namespace LinkParser {

struct Link {
    QString name;  // may be empty
    QString url;
    bool operator==(const Link &) const = default;
};

// Pasted content and the name it is imported under.
struct ProtocolContent {
    QString content;
    QString name;
    bool operator==(const ProtocolContent &) const = default;
};

// Longer texts are never links (subscription addresses are far shorter).
inline constexpr qsizetype maxLinkLength = 8192;

// The schemes of deep links, in the order they are registered with the system.
const QStringList &schemes();

// The result of simple(), and when that is none, the result of deep().
std::optional<Link> parse(const QString &text);
// A web address on a public host (isUrl): itself, normalised, named by its "name" parameter.
std::optional<Link> simple(const QString &text);
// A deep link of a supported scheme and host whose address is http(s), e.g.
// "clash://install-config?url=...&name=...", "varcel://install-sub?url=...",
// "varcel://import/<address>#<name>".
std::optional<Link> deep(const QString &text);

// Content made of share links (Base64 or plain), decoded, and a name for it: the kind of
// proxy of the first line of a known scheme (or that line's "#" name), unless a title
// comment line ("#profile-title: ...") among the first lines names it; "Unknown" otherwise.
// Fails when a line's "#" name is not UTF-8 and on a malformed subscription comment line.
Result<ProtocolContent, ProfileFailure> protocol(const QString &content);

}  // namespace LinkParser
