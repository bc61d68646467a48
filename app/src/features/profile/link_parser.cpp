#include "features/profile/link_parser.h"

#include "core/utils/validators.h"

#include <QStringDecoder>
#include <QUrl>

namespace {

// A query component: "+" reads as a blank, then percent-decoding as UTF-8; none when the
// bytes are not UTF-8.
std::optional<QString> decodeQueryComponent(QString encoded) {
    encoded.replace(QLatin1Char('+'), QLatin1Char(' '));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = utf8.decode(QByteArray::fromPercentEncoding(encoded.toLatin1()));
    if (utf8.hasError())
        return std::nullopt;
    return decoded;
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

}  // namespace

namespace LinkParser {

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
