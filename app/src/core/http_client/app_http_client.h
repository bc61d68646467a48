#pragma once

// The application's HTTP client for plain downloads outside the panel API (profiles,
// subscriptions, the intro page's region lookup).
//
// Every request: the client's user agent; Basic authorization from the address's user
// information (percent-decoded, and removed from the address sent), sent only to the origin
// (scheme, host and port) that the address names, never along a redirect to another one; one
// inactivity time-out for connecting, sending and receiving; one bound on the whole exchange
// (every attempt, wait and redirect together); at most 5 redirects, followed by the client
// itself, never from https to http; a cap on the body size; retries of transient failures
// after growing waits. Only http and https addresses are fetched. After `setProxyPort`, requests go through the HTTP proxy at
// 127.0.0.1 on that port while the connection is up, and directly when that proxy cannot be
// reached; while the connection is down they go directly, so that no other local program on
// that port sees the addresses and credentials. Failures are `HttpError` values whose texts
// carry no user information or query. Everything runs on the UI event loop; a client outlives
// the requests made through it (the shared one lives as long as the process).

#include "core/http_client/http_cancel_token.h"
#include "core/http_client/http_error.h"
#include "core/logger/logger.h"
#include "core/utils/result.h"

#include <QCoroTask>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppContainer;
class QNetworkAccessManager;

// What answered: the status line, the headers and the final address (after redirects,
// without user information).
struct HttpResponseHead {
    int statusCode = 0;
    QByteArray statusText;
    QUrl url;
    QList<QNetworkReply::RawHeaderPair> headers;

    // The first header of that name, compared without case; empty when absent.
    QByteArray header(const QByteArray &name) const;
};

template <class T>
struct HttpResponse : HttpResponseHead {
    T data{};
};

template <>
struct HttpResponse<void> : HttpResponseHead {};

// The waits before the first, second, ... retry; their count is the most retries.
struct HttpRetryPolicy {
    std::vector<std::chrono::milliseconds> waits{std::chrono::seconds(1), std::chrono::seconds(2), std::chrono::seconds(3)};
};

class AppHttpClient : public QObject {
    Q_OBJECT
    VARCEL_INFRA_LOGGER(AppHttpClient)
public:
    using milliseconds = std::chrono::milliseconds;

    static constexpr qint64 kDefaultMaxBodyBytes = qint64(32) << 20;
    static constexpr int kMaxRedirects = 5;
    // The most a whole exchange may take, however steadily a peer trickles its answer.
    static constexpr milliseconds kDefaultExchangeTimeout = std::chrono::seconds(60);

    using RetryPolicy = HttpRetryPolicy;

    AppHttpClient(bool debug, milliseconds timeout, QString userAgent, RetryPolicy retries = {},
                  milliseconds exchangeTimeout = kDefaultExchangeTimeout, QObject *parent = nullptr);
    ~AppHttpClient() override;

    // The shared client: no request log, 15 s, the application's user agent. The connection
    // gives it its proxy port and its connected source.
    static std::unique_ptr<AppHttpClient> create(AppContainer &c);

    // Whether the address is one this client fetches: http or https.
    static bool isFetchableScheme(const QUrl &url);

    // Routes later requests through the local proxy on this port (replacing the previous port);
    // a port outside 1..65535 routes them directly.
    void setProxyPort(int port);
    // Whether the connection is up (its core listens on the proxy port). Not connected until set.
    void setConnectedSource(std::function<bool()> isConnected);

    // A GET whose body is read into memory, as bytes, UTF-8 text or a JSON object.
    template <class T = QByteArray>
    QCoro::Task<Result<HttpResponse<T>, HttpError>> get(QUrl url, qint64 maxBytes = kDefaultMaxBodyBytes);

    // A GET whose body is written to the file at `path`, which is replaced only when the whole
    // body arrived.
    QCoro::Task<Result<HttpResponse<void>, HttpError>> download(QUrl url, QString path,
                                                               QPointer<HttpCancelToken> cancelToken = {},
                                                               qint64 maxBytes = kDefaultMaxBodyBytes);

private:
    class BodySink;
    class MemorySink;
    class FileSink;
    struct Attempt;

    QCoro::Task<Result<HttpResponse<QByteArray>, HttpError>> getBytes(QUrl url, qint64 maxBytes);
    QCoro::Task<Result<HttpResponseHead, HttpError>> fetch(QUrl url, BodySink &sink,
                                                           QPointer<HttpCancelToken> token, qint64 maxBytes);
    QCoro::Task<Attempt> sendRouted(const QNetworkRequest &request, BodySink &sink,
                                    QPointer<HttpCancelToken> token, qint64 maxBytes, QDeadlineTimer deadline);
    QCoro::Task<Attempt> send(QNetworkAccessManager &manager, const QNetworkRequest &request, BodySink &sink,
                              QPointer<HttpCancelToken> token, qint64 maxBytes, QDeadlineTimer deadline,
                              bool viaProxy);
    // A request for `target`; the credentials of `address` (the one the caller asked for) go
    // with it only when both name the same origin.
    QNetworkRequest makeRequest(const QUrl &target, const QUrl &address) const;
    HttpError exchangeTimedOut(bool requestSent) const;
    static HttpError decodeFailure(const QString &what);

    const bool m_debug;
    const milliseconds m_timeout;
    const QString m_userAgent;
    const RetryPolicy m_retries;
    const milliseconds m_exchangeTimeout;
    std::unique_ptr<QNetworkAccessManager> m_direct;
    std::unique_ptr<QNetworkAccessManager> m_proxied;  // made by the first setProxyPort
    int m_proxyPort = 0;                               // 0: no routing through a proxy
    std::function<bool()> m_isConnected = [] { return false; };
};

template <class T>
QCoro::Task<Result<HttpResponse<T>, HttpError>> AppHttpClient::get(QUrl url, qint64 maxBytes) {
    auto fetched = co_await getBytes(std::move(url), maxBytes);
    if constexpr (std::is_same_v<T, QByteArray>) {
        co_return fetched;
    } else {
        if (!fetched)
            co_return failure(fetched.error());
        HttpResponse<T> out;
        static_cast<HttpResponseHead &>(out) = static_cast<const HttpResponseHead &>(*fetched);
        if constexpr (std::is_same_v<T, QString>) {
            out.data = QString::fromUtf8(fetched->data);
        } else {
            static_assert(std::is_same_v<T, QJsonObject>, "get reads bytes, text or a JSON object");
            QJsonParseError error;
            const QJsonDocument document = QJsonDocument::fromJson(fetched->data, &error);
            if (error.error != QJsonParseError::NoError)
                co_return failure(decodeFailure(error.errorString()));
            if (!document.isObject())
                co_return failure(decodeFailure(QStringLiteral("not an object")));
            out.data = document.object();
        }
        co_return out;
    }
}
