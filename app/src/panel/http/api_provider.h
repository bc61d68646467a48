#pragma once

#include "panel/http/api_response.h"
#include "panel/http/base_request.h"

#include "core/logger/logger.h"

#include <QCoroTask>
#include <QNetworkReply>
#include <QObject>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class AppContainer;
class AuthStateProvider;
class CacheManager;
class NetworkStatus;
class QNetworkAccessManager;
class Translations;

// The one client of the operator's panel. Every call reads the token from the session and
// the base address from the panel cache at its start, sends one exchange (redirects never
// followed, the whole exchange within the time-out, 20 s) carrying the client's language in
// "Content-Language", and answers an APIResponse: statuses and transport
// failures are answers, never errors. A reply that is not a JSON object is an error of the
// call (std::runtime_error with a fixed text quoting none of it). No answer and no log line
// holds the address: only the path is named.
class ApiProvider : public QObject {
    Q_OBJECT
    VARCEL_INFRA_LOGGER(ApiProvider)
public:
    using milliseconds = std::chrono::milliseconds;
    static constexpr qint64 kMaxReplyBytes = qint64(4) << 20;
    // A reply whose long texts are cut as it is read may send this much before the cut.
    static constexpr qint64 kMaxClippedReplyBytes = 16 * kMaxReplyBytes;
    // The longest a whole exchange may take, however steadily the panel sends.
    static constexpr milliseconds kTimeout{20000};
    // A reply up to this size is read on the calling thread, a larger one off it.
    static constexpr qsizetype kParseOnThreadBytes = 16 * 1024;

    // `translations` gives the current language's texts.
    ApiProvider(CacheManager &cache, AuthStateProvider &auth, NetworkStatus &network,
                std::function<const Translations &()> translations, milliseconds timeout = kTimeout,
                QObject *parent = nullptr);
    ~ApiProvider() override;
    static std::unique_ptr<ApiProvider> create(AppContainer &container);

    // The session the next call is sent for: another with each new session and each sign-out.
    // A read shared between callers is shared within one only.
    using SessionKey = std::pair<quint64, quint64>;
    SessionKey sessionKey() const;

    // The gates (login, then connectivity), the address, one exchange, the answer.
    QCoro::Task<APIResponse> request(BaseRequest request);

    // The answer for a reply with a status up to 500 (3xx excepted). `needLogin`: a 403
    // signs the user out. `wholeReply`: a success answers the whole reply, not its "data".
    APIResponse verifyStatusCode(int status, const QByteArray &body, bool needLogin, bool wholeReply = false);
    // The same for a reply already parsed (nothing: it is no JSON).
    APIResponse verifyStatusCode(int status, std::optional<nlohmann::json> parsed, bool needLogin, bool wholeReply = false);

    // The bootstrap document at an absolute address: its Base64 body decoded to text, fetched
    // with no request header of ours or of the HTTP stack (only "Host"). Fails by throwing: "Failed to load base64" for a status other than 200, "Error during
    // request: ..." for a transport failure.
    QCoro::Task<APIResponse> getBase64FromUrl(QString url);

private:
    struct Exchange {
        std::optional<int> status;
        QByteArray body;
        QNetworkReply::NetworkError error = QNetworkReply::NoError;
        bool tooLarge = false;
        std::optional<nlohmann::json> parsed;  // the body, once read as JSON
    };

    QCoro::Task<Exchange> send(HttpMethod method, QUrl url, BaseRequest::Headers headers, std::optional<QByteArray> body,
                               qsizetype maxTextBytes);
    APIResponse answer(Exchange exchange, const BaseRequest &request);
    APIResponse onError(const Exchange &exchange);
    static QString transportText(const Exchange &exchange);
    QString text(const char *key) const;
    void signOut();

    struct Services {
        CacheManager &cache;
        AuthStateProvider &auth;
        NetworkStatus &network;
        std::function<const Translations &()> translations;
    };
    Services m_services;
    milliseconds m_timeout;
    std::unique_ptr<QNetworkAccessManager> m_manager;
};
