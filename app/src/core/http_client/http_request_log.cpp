/*
 * Writes requests, answers and failures to the log as framed text blocks. The three public steps
 * collect their lines, mask them through `address` and `headerLine`, and let `block` wrap and
 * frame them. Body content is not logged, only its size and type.
 */
#include "core/http_client/http_request_log.h"

#include "core/http_client/app_http_client.h"

namespace {
const QString kGet = QStringLiteral("GET");

QString address(const QUrl &url) { return HttpError::stripUrlSecrets(url.toString(QUrl::RemoveUserInfo)); }
}  // namespace

QString HttpRequestLog::block(const QString &title, const QStringList &lines) {
    const QString lead = QStringLiteral("║ ");
    // The step of the loop below, so `kWidth` must be larger than the two characters of the lead.
    // With room for 10, a line of 25 characters takes three rows: 10, 10 and 5.
    const int room = kWidth - int(lead.size());
    QStringList out;
    out << (QStringLiteral("╔╣ ") + title).left(kWidth);
    // The test for 0 gives an empty line its own row. Unlike these lines, the title is cut and not
    // wrapped.
    for (const QString &line : lines)
        for (qsizetype at = 0; at == 0 || at < line.size(); at += room)
            out << lead + line.mid(at, room);
    out << QStringLiteral("╚") + QString(kWidth - 1, QChar(u'═'));
    return out.join(QLatin1Char('\n'));
}

QString HttpRequestLog::headerLine(const QByteArray &name, const QByteArray &value) {
    // Names are listed in lower case because the lookup lowers the header's name first. Other
    // values, such as a location, still lose the secrets of any URL in them.
    static const QByteArrayList hidden = {"authorization", "proxy-authorization", "cookie", "set-cookie"};
    const bool secret = hidden.contains(name.toLower());
    return QString::fromLatin1(name) + QStringLiteral(": ") + (secret ? QStringLiteral("[hidden]") : HttpError::stripUrlSecrets(QString::fromLatin1(value)));
}

void HttpRequestLog::request(const QNetworkRequest &request, const QList<QPair<QString, QString>> &options) {
    QStringList lines{address(request.url()), QStringLiteral("Headers")};
    for (const QByteArray &name : request.rawHeaderList())
        lines << QStringLiteral("  ") + headerLine(name, request.rawHeader(name));
    lines << QStringLiteral("Options");
    for (const auto &[name, value] : options)
        lines << QStringLiteral("  %1: %2").arg(name, value);
    log().info(block(QStringLiteral("Request ║ ") + kGet, lines));
}

// `bodyBytes` is the count of bytes read, which for a redirect includes its dropped body.
void HttpRequestLog::response(const HttpResponseHead &response, qint64 bodyBytes) {
    const QString title = QStringLiteral("Response ║ %1 ║ Status: %2 %3")
                              .arg(kGet)
                              .arg(response.statusCode)
                              .arg(QString::fromLatin1(response.statusText));
    const QString type = QString::fromLatin1(response.header("content-type"));
    QString body = QStringLiteral("Body: %1 bytes").arg(bodyBytes);
    if (!type.isEmpty())
        body += QStringLiteral(", ") + type;
    log().info(block(title, {address(response.url), body}));
}

void HttpRequestLog::failure(const QUrl &url, const HttpError &error, const QList<QNetworkReply::RawHeaderPair> &headers) {
    QString title = QStringLiteral("Failure ║ %1 ║ %2").arg(kGet, memberName(error.kind()));
    // Gives a title ending such as `badResponse 503`; failures without an answer show the kind
    // alone.
    if (error.statusCode())
        title += QStringLiteral(" %1").arg(*error.statusCode());
    QStringList lines{address(url)};
    if (error.message())
        lines << *error.message();
    if (!headers.isEmpty()) {
        lines << QStringLiteral("Headers");
        for (const auto &[name, value] : headers)
            lines << QStringLiteral("  ") + headerLine(name, value);
    }
    log().error(block(title, lines));
}
