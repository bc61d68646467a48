#include "core/utils/validators.h"

#include <QRegularExpression>

// The patterns end in \z, not $: $ also matches before a final line feed ("80\n" would pass).
bool isPort(const QString &text) {
    static const QRegularExpression port(QStringLiteral(
        "^([1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5])\\z"));
    return port.match(text).hasMatch();
}

// "//" with an optional http, https or ftp scheme; optional user information; a public IPv4
// address (not 10/8, 127/8, 169.254/16, 192.168/16 or 172.16/12; first octet 1-223, last
// 1-254) or dotted host labels ending in a label of two or more letters; an optional port;
// an optional rest starting with "/", "?" or "#" without white space.
bool isUrl(const QString &text) {
    static const QRegularExpression url(QStringLiteral(
        "^(?:(?:(?:https?|ftp):)?\\/\\/)(?:\\S+(?::\\S*)?@)?"
        "(?:(?!(?:10|127)(?:\\.\\d{1,3}){3})(?!(?:169\\.254|192\\.168)(?:\\.\\d{1,3}){2})"
        "(?!172\\.(?:1[6-9]|2\\d|3[0-1])(?:\\.\\d{1,3}){2})"
        "(?:[1-9]\\d?|1\\d\\d|2[01]\\d|22[0-3])(?:\\.(?:1?\\d{1,2}|2[0-4]\\d|25[0-5])){2}"
        "(?:\\.(?:[1-9]\\d?|1\\d\\d|2[0-4]\\d|25[0-4]))"
        "|(?:(?:[a-z0-9\\x{00a1}-\\x{ffff}][a-z0-9\\x{00a1}-\\x{ffff}_-]{0,62})?[a-z0-9\\x{00a1}-\\x{ffff}]\\.)+"
        "(?:[a-z\\x{00a1}-\\x{ffff}]{2,}\\.?))"
        "(?::\\d{2,5})?(?:[/?#]\\S*)?\\z"));
    return url.match(text.trimmed().toLower()).hasMatch();
}

#include "moc_validators.cpp"
