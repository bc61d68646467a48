/*
 * Performs one GET and hands its body to memory or to a file. `getBytes` and `download` each own a
 * sink and lend it to `fetch`, which loops over redirects and retries until it has a final result.
 * For each round `sendRouted` picks the proxied or the direct manager, and `send` runs a single
 * exchange, feeds the sink and sums up the outcome as an `Attempt`. One deadline made by `fetch`
 * is handed down through all rounds, and `begin` resets the sink in each exchange, so no bytes of
 * a failed round reach the next one.
 */
#include "core/http_client/app_http_client.h"

#include "core/async/background.h"

#include "core/app_info/app_info_entity.h"
#include "core/container/app_container.h"
#include "core/http_client/http_request_log.h"
#include "core/utils/owner_only.h"

#include <QCoroNetworkReply>
#include <QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSaveFile>
#include <QTimer>
#include <algorithm>

using namespace std::chrono_literals;
using Kind = HttpError::Kind;

namespace {

// Statuses worth asking again for: the server or a gateway may answer differently later.
bool isRetriedStatus(int status) {
    // A status not listed here is final: a 503 may be asked for again, a 404 ends the fetch at
    // once.
    static constexpr int kStatuses[] = {408, 429, 440, 460, 499, 500, 502, 503, 504, 520,
                                        521, 522, 523, 524, 525, 527, 598, 599};
    return std::find(std::begin(kStatuses), std::end(kStatuses), status) != std::end(kStatuses);
}

// The proxy port did not take the connection, so nothing was sent through it.
bool isProxyUnreachable(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyNotFoundError:
        return true;
    default:
        return false;
    }
}

HttpError cancelled() { return HttpError(Kind::cancel, QStringLiteral("the request was cancelled")); }

// For redirects that `fetch` will not follow; it returns these directly, so they are never
// retried.
HttpError refused(const QString &what) { return HttpError(Kind::unknown, QStringLiteral("refused ") + what); }

// Other 3xx answers, such as 304, are not followed and end in `send` as a bad response.
bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isHttps(const QUrl &url) { return url.scheme().compare(u"https", Qt::CaseInsensitive) == 0; }

// Scheme, host and port, the default port standing for itself.
bool sameOrigin(const QUrl &a, const QUrl &b) {
    // For example, https on host `a` and https on host `A` with port 443 match; https on port 8443
    // or http on `a` does not.
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(isHttps(a) ? 443 : 80) == b.port(isHttps(b) ? 443 : 80);
}

// `send` is resumed by the reply's own finished signal, so deleting the reply directly could
// destroy it while it is still emitting. Deletion has to wait for the event loop.
struct LaterDelete {
    void operator()(QObject *object) const { object->deleteLater(); }
};

}  // namespace

// An absent header and one with an empty value give the same result.
QByteArray HttpResponseHead::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// Where a body goes while it arrives; each attempt starts it afresh.
class AppHttpClient::BodySink {
public:
    virtual ~BodySink() = default;
    // `send` calls these in a fixed order: `begin`, then at most the declared length through
    // `expect`, then `write` for each piece, and `finish` only after a complete 2xx body.
    virtual std::optional<QString> begin() = 0;  // an error text when it cannot take a body
    virtual void expect(qint64 /*bytes*/) {}      // the declared length, within the cap
    // False ends the exchange; `send` then takes the reason from `errorText`.
    virtual bool write(const QByteArray &bytes) = 0;
    virtual QCoro::Task<std::optional<QString>> finish() = 0;  // the whole body arrived
    virtual QString errorText() const = 0;
};

class AppHttpClient::MemorySink : public BodySink {
public:
    std::optional<QString> begin() override {
        // An earlier attempt may have left part of a body and its declared length; without the
        // reset the new body would be appended to it.
        bytes.clear();
        m_expected = 0;
        return std::nullopt;
    }
    void expect(qint64 length) override { m_expected = length; }
    // The first piece is taken as it is, and the second one triggers the reservation. With 10 MB
    // declared and a first piece of 16 KB, the second write reserves 10 MB once. Without a
    // declared length `m_expected` stays 0 and the array grows by itself.
    bool write(const QByteArray &more) override {
        if (bytes.isEmpty()) {
            bytes = more;  // shared, not copied: often the whole body comes at once
            return true;
        }
        // One allocation for the rest instead of growing through copies of a large body.
        if (bytes.capacity() < m_expected)
            bytes.reserve(m_expected);
        bytes += more;
        return true;
    }
    QCoro::Task<std::optional<QString>> finish() override { co_return std::nullopt; }
    QString errorText() const override { return {}; }

    QByteArray bytes;

private:
    qint64 m_expected = 0;
};

// The file is replaced only by a complete body; a failed or cancelled attempt leaves it as it was.
// Downloads hold subscriptions with their servers' passwords: the file is its owner's alone
// (Qt's save file is still unnamed when it is restricted, where the system allows it).
class AppHttpClient::FileSink : public BodySink {
public:
    explicit FileSink(QString path) : m_path(std::move(path)) {}
    std::optional<QString> begin() override {
        // A fresh save file for each attempt: destroying the previous one discards whatever it had
        // written without a commit.
        m_file = std::make_unique<QSaveFile>(m_path);
        if (!m_file->open(QIODevice::WriteOnly) || !m_file->setPermissions(kOwnerOnly))
            return errorText();
        return std::nullopt;
    }
    // A short write counts as a failure just like -1, since a file with a gap must not be
    // committed.
    bool write(const QByteArray &bytes) override { return m_file->write(bytes) == bytes.size(); }
    // The commit waits for the disk (a sync): off the window's thread.
    QCoro::Task<std::optional<QString>> finish() override {
        // The background job holds a bare pointer to the save file, so this sink has to stay
        // alive, and `begin` must not run again, until the commit has been awaited.
        QCoro::Task<bool> committing = inBackground<bool>([file = m_file.get()] { return file->commit(); });
        if (!co_await std::move(committing))
            co_return errorText();
        co_return std::nullopt;
    }
    // Reads the save file's error, so `begin` must have run before.
    QString errorText() const override {
        return QStringLiteral("cannot write the file %1: %2").arg(m_path, m_file->errorString());
    }

private:
    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
};

// What one exchange tells its callers. A redirect also carries a successful `result` (the head of
// the 3xx answer), so `fetch` has to look at `redirect` before `result`.
struct AppHttpClient::Attempt {
    Result<HttpResponseHead, HttpError> result;
    // Lets `fetch` try again, if a wait and enough time are left.
    bool retryable = false;
    // Read by `sendRouted` alone, to repeat the exchange directly without using up a retry.
    bool proxyUnreachable = false;
    std::optional<QUrl> redirect = std::nullopt;  // where a redirect answer points, as written
};

namespace {

// Waits before a retry; a cancel ends the wait at once. Whether to go on.
QCoro::Task<bool> waitUnlessCancelled(std::chrono::milliseconds wait, QPointer<HttpCancelToken> token) {
    // The token signals only once, so a cancel that came earlier would not end the wait below.
    if (token && token->isCancelled())
        co_return false;
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    // A cancel restarts the timer with 0 ms instead of resuming here directly, so the coroutine
    // continues from the event loop and not inside the caller's `cancel()`. The timer is the
    // context object, which ends the connection with it.
    if (token)
        QObject::connect(token, &HttpCancelToken::cancelled, &timer, [&timer] { timer.start(0); });
    timer.start(wait);
    co_await qCoro(&timer, &QTimer::timeout);
    // Both endings arrive as a timeout, so the token is asked again. A token destroyed during the
    // wait counts as not cancelled.
    co_return !(token && token->isCancelled());
}

}  // namespace

AppHttpClient::AppHttpClient(bool debug, milliseconds timeout, QString userAgent, RetryPolicy retries,
                             milliseconds exchangeTimeout, QObject *parent)
    : QObject(parent),
      m_debug(debug),
      m_timeout(timeout),
      m_userAgent(std::move(userAgent)),
      m_retries(std::move(retries)),
      m_exchangeTimeout(exchangeTimeout),
      m_direct(std::make_unique<QNetworkAccessManager>()) {
    // Without an explicit setting the manager would use the application's default proxy, and the
    // direct route would not be direct.
    m_direct->setProxy(QNetworkProxy::NoProxy);
}

// Defined here, where `QNetworkAccessManager` and the sinks are complete types; the header only
// declares them.
AppHttpClient::~AppHttpClient() = default;

std::unique_ptr<AppHttpClient> AppHttpClient::create(AppContainer &c) {
    return std::make_unique<AppHttpClient>(false, 15s, c.get<AppInfoEntity>().userAgent());
}

// `sendRouted` reads the port for each attempt, so a change also affects the later attempts of a
// fetch that is already running.
void AppHttpClient::setProxyPort(int port) {
    log().debug(QStringLiteral("setting proxy port: [%1]").arg(port));
    if (port < 1 || port > 65535) {
        m_proxyPort = 0;
        return;
    }
    // The manager is kept when the port changes or is switched off, because a running `send` still
    // holds a reference to it.
    if (!m_proxied)
        m_proxied = std::make_unique<QNetworkAccessManager>();
    // 127.0.0.1 rather than "localhost", which may resolve to ::1 where the core does not listen.
    m_proxied->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), quint16(port)));
    // Set last: a port other than 0 implies that `m_proxied` exists, and `sendRouted` dereferences
    // it on that ground.
    m_proxyPort = port;
}

// The function must be callable: `sendRouted` invokes it without a check whenever a port is set.
void AppHttpClient::setConnectedSource(std::function<bool()> isConnected) { m_isConnected = std::move(isConnected); }

QCoro::Task<Result<HttpResponse<QByteArray>, HttpError>> AppHttpClient::getBytes(QUrl url, qint64 maxBytes) {
    MemorySink sink;
    // The sink lives in this coroutine's frame and is lent by reference, so the fetch must be
    // awaited here. The empty token means that a fetch into memory cannot be cancelled.
    auto head = co_await fetch(std::move(url), sink, {}, maxBytes);
    if (!head)
        co_return failure(head.error());
    HttpResponse<QByteArray> out;
    // Moves only the head part of the response; the body comes from the sink.
    static_cast<HttpResponseHead &>(out) = std::move(*head);
    out.data = std::move(sink.bytes);
    co_return out;
}

QCoro::Task<Result<HttpResponse<void>, HttpError>> AppHttpClient::download(QUrl url, QString path,
                                                                          QPointer<HttpCancelToken> cancelToken,
                                                                          qint64 maxBytes) {
    // Only stores the path. The file is opened by `begin` in the first exchange, so a refused
    // address touches nothing on disk.
    FileSink sink(std::move(path));
    auto head = co_await fetch(std::move(url), sink, cancelToken, maxBytes);
    if (!head)
        co_return failure(head.error());
    HttpResponse<void> out;
    static_cast<HttpResponseHead &>(out) = std::move(*head);
    co_return out;
}

// Used by `get` after the fetch has ended, so a body that does not parse is not asked for again.
HttpError AppHttpClient::decodeFailure(const QString &what) {
    return HttpError(Kind::badResponse, QStringLiteral("the response is not a JSON object: ") + what);
}

// The kind tells how far the exchange got: a connection time-out before the request was sent, a
// receive time-out after it.
HttpError AppHttpClient::exchangeTimedOut(bool requestSent) const {
    return HttpError(requestSent ? Kind::receiveTimeout : Kind::connectionTimeout,
                     QStringLiteral("the exchange took longer than %1 ms").arg(m_exchangeTimeout.count()));
}

QNetworkRequest AppHttpClient::makeRequest(const QUrl &target, const QUrl &address) const {
    QNetworkRequest request(target.adjusted(QUrl::RemoveUserInfo));
    request.setRawHeader("User-Agent", m_userAgent.toUtf8());
    // The fully encoded form is plain ASCII, so Latin-1 loses nothing, and decoding then works on
    // bytes: `user:p%40ss` becomes `user:p@ss` before the Base64 step.
    const QByteArray userInfo = QByteArray::fromPercentEncoding(address.userInfo(QUrl::FullyEncoded).toLatin1());
    // The comparison is with the caller's address, not with the previous hop. On a way from A to B
    // and back to A, both requests to A carry the credentials and the one to B does not.
    if (!userInfo.isEmpty() && sameOrigin(target, address))
        request.setRawHeader("authorization", "Basic " + userInfo.toBase64());
    request.setTransferTimeout(int(m_timeout.count()));
    // Redirects are followed by fetch(): Qt would copy every header, credentials included, to
    // whatever host a redirect names.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // No cookies are sent from or saved to the manager's jar, so requests sharing a manager do not
    // affect each other through them.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    return request;
}

// An address without a scheme, such as a bare path, is refused as well.
bool AppHttpClient::isFetchableScheme(const QUrl &url) {
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https";
}

QCoro::Task<Result<HttpResponseHead, HttpError>> AppHttpClient::fetch(QUrl url, BodySink &sink,
                                                                      QPointer<HttpCancelToken> token, qint64 maxBytes) {
    if (!isFetchableScheme(url))
        co_return failure(HttpError(Kind::unknown, QStringLiteral("refused an address with the scheme \"%1\": "
                                                                  "only http and https addresses are fetched")
                                                       .arg(url.scheme().toLower())));
    if (!url.isValid() || url.host().isEmpty())
        co_return failure(HttpError(Kind::unknown, QStringLiteral("refused an address without a valid host")));

    // Made once, before the loop. Copies passed down keep the same end point, so later rounds get
    // only the time that is left.
    const QDeadlineTimer deadline(m_exchangeTimeout);
    QNetworkRequest request = makeRequest(url, url);
    // The two counters are independent: a redirect uses up no retry, and a retry does not reset
    // the redirects. A retry repeats the current `request`, so after a redirect it asks the new
    // address and not the first one.
    int redirects = 0;
    // `retry` is the index of the next wait. If 1.5 s remain and that wait is 2 s, the last
    // failure is returned at once.
    for (size_t retry = 0;;) {
        if (token && token->isCancelled())
            co_return failure(cancelled());
        Attempt attempt = co_await sendRouted(request, sink, token, maxBytes, deadline);
        if (attempt.redirect) {
            const QUrl from = request.url();
            // A relative location is resolved against the address that answered: from `/a/x`, `y`
            // leads to `/a/y` and `/b` to `/b`.
            const QUrl next = from.resolved(*attempt.redirect);
            // Counted before the check: with a limit of 5 the fifth redirect is followed and the
            // sixth is refused.
            if (++redirects > kMaxRedirects)
                co_return failure(refused(QStringLiteral("more than %1 redirects").arg(kMaxRedirects)));
            if (!isFetchableScheme(next) || next.host().isEmpty())
                co_return failure(refused(QStringLiteral("a redirect to an address that is not http or https")));
            if (isHttps(from) && !isHttps(next))
                co_return failure(refused(QStringLiteral("a redirect from https to http")));
            // The original `url` goes along so that `makeRequest` can decide on the credentials
            // for the new target.
            request = makeRequest(next, url);
            continue;
        }
        // A retry whose wait would outlast the exchange's bound is not worth waiting for.
        if (attempt.result || !attempt.retryable || retry >= m_retries.waits.size() ||
            deadline.remainingTimeAsDuration() <= m_retries.waits[retry])
            co_return std::move(attempt.result);
        // The index moves on after its wait is read. The default waits of 1, 2 and 3 s thus allow
        // four attempts in all, with 6 s of waiting between them.
        if (!co_await waitUnlessCancelled(m_retries.waits[retry++], token))
            co_return failure(cancelled());
    }
}

QCoro::Task<AppHttpClient::Attempt> AppHttpClient::sendRouted(const QNetworkRequest &request, BodySink &sink,
                                                              QPointer<HttpCancelToken> token, qint64 maxBytes,
                                                              QDeadlineTimer deadline) {
    // The connection state is asked for every attempt, so a retry can take another route than the
    // attempt before it.
    if (m_proxyPort != 0 && m_isConnected()) {
        Attempt attempt = co_await send(*m_proxied, request, sink, token, maxBytes, deadline, true);
        // Any other failure through the proxy is returned as it is; only a proxy that took nothing
        // leads to the direct route.
        if (!attempt.proxyUnreachable)
            co_return attempt;
        log().debug(QStringLiteral("local proxy unreachable, connecting directly"));
    }
    co_return co_await send(*m_direct, request, sink, token, maxBytes, deadline, false);
}

QCoro::Task<AppHttpClient::Attempt> AppHttpClient::send(QNetworkAccessManager &manager, const QNetworkRequest &request,
                                                        BodySink &sink, QPointer<HttpCancelToken> token,
                                                        qint64 maxBytes, QDeadlineTimer deadline, bool viaProxy) {
    // Nothing has been sent at this point, hence the connection time-out; the sink is left
    // untouched.
    if (deadline.hasExpired())
        co_return Attempt{failure(exchangeTimedOut(false))};
    // Comes before the request, so that a file that cannot be opened costs no network traffic.
    if (auto error = sink.begin())
        co_return Attempt{failure(HttpError(Kind::unknown, *error))};
    if (m_debug)
        HttpRequestLog::request(
            request, {{QStringLiteral("timeout"), QStringLiteral("%1 ms").arg(m_timeout.count())},
                      {QStringLiteral("exchange"), QStringLiteral("at most %1 ms").arg(m_exchangeTimeout.count())},
                      {QStringLiteral("redirects"), QStringLiteral("at most %1").arg(kMaxRedirects)},
                      {QStringLiteral("body"), QStringLiteral("at most %1 bytes").arg(maxBytes)},
                      {QStringLiteral("route"),
                       viaProxy ? QStringLiteral("proxy 127.0.0.1:%1").arg(m_proxyPort) : QStringLiteral("direct")}});

    const std::unique_ptr<QNetworkReply, LaterDelete> reply(manager.get(request));
    QNetworkReply *const r = reply.get();
    // Aborts are queued: the reply's end resumes this coroutine, which must not happen inside
    // one of the handlers below or inside the caller's cancel().
    const auto abortLater = [r] { QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection); };
    // An abort ends the reply with the same error whatever caused it. These flags record the
    // cause, and the evaluation below reads them before it looks at Qt's error.
    bool requestSent = false;
    bool tooLarge = false;
    bool sinkFailed = false;
    bool overDeadline = false;
    std::optional<QUrl> redirect;  // a redirect's body is read and dropped
    qint64 received = 0;
    // Runs on each readyRead and once more after the end. It keeps reading after a failure but
    // drops the bytes. Redirect bodies are not stored, yet they count toward the cap.
    const auto drain = [&] {
        if (!r->isOpen())
            return;
        const QByteArray bytes = r->readAll();
        if (tooLarge || sinkFailed || bytes.isEmpty())
            return;
        received += bytes.size();
        // A body of exactly `maxBytes` passes. With a cap of 100, pieces of 60 and 50 bytes make
        // 110, and the second piece is not written.
        if (received > maxBytes) {
            tooLarge = true;
            abortLater();
        } else if (!redirect && !sink.write(bytes)) {
            sinkFailed = true;
            abortLater();
        }
    };
    // Kept so that they can be cut before the flags are evaluated. Without a token an empty
    // connection fills the last place, and disconnecting it does nothing.
    const QMetaObject::Connection links[] = {
        connect(r, &QNetworkReply::requestSent, r, [&] { requestSent = true; }),
        connect(r, &QNetworkReply::metaDataChanged, r,
                [&] {
                    const QByteArray location = r->rawHeader("Location");
                    const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                    // A redirect status without a location cannot be followed and ends as a bad
                    // response.
                    if (isRedirectStatus(status) && !location.isEmpty())
                        redirect = QUrl::fromEncoded(location);
                    const QVariant length = r->header(QNetworkRequest::ContentLengthHeader);
                    // Without a declared length only the count in `drain` enforces the cap.
                    if (!length.isValid() || tooLarge)
                        return;
                    // Refuses an oversized body by its declared length, without waiting for that
                    // many bytes to arrive.
                    if (length.toLongLong() > maxBytes) {
                        tooLarge = true;
                        abortLater();
                    } else if (received == 0 && !redirect) {
                        sink.expect(length.toLongLong());
                    }
                }),
        connect(r, &QNetworkReply::readyRead, r, drain),
        token ? connect(token, &HttpCancelToken::cancelled, r, abortLater) : QMetaObject::Connection(),
    };
    QTimer exchangeTimer;
    exchangeTimer.setSingleShot(true);
    exchangeTimer.setTimerType(Qt::PreciseTimer);
    connect(&exchangeTimer, &QTimer::timeout, r, [&] {
        overDeadline = true;
        abortLater();
    });
    // Starts from what the shared deadline has left: if earlier rounds used 20 s of 60 s, this one
    // gets 40 s.
    exchangeTimer.start(std::max<qint64>(0, deadline.remainingTime()));

    co_await r;
    // Picks up bytes still buffered when the reply ended. It may yet set `tooLarge` or
    // `sinkFailed`, so it has to precede the checks below.
    drain();
    // Stopped before `finish` is awaited: a timeout during the commit would otherwise turn a
    // stored body into a reported time-out.
    exchangeTimer.stop();
    // The handlers refer to locals of this coroutine, while the reply lives on until its deferred
    // deletion.
    for (const auto &link : links)
        disconnect(link);

    const QNetworkReply::NetworkError error = r->error();
    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without an answer the status is 0; `status.isValid()` tells that case apart further down.
    HttpResponseHead head{status.toInt(), r->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray(),
                          r->url().adjusted(QUrl::RemoveUserInfo), r->rawHeaderPairs()};

    const bool statusOk = head.statusCode >= 200 && head.statusCode < 300;
    std::optional<QString> finishFailed;
    // `finish` makes a file's new content final, so every reason to reject the body is checked
    // first. If it is skipped, the file at the path stays as it was.
    if (!(token && token->isCancelled()) && !overDeadline && !tooLarge && !sinkFailed && !redirect &&
        error == QNetworkReply::NoError && statusOk) {
        QCoro::Task<std::optional<QString>> finishing = sink.finish();
        finishFailed = co_await std::move(finishing);
    }
    // The order decides which cause is reported: first the client's own reasons for stopping, then
    // the server's status, then Qt's network error.
    Attempt attempt = [&]() -> Attempt {
        if (token && token->isCancelled())
            return {failure(cancelled())};
        if (overDeadline)
            return {failure(exchangeTimedOut(requestSent))};
        if (tooLarge)
            return {failure(HttpError(Kind::badResponse,
                                      QStringLiteral("the response body is larger than %1 bytes").arg(maxBytes)))};
        if (sinkFailed)
            return {failure(HttpError(Kind::unknown, sink.errorText()))};
        if (error == QNetworkReply::NoError && redirect)
            return {head, false, false, redirect};
        if (error == QNetworkReply::NoError && statusOk) {
            if (finishFailed)
                return {failure(HttpError(Kind::unknown, *finishFailed))};
            return {head};
        }
        // Precedes the switch because Qt also reports statuses such as 404 as network errors, and
        // the status decides better on a retry. A 2xx answer that broke off midway goes on to the
        // switch.
        if (status.isValid() && !statusOk)
            return {failure(HttpError(Kind::badResponse,
                                      QStringLiteral("the server answered %1 %2")
                                          .arg(head.statusCode)
                                          .arg(QString::fromLatin1(head.statusText)),
                                      head.statusCode)),
                    isRetriedStatus(head.statusCode)};
        switch (error) {
        case QNetworkReply::OperationCanceledError:  // only the transfer time-out aborts it here
            return {failure(HttpError(requestSent ? Kind::receiveTimeout : Kind::connectionTimeout,
                                      QStringLiteral("no progress within %1 ms").arg(m_timeout.count()))),
                    true};
        case QNetworkReply::TimeoutError:
        case QNetworkReply::ProxyTimeoutError:
            return {failure(HttpError(Kind::connectionTimeout, r->errorString())), true};
        case QNetworkReply::SslHandshakeFailedError:
            return {failure(HttpError(Kind::badCertificate, r->errorString())), true};
        case QNetworkReply::ProtocolFailure:
        case QNetworkReply::UnknownContentError:
        case QNetworkReply::ProtocolInvalidOperationError:
            return {failure(HttpError(Kind::badResponse, r->errorString())), true};
        default:
            // Needs the proxied route and an unsent request, so a direct repeat cannot send the
            // same request twice. A refusal by the server itself on the direct route does not
            // count.
            return {failure(HttpError(Kind::connectionError, r->errorString())), true,
                    viaProxy && !requestSent && isProxyUnreachable(error)};
        }
    }();

    // Comes after `finish`, so a failed commit is logged as a failure. A redirect is logged as a
    // response.
    if (m_debug) {
        if (attempt.result)
            HttpRequestLog::response(head, received);
        else
            HttpRequestLog::failure(request.url(), attempt.result.error(), head.headers);
    }
    co_return attempt;
}

#include "moc_app_http_client.cpp"
