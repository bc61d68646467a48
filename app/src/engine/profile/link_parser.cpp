#include "engine/profile/link_parser.h"

#include "core/utils/validators.h"
#include "engine/profile/profile_parser.h"

#include <QHash>
#include <QStringDecoder>
#include <QUrl>

std::optional<QString> decodeUtf8(const QByteArray &bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

namespace {
std::optional<QString> decodeBase64Bytes(const QByteArray &encoded) {
    for (auto alphabet : {QByteArray::Base64Encoding, QByteArray::Base64UrlEncoding}) {
        const auto bytes = QByteArray::fromBase64Encoding(encoded, alphabet | QByteArray::AbortOnBase64DecodingErrors);
        if (bytes)
            return decodeUtf8(*bytes);
    }
    return std::nullopt;
}
}  // namespace

std::optional<QString> decodeBase64Text(const QString &text) {
    // Outside Latin-1 nothing is Base64; toLatin1() would turn such characters into '?'.
    return decodeBase64Bytes(text.toLatin1());
}

QString safeDecodeBase64(const QString &text) {
    QByteArray compact = text.toLatin1();
    compact.replace('\r', QByteArray()).replace('\n', QByteArray()).replace(' ', QByteArray()).replace('\t', QByteArray());
    if (compact.isEmpty())
        return text;
    return decodeBase64Bytes(compact).value_or(text);
}

namespace {

// A query component: "+" reads as a blank, then percent-decoding as UTF-8; none when the
// bytes are not UTF-8.
std::optional<QString> decodeQueryComponent(QString encoded) {
    encoded.replace(QLatin1Char('+'), QLatin1Char(' '));
    return decodeUtf8(QByteArray::fromPercentEncoding(encoded.toLatin1()));
}

// The values of one parameter in an encoded query, in order; undecodable values are left out.
QStringList queryValues(const QString &query, const QString &name) {
    QStringList values;
    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        const auto key = decodeQueryComponent(pair.left(eq));
        if (!key || *key != name)
            continue;
        if (auto value = decodeQueryComponent(eq < 0 ? QString() : pair.mid(eq + 1)))
            values << *value;
    }
    return values;
}

QString nameParameter(const QUrl &uri) {
    const QStringList names = queryValues(uri.query(QUrl::FullyEncoded), QStringLiteral("name"));
    return names.isEmpty() ? QString() : names.constLast();
}

// What a deep link may hand over: an http(s) address with a host, nothing else (no file:,
// no custom schemes).
bool isWebAddress(const QString &text) {
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

enum class DeepKind { Query, Import };

std::optional<DeepKind> deepKind(const QString &scheme, const QString &authority) {
    if (scheme == u"clash" || scheme == u"clashmeta")
        return authority == u"install-config" ? std::optional(DeepKind::Query) : std::nullopt;
    if (scheme == u"sing-box")
        return authority == u"import-remote-profile" ? std::optional(DeepKind::Query) : std::nullopt;
    if (scheme == u"varcel") {
        if (authority == u"install-config" || authority == u"install-sub")
            return DeepKind::Query;
        if (authority == u"import")
            return DeepKind::Import;
    }
    return std::nullopt;
}

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// A line's scheme in lower case (RFC 3986: a letter, then letters, digits, "+", "-" or ".",
// up to the first ":"); empty when it has none. Share links are read this loosely on purpose:
// their hosts are often no valid host names (VMess carries Base64 there).
QString schemeOf(QStringView line) {
    const qsizetype colon = line.indexOf(u':');
    if (colon <= 0 || !isAsciiLetter(line[0]))
        return QString();
    for (QChar c : line.left(colon))
        if (!isAsciiLetter(c) && !(c >= u'0' && c <= u'9') && c != u'+' && c != u'-' && c != u'.')
            return QString();
    return line.left(colon).toString().toLower();
}

// The name a share link's scheme gives its content; `fragment` is the line's decoded "#" name.
std::optional<QString> shareLinkName(const QString &scheme, const std::optional<QString> &fragment) {
    static const QHash<QString, QString> kinds{
        {QStringLiteral("ss"), QStringLiteral("Shadowsocks")},  {QStringLiteral("ssconf"), QStringLiteral("Shadowsocks")},
        {QStringLiteral("vless"), QStringLiteral("VLESS")},     {QStringLiteral("trojan"), QStringLiteral("Trojan")},
        {QStringLiteral("tuic"), QStringLiteral("TUIC")},       {QStringLiteral("hy2"), QStringLiteral("Hysteria2")},
        {QStringLiteral("hysteria2"), QStringLiteral("Hysteria2")}, {QStringLiteral("hy"), QStringLiteral("Hysteria")},
        {QStringLiteral("hysteria"), QStringLiteral("Hysteria")}, {QStringLiteral("ssh"), QStringLiteral("SSH")},
        {QStringLiteral("wg"), QStringLiteral("WireGuard")},    {QStringLiteral("warp"), QStringLiteral("Warp")},
    };
    // A VMess link's "#" is no name: the link is Base64 of a JSON object.
    if (scheme == u"vmess")
        return QStringLiteral("VMess");
    const auto kind = kinds.constFind(scheme);
    if (kind == kinds.cend())
        return std::nullopt;
    // An empty "#" names nothing.
    return fragment && !fragment->isEmpty() ? *fragment : *kind;
}

}  // namespace

namespace LinkParser {

const QStringList &schemes() {
    static const QStringList all{QStringLiteral("clash"), QStringLiteral("clashmeta"), QStringLiteral("sing-box"),
                                 QStringLiteral("varcel")};
    return all;
}

std::optional<Link> parse(const QString &text) {
    if (auto link = simple(text))
        return link;
    return deep(text);
}

std::optional<Link> simple(const QString &text) {
    if (text.size() > maxLinkLength || !isUrl(text))
        return std::nullopt;
    const QUrl uri(text.trimmed());
    if (!uri.isValid())
        return std::nullopt;
    return Link{nameParameter(uri), uri.toString(QUrl::FullyEncoded)};
}

std::optional<Link> deep(const QString &text) {
    if (text.size() > maxLinkLength)
        return std::nullopt;
    const QUrl uri(text.trimmed(), QUrl::StrictMode);
    if (!uri.isValid() || uri.scheme().isEmpty() || uri.authority().isEmpty())
        return std::nullopt;
    const auto kind = deepKind(uri.scheme().toLower(), uri.authority(QUrl::FullyEncoded).toLower());
    if (!kind)
        return std::nullopt;

    Link link;
    if (*kind == DeepKind::Query) {
        const QStringList urls = queryValues(uri.query(QUrl::FullyEncoded), QStringLiteral("url"));
        // Two addresses in one link are ambiguous: which one a reader shows may not be the one used.
        if (urls.size() != 1)
            return std::nullopt;
        link = Link{nameParameter(uri), urls.constFirst()};
    } else {
        link.url = uri.path(QUrl::FullyEncoded).mid(1);
        if (uri.hasQuery())
            link.url += QLatin1Char('?') + uri.query(QUrl::FullyEncoded);
        link.name = uri.fragment(QUrl::FullyEncoded);
    }
    if (!isWebAddress(link.url))
        return std::nullopt;
    return link;
}

}  // namespace LinkParser

Result<LinkParser::ProtocolContent, ProfileFailure> LinkParser::protocol(const QString &content) {
    ProtocolContent result{safeDecodeBase64(content), QString()};
    std::optional<QString> name;
    const QStringView text(result.content);
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(u'\n', start);
        if (end < 0)
            end = text.size();
        QStringView line = text.mid(start, end - start);
        start = end + 1;
        if (line.endsWith(u'\r'))  // CRLF content: the carriage return is no part of a name
            line.chop(1);
        // Once named, only a line's "#" name is still read (it must be UTF-8 in every line).
        const qsizetype hash = line.indexOf(u'#');
        if (name && hash < 0)
            continue;
        std::optional<QString> fragment;
        if (hash >= 0) {
            fragment = decodeUtf8(QByteArray::fromPercentEncoding(line.mid(hash + 1).toUtf8()));
            if (!fragment)
                return failure(ProfileFailure::unexpected(QStringLiteral("a share link's name is not UTF-8 text")));
        }
        if (!name)
            name = shareLinkName(schemeOf(line), fragment);
    }

    const auto titled = ProfileParser::parse(QString(), SubscriptionHeaderReader::parseHeadersFromContent(content));
    if (!titled)
        return failure(titled.error());
    if (!titled->name.isEmpty() && titled->name != ProfileParser::kDefaultName)
        name = titled->name;
    result.name = name.value_or(QStringLiteral("Unknown"));
    return result;
}
