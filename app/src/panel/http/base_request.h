#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <nlohmann/json.hpp>
#include <optional>

enum class HttpMethod { GET, POST, DELETE };

// "HttpMethod.GET", ...
QString httpMethodText(HttpMethod method);

// One panel call: method, path, whether it needs the user's token, where its parameters go,
// the parameters in the order they were added, and the headers of this exchange only. Each
// endpoint is a subclass that fixes its path and flags; a request serves one call.
class BaseRequest {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    explicit BaseRequest(QString path, HttpMethod method = HttpMethod::POST, bool needLogin = true,
                         bool isQueryParams = false);

    HttpMethod httpMethod;
    QString path;  // replaces the whole path of the base address
    bool needLogin;
    bool isQueryParams;  // the parameters go into the query as well as the body
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    Headers headers{{"accept", "*/*"}, {"Content-Type", "application/json"}};
    // Parameters that travel in the JSON body only, never in the address (passwords).
    QStringList bodyOnly;
    // Texts of the reply longer than this many bytes are cut where the reply is read, so that
    // one long text does not make the reply too large to read; 0: none are.
    qsizetype maxTextBytes = 0;
    // The answer is the whole reply, not only its "data" (for members beside it, as a page's
    // "total").
    bool wholeReply = false;

    BaseRequest &addParam(const QString &key, nlohmann::ordered_json value);
    // "Authorization" with the token exactly as held, no scheme word in front.
    void addHeader(const QString &token);
    QByteArray header(const QByteArray &name) const;

    // The call's address on the base address: the path replaced, the base's query kept and
    // the parameters appended when they go into the query. Nothing for a base address that
    // is not an http or https address with a host.
    std::optional<QUrl> getUrl(const QString &baseUrl) const;

    // key=value pairs (a list of texts gives one pair per element), each side percent-encoded
    // except letters, digits and - _ . ~ ! * ' ( ); appended after "&" when the address
    // already holds a "?", else after "?". No pair: the address unchanged.
    static QString buildUrlWithQueryParams(const QString &url, const nlohmann::ordered_json &params,
                                           const QStringList &skip = {});
};
