/*
 * Sends requests to the panel and turns their outcomes into an APISuccess or an APIError.
 * request() adds the session token and the language, send() collects the bytes into an Exchange,
 * the body is parsed, and answer() hands failed exchanges and statuses above 500 to onError() and
 * the rest to verifyStatusCode(). Foreseen failures come back as values, but a reply that had to
 * be a JSON object and is not one throws out of the task, so callers must expect both.
 * getBase64FromUrl() is a separate path that passes on no token and reports its failures by
 * throwing.
 */
#include "panel/http/api_provider.h"

#include "core/session/auth_state_provider.h"
#include "panel/cache/cache_manager.h"
#include "panel/http/bare_http_get.h"
#include "panel/http/json_text_clipper.h"
#include "panel/http/network_status.h"

#include "core/async/background.h"
#include "core/container/app_container.h"
#include "core/http_client/app_http_client.h"
#include "core/localization/translations.h"
#include "core/localization/translations_provider.h"
#include "core/utils/bounded_json.h"
#include "core/utils/format_error.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>
#include <stdexcept>

namespace {

// The coroutine may resume from within the reply's own finished signal, where deleting the reply
// at once would destroy the object that is still emitting.
struct DeleteReplyLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

// The panel answers in the language a request names (it honours these two), else in its own.
QByteArray contentLanguage(AppLocale locale) {
    switch (locale) {
    case AppLocale::zhCn: return "zh-CN";
    case AppLocale::en: break;
    }
    return "en-US";
}

// Panel replies are shallow: deeper nesting is refused while parsing.
constexpr int kReplyDepthLimit = 64;

// The reply parsed, or nothing when it is no JSON or nested too deep.
std::optional<nlohmann::json> parseReply(const QByteArray &body) {
    // Only the two exceptions that mark an unusable reply become "nothing"; any other, such as a
    // failed allocation, passes on to the caller.
    try {
        return parseBoundedJson(std::string_view(body.constData(), size_t(body.size())), kReplyDepthLimit);
    } catch (const nlohmann::json::exception &) {
        return std::nullopt;
    } catch (const FormatError &) {
        return std::nullopt;
    }
}

// The reply as a JSON object; anything else is the caller's error, quoting none of it.
nlohmann::json decodeReply(std::optional<nlohmann::json> decoded) {
    // Valid JSON is not enough: a list or a bare text throws just as a missing parse does.
    if (!decoded || !decoded->is_object())
        throw std::runtime_error("the panel's reply is not a JSON object");
    return std::move(*decoded);
}

// The reply's "message" when it is a text.
std::optional<QString> messageOf(const nlohmann::json &reply) {
    const auto it = reply.find("message");
    if (it == reply.end() || !it->is_string())
        return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// The first text of a validation reply's "errors": {"field": ["text", ...], ...}.
std::optional<QString> firstValidationText(const nlohmann::json &reply) {
    const auto errors = reply.find("errors");
    if (errors == reply.end() || !errors->is_object())
        return std::nullopt;
    // nlohmann::json keeps its keys sorted, so "first" means first by field name, not by the
    // panel's order: {"password": ["too short"], "email": ["taken"]} gives "taken". Fields without
    // a text are passed over.
    for (const auto &[field, texts] : errors->items()) {
        if (texts.is_string())
            return QString::fromStdString(texts.get<std::string>());
        if (texts.is_array())
            for (const auto &text : texts)
                if (text.is_string())
                    return QString::fromStdString(text.get<std::string>());
    }
    return std::nullopt;
}

}  // namespace

// The translations come as a function and are asked for at each use, so a text or language header
// follows the translations current at that moment.
ApiProvider::ApiProvider(CacheManager &cache, AuthStateProvider &auth, NetworkStatus &network,
                         std::function<const Translations &()> translations, milliseconds timeout, QObject *parent)
    : QObject(parent), m_services{cache, auth, network, std::move(translations)}, m_timeout(timeout),
      m_manager(std::make_unique<QNetworkAccessManager>()) {
    m_manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

ApiProvider::~ApiProvider() = default;

std::unique_ptr<ApiProvider> ApiProvider::create(AppContainer &container) {
    TranslationsProvider *translations = &container.get<TranslationsProvider>();
    return std::make_unique<ApiProvider>(container.get<CacheManager>(), container.get<AuthStateProvider>(),
                                         container.get<NetworkStatus>(),
                                         [translations]() -> const Translations & { return translations->translations(); });
}

ApiProvider::SessionKey ApiProvider::sessionKey() const {
    // Both parts count: keys are equal only when neither the session nor the number of logouts has
    // moved between two calls.
    return {m_services.auth.session(), m_services.auth.logouts()};
}

QString ApiProvider::text(const char *key) const { return m_services.translations().text(key); }

// The session is ended before sign-in is asked for, so whoever reacts to the request finds the
// user already logged out.
void ApiProvider::signOut() {
    m_services.auth.logout();
    m_services.auth.requireSignIn();
}

// Takes the request by value, since headers are added to it here and it is read again after the
// awaits. The checks run from cheapest to dearest, and nothing is sent until the token, the
// network and the address have passed.
QCoro::Task<APIResponse> ApiProvider::request(BaseRequest request) {
    if (request.needLogin) {
        const QString token = m_services.auth.authData();
        // Checked before the network, so a signed-out user is sent to sign-in even when offline.
        if (token.isEmpty()) {
            log().info(QStringLiteral("token is empty"));
            m_services.auth.requireSignIn();
            co_return APIError{text(QT_TRID_NOOP("request.userNotLoggedIn"))};
        }
        request.addHeader(token);
    }
    if (m_services.network.isDisconnected())
        co_return APIError{text(QT_TRID_NOOP("request.networkRequestException"))};
    request.headers.append({"Content-Language", contentLanguage(m_services.translations().locale())});

    // The base address is read from the cache for each request, so a changed address takes effect
    // with the next one.
    const std::optional<QUrl> url = request.getUrl(m_services.cache.getBaseUrl());
    if (!url) {
        log().warning(QStringLiteral("no usable panel address for [%1]").arg(request.path));
        co_return APIError{text(QT_TRID_NOOP("request.networkRequestException"))};
    }
    std::optional<QByteArray> body;
    // A GET has no body. The other methods send their parameters as JSON; dump() throws on a text
    // that is not valid UTF-8, and that exception leaves through the task.
    if (request.httpMethod != HttpMethod::GET) {
        nlohmann::ordered_json object = request.params;
        body = QByteArray::fromStdString(object.dump());
    }
    const HttpMethod method = request.httpMethod;
    const BaseRequest::Headers headers = request.headers;
    const qsizetype maxTextBytes = request.maxTextBytes;
    Exchange exchange = co_await send(method, *url, headers, body, maxTextBytes);
    // A large reply is read into JSON off the window's thread: reading a few MiB of it takes
    // longer than a frame.
    if (exchange.status && exchange.body.size() > kParseOnThreadBytes) {
        // The worker captures its own QByteArray, which shares the bytes without copying them, so
        // it does not depend on the exchange while this coroutine is suspended.
        QCoro::Task<std::optional<nlohmann::json>> parsing =
            inBackground<std::optional<nlohmann::json>>([body = exchange.body] { return parseReply(body); });
        exchange.parsed = co_await std::move(parsing);
    } else if (exchange.status) {
        exchange.parsed = parseReply(exchange.body);
    }
    co_return answer(std::move(exchange), request);
}

// Performs one HTTP exchange and describes it without judging it: the status is set only when a
// complete answer came, the error holds Qt's code, and tooLarge marks a reply cut off for its
// size. The arguments are values because they must live in the coroutine across the await.
QCoro::Task<ApiProvider::Exchange> ApiProvider::send(HttpMethod method, QUrl url, BaseRequest::Headers headers,
                                                     std::optional<QByteArray> body, qsizetype maxTextBytes) {
    QNetworkRequest request(url);
    // Redirects are not followed: a 3xx comes back as a status, and the headers, the token among
    // them, are not repeated to the address it names.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The manager's cookie jar is left out in both directions, so one exchange leaves no cookie
    // for the next.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(int(m_timeout.count()));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);

    QNetworkReply *made = nullptr;
    switch (method) {
    case HttpMethod::GET: made = m_manager->get(request); break;
    case HttpMethod::POST: made = m_manager->post(request, body.value_or(QByteArray())); break;
    case HttpMethod::DELETE: made = m_manager->sendCustomRequest(request, "DELETE", body.value_or(QByteArray())); break;
    }
    const std::unique_ptr<QNetworkReply, DeleteReplyLater> reply(made);
    QNetworkReply *const r = reply.get();

    Exchange exchange;
    std::optional<JsonTextClipper> clipper;
    // With no positive limit the body is kept as it came.
    if (maxTextBytes > 0)
        clipper.emplace(maxTextBytes);
    // Counts the bytes as they arrive, while exchange.body counts those kept. With a clipper the
    // two differ, so each has its own limit: a body clipped to little can still have cost a long
    // download.
    qint64 received = 0;
    const auto drain = [r, &exchange, &clipper, &received] {
        // An aborted reply is closed and must not be read; once the limit is passed, later pieces
        // are dropped so the cleared body stays empty.
        if (!r->isOpen() || exchange.tooLarge)
            return;
        const QByteArray piece = r->readAll();
        received += piece.size();
        if (clipper)
            clipper->feed(piece, exchange.body);
        else
            exchange.body += piece;
        if (exchange.body.size() > kMaxReplyBytes || received > kMaxClippedReplyBytes) {
            exchange.tooLarge = true;
            exchange.body.clear();
            // abort() emits finished at once, which could resume the waiting coroutine in the
            // middle of this lambda. Queued, it runs after the lambda has returned.
            QMetaObject::invokeMethod(r, &QNetworkReply::abort, Qt::QueuedConnection);
        }
    };
    // The reply is the context of both this connection and the timer below, so neither fires after
    // it is deleted.
    const QMetaObject::Connection reading = connect(r, &QNetworkReply::readyRead, r, drain);
    // The transfer time-out ends an exchange that stalls; this ends one that trickles.
    QTimer::singleShot(m_timeout, r, [r] { r->abort(); });
    co_await r;
    // Takes the bytes that arrived after the last readyRead.
    drain();
    // The lambda refers to locals of this coroutine, while the reply lives on until its deferred
    // deletion, so the connection must end first.
    disconnect(reading);

    exchange.error = r->error();
    const QVariant status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // An exchange that the network ended (a time-out, a connection cut mid-answer, a broken
    // transfer) has no answer, even when the reply's head had come: its body is incomplete.
    // Errors that only restate an HTTP status keep the reply.
    const bool transportFailed = exchange.error != QNetworkReply::NoError &&
                                 (exchange.error < QNetworkReply::ContentAccessDenied ||
                                  exchange.error == QNetworkReply::ProtocolFailure);
    // Qt numbers transport errors below the content errors. A 404 is reported as
    // ContentNotFoundError (203), not below ContentAccessDenied (201), so its status is kept; a
    // connection closed mid-answer is RemoteHostClosedError (2), so the status is dropped even if
    // a 200 had been read.
    if (status.isValid() && !(transportFailed && !exchange.tooLarge))
        exchange.status = status.toInt();
    co_return exchange;
}

// Size and transport are judged before the status, because an exchange cut short may carry a
// status that says nothing about its body.
APIResponse ApiProvider::answer(Exchange exchange, const BaseRequest &request) {
    if (exchange.tooLarge || !exchange.status) {
        log().warning(QStringLiteral("panel request [%1] failed: %2").arg(request.path, transportText(exchange)));
        return onError(exchange);
    }
    const int status = *exchange.status;
    if (status >= 300 && status < 400)
        return APIError{text(QT_TRID_NOOP("request.networkRequestException"))};
    // Exactly 500 is not included: it goes on to verifyStatusCode(), which needs a JSON object. A
    // 502 goes to onError(), which also copes with a page that is no JSON.
    if (status > 500) {
        log().warning(QStringLiteral("panel request [%1] answered status %2").arg(request.path).arg(status));
        return onError(exchange);
    }
    return verifyStatusCode(status, std::move(exchange.parsed), request.needLogin, request.wholeReply);
}

APIResponse ApiProvider::verifyStatusCode(int status, const QByteArray &body, bool needLogin, bool wholeReply) {
    // Parses on the calling thread, whatever the size of the body.
    return verifyStatusCode(status, parseReply(body), needLogin, wholeReply);
}

APIResponse ApiProvider::verifyStatusCode(int status, std::optional<nlohmann::json> parsed, bool needLogin, bool wholeReply) {
    if (status >= 300 && status < 400)
        return APIError{text(QT_TRID_NOOP("request.networkRequestException"))};
    if (status < 300) {
        nlohmann::json reply = decodeReply(std::move(parsed));
        if (wholeReply)
            return APISuccess{std::move(reply)};
        const auto data = reply.find("data");
        // Without a usable "data" the whole object is the result: {"data": [1, 2]} gives [1, 2],
        // while {"data": null, "message": "ok"} comes back complete. Callers that need the fields
        // beside "data" set wholeReply.
        if (data == reply.end() || data->is_null())
            return APISuccess{std::move(reply)};
        return APISuccess{std::move(*data)};
    }
    // Answered before the body is decoded, so a 401 with an empty or non-JSON body gives this text
    // instead of throwing.
    if (status == 401)
        return APIError{text(QT_TRID_NOOP("request.illegalRequest"))};
    const nlohmann::json reply = decodeReply(std::move(parsed));
    // Only a request that needed the session ends it; a 403 to an anonymous request leaves the
    // user signed in. Either way the reply's message is still returned below.
    if (status == 403 && needLogin)
        signOut();
    // When "errors" holds no text, the reply's general message is used next, then the fixed text.
    if (status == 422)
        if (auto first = firstValidationText(reply))
            return APIError{*first};
    if (auto message = messageOf(reply))
        return APIError{*message};
    return APIError{text(QT_TRID_NOOP("request.systemException"))};
}

APIResponse ApiProvider::onError(const Exchange &exchange) {
    // No reply status: the exchange itself failed. A time-out, a connection closed before the
    // answer was whole, and a failure of no known kind, is the network's text; a connection
    // the peer refused or could not find, and a bad certificate, keep their own description.
    if (exchange.tooLarge)
        return APIError{transportText(exchange)};
    if (!exchange.status) {
        switch (exchange.error) {
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::SslHandshakeFailedError:
            return APIError{transportText(exchange)};
        default:
            return APIError{text(QT_TRID_NOOP("request.networkRequestException"))};
        }
    }
    // A status above 500: the panel's message when its reply carries one.
    const std::optional<nlohmann::json> &reply = exchange.parsed;
    // The body is optional here, unlike in verifyStatusCode(): a 502 carrying an HTML page has no
    // parsed reply and becomes "the server answered status 502".
    if (reply && reply->is_object())
        if (auto message = messageOf(*reply))
            return APIError{*message};
    return APIError{transportText(exchange)};
}

QString ApiProvider::transportText(const Exchange &exchange) {
    // Must come first: the abort for size leaves the error as cancelled, which would otherwise
    // read as "timed out".
    if (exchange.tooLarge)
        return QStringLiteral("the reply is larger than %1 bytes").arg(kMaxReplyBytes);
    if (exchange.status)
        return QStringLiteral("the server answered status %1").arg(*exchange.status);
    switch (exchange.error) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("connection refused");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("connection closed");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("host not found");
    // A transfer time-out ends the exchange as cancelled (nothing else cancels it).
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError: return QStringLiteral("timed out");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("the server's certificate was not accepted");
    default: return QStringLiteral("network error");
    }
}

// Fetches a Base64 document and returns its decoded text as a JSON string. Each failure is thrown,
// none is returned as an APIError, so callers must catch.
QCoro::Task<APIResponse> ApiProvider::getBase64FromUrl(QString url) {
    const QUrl address(url, QUrl::StrictMode);
    // Strict parsing refuses a malformed address instead of repairing it; the scheme and host are
    // checked before anything is sent.
    if (!address.isValid() || !AppHttpClient::isFetchableScheme(address) || address.host().isEmpty())
        throw std::runtime_error("Error during request: not an http or https address");
    QCoro::Task<BareHttpReply> fetching = bareHttpGet(address, m_timeout, kMaxReplyBytes, this);
    const BareHttpReply reply = co_await std::move(fetching);
    // The bare reply is recast as an Exchange so that transportText() can word its failures too.
    Exchange exchange;
    exchange.status = reply.status;
    exchange.body = reply.body;
    exchange.tooLarge = reply.tooLarge;
    // The first match wins, so a time-out outranks the socket error that may come with it. The
    // error is worded only when there is no status, because transportText() looks at the size and
    // the status before it.
    if (reply.timedOut)
        exchange.error = QNetworkReply::TimeoutError;
    else if (reply.badCertificate || reply.socketError == QAbstractSocket::SslHandshakeFailedError)
        exchange.error = QNetworkReply::SslHandshakeFailedError;
    else if (reply.socketError == QAbstractSocket::ConnectionRefusedError)
        exchange.error = QNetworkReply::ConnectionRefusedError;
    else if (reply.socketError == QAbstractSocket::HostNotFoundError)
        exchange.error = QNetworkReply::HostNotFoundError;
    else if (reply.socketError == QAbstractSocket::RemoteHostClosedError)
        exchange.error = QNetworkReply::RemoteHostClosedError;
    else if (!reply.status)
        exchange.error = QNetworkReply::UnknownNetworkError;
    if (exchange.tooLarge || !exchange.status)
        throw std::runtime_error(("Error during request: " + transportText(exchange)).toStdString());
    // Stricter than the panel's requests: another success status, such as 204, is refused as well.
    if (*exchange.status != 200)
        throw std::runtime_error("Failed to load base64");
    // White space around the text (a final line break) is no part of it; inside it, as any
    // other character outside the alphabet, it fails the decoding.
    const auto decoded = QByteArray::fromBase64Encoding(exchange.body.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw std::runtime_error("the document is not Base64");
    QStringDecoder utf8(QStringDecoder::Utf8);
    // decode() returns a lazy object and the conversion happens on assignment to a QString, so
    // hasError() is meaningful only after this line; with `auto` it would be asked too early.
    QString text = utf8.decode(*decoded);
    if (utf8.hasError())
        throw std::runtime_error("the document is not UTF-8 text");
    co_return APISuccess{text.toStdString()};
}

#include "moc_api_provider.cpp"
