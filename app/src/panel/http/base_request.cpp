/*
 * Holds what one panel call sends and turns it into an address. Parameters are kept in a JSON
 * object and headers in a list, both filled in before the call. `getUrl` checks the base address,
 * replaces its path and, for query requests, lets `buildUrlWithQueryParams` append the parameters
 * without those named in `bodyOnly`.
 */
#include "panel/http/base_request.h"

#include "core/http_client/app_http_client.h"
#include "core/utils/value_text.h"

QString httpMethodText(HttpMethod method) {
    switch (method) {
    case HttpMethod::GET: return QStringLiteral("HttpMethod.GET");
    case HttpMethod::POST: return QStringLiteral("HttpMethod.POST");
    case HttpMethod::DELETE: return QStringLiteral("HttpMethod.DELETE");
    }
    return {};
}

BaseRequest::BaseRequest(QString path, HttpMethod method, bool needLogin, bool isQueryParams)
    : httpMethod(method), path(std::move(path)), needLogin(needLogin), isQueryParams(isQueryParams) {}

// A key added again replaces its value and keeps its first position.
BaseRequest &BaseRequest::addParam(const QString &key, nlohmann::ordered_json value) {
    params[key.toStdString()] = std::move(value);
    return *this;
}

// An "Authorization" already present, in any letter case, is overwritten, so a request never gains
// a second one here.
void BaseRequest::addHeader(const QString &token) {
    for (auto &[name, value] : headers) {
        if (name.compare("Authorization", Qt::CaseInsensitive) == 0) {
            value = token.toUtf8();
            return;
        }
    }
    headers.append({"Authorization", token.toUtf8()});
}

// The first match in any letter case; an absent header and an empty one both read as empty.
QByteArray BaseRequest::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

std::optional<QUrl> BaseRequest::getUrl(const QString &baseUrl) const {
    QUrl base(baseUrl, QUrl::StrictMode);
    if (!base.isValid() || !AppHttpClient::isFetchableScheme(base) || base.host().isEmpty())
        return std::nullopt;
    base = base.adjusted(QUrl::RemoveFragment);
    base.setPath(path);
    // The address is encoded before the parameters are added, as those arrive already
    // percent-encoded. Parsing the result with fromEncoded keeps them so; encoding again would
    // turn "%20" into "%2520".
    QString text = QString::fromUtf8(base.toEncoded());
    if (isQueryParams)
        text = buildUrlWithQueryParams(text, params, bodyOnly);
    const QUrl url = QUrl::fromEncoded(text.toUtf8(), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

namespace {
QByteArray encode(const QString &text) { return QUrl::toPercentEncoding(text, "!*'()"); }

QString valueText(const nlohmann::ordered_json &value) {
    if (value.is_string())
        return QString::fromStdString(value.get<std::string>());
    return jsonValueText(value);  // null, numbers in decimal, true/false
}
}  // namespace

// {"a": ["x", "y"], "b": 1} becomes "a=x&a=y&b=1".
QString BaseRequest::buildUrlWithQueryParams(const QString &url, const nlohmann::ordered_json &params,
                                             const QStringList &skip) {
    QByteArrayList pairs;
    for (auto it = params.begin(); it != params.end(); ++it) {
        const QString key = QString::fromStdString(it.key());
        if (skip.contains(key))
            continue;
        const auto &value = it.value();
        // An empty array also passes this test and so adds no pair, while an array holding
        // anything but texts goes out as one value.
        const bool textList = value.is_array() && std::all_of(value.begin(), value.end(), [](const auto &v) {
                                  return v.is_string();
                              });
        if (textList) {
            for (const auto &element : value)
                pairs << encode(key) + '=' + encode(valueText(element));
        } else {
            pairs << encode(key) + '=' + encode(valueText(value));
        }
    }
    if (pairs.isEmpty())
        return url;
    return url + (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
           QString::fromLatin1(pairs.join('&'));
}
