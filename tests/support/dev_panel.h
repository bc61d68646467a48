#pragma once

// A local panel that answers like a real V2Board-style one, on 127.0.0.1: the Base64
// bootstrap document, guest configuration, sign-in, sign-up, e-mail codes, one demo
// account's info, configuration, password change and subscription, plans, payment methods,
// invitation codes and commission (records, transfer, withdrawal), an IP-geolocation lookup
// and the subscription link, whose servers are SOCKS5 servers it runs itself. They carry
// connections to this machine's own addresses for real (the panel itself, a local web
// server) and answer every other destination from this program: /generate_204, /bytes/<n>
// and /upload as the core's tests know them, any other path with a short text naming the
// host, the path and the server that carried it. Its messages are in Chinese, or in English
// for a request whose "Content-Language" names English. Used by the tests and by `dev_panel`.

#include "support/local_http_server.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace v2ray_server {
class LocalServer;
}

namespace peers {
class HttpServer;
class Socks5Server;
}  // namespace peers

class DevPanel : public QObject {
public:
    // Which SOCKS5 servers ask for a user name and password.
    enum class ServerAuth { none, one, all };

    struct Options {
        quint16 port = 0;       // the panel; 0: any free port
        quint16 socksPort = 0;  // the first SOCKS5 server, the next ones follow; 0: any free ports
        int servers = 2;
        ServerAuth serverAuth = ServerAuth::one;
        bool expired = false;       // the plan ran out: the link answers 200 with an empty body
        bool noPlan = false;        // the account has no plan
        bool refuseTokens = false;  // every token is refused (403)
        bool failAll = false;       // every call is answered 500
        bool noBootstrap = false;   // the bootstrap document is missing (404)
        // Also run Shadowsocks, VMess, VLESS and Trojan servers (a v2ray child) in front of a
        // SOCKS5 server of its own, listed first in the subscription. Needs `v2ray`.
        bool v2ray = false;
        // How many share links the Base64 answer lists, cycling over the servers; 0: one each.
        int shareLinks = 0;
        // What the subscription link answers instead, as plain text, whatever the user agent.
        std::optional<QByteArray> linkBody;
        // The demo account's order history holds this many orders instead of its two (all
        // completed or cancelled, newest first); 0: the demo's own.
        int orders = 0;
        // The notice list's data instead of the demo's, as a JSON text (paged as the demo's).
        std::optional<QByteArray> notices;
        // Members of the subscription record replaced by these JSON texts.
        QHash<QString, QByteArray> subscribeMembers;
        // Calls answered with this status and JSON body instead, by path, once the token passed.
        QHash<QString, std::pair<int, QByteArray>> answers;
        // Members of the guest configuration replaced by these JSON texts.
        QHash<QString, QByteArray> guestMembers;
        // What its IP lookup ("/ip-lookup") answers as "country_code".
        QString lookupCountry = QStringLiteral("us");
        // The update feed ("/appcast.xml") offers a version newer than this build's; else this
        // build's own.
        bool offerUpdate = false;
        // Where messages for the person running it go (e-mail codes, payment addresses); none
        // in tests.
        std::function<void(const QString &)> console;
        // Answers in place of the panel's own for a path, after the token check: a test's
        // scripted reply (status, body, delay), or nothing for the panel's own answer.
        struct Scripted {
            int status = 200;
            QByteArray body;
            int delayMs = 0;
        };
        using Script = std::function<std::optional<Scripted>(const LocalHttpServer::Hit &)>;
        QHash<QString, Script> scripts;
        // How long a paid order stays "opening" (status 1) before it is completed.
        int openingMs = 300;
    };

    struct Server {
        quint16 port = 0;
        QString user, password;  // empty: no login
    };

    static constexpr const char *kDemoEmail = "demo@varcel.test";
    static constexpr const char *kDemoPassword = "demo-password";
    static constexpr const char *kBootstrapPath = "/bootstrap.txt";
    static constexpr const char *kSubscribePath = "/api/v1/client/subscribe";
    // The payment page of an order: GET shows a "Pay" button, POST pays ("trade_no" and
    // "token" in the query).
    static constexpr const char *kPayPath = "/pay";
    static constexpr const char *kUnpaidRefusal = "您有未付款或开通中的订单，请稍后再试或将其取消";
    static constexpr const char *kUnpaidRefusalEn = "You have an unpaid or pending order, please try again later or cancel it";
    // The stand-in of the live-chat service's loader script, and a notice's picture.
    static constexpr const char *kChatScriptPath = "/chat/loader.js";
    static constexpr const char *kNoticeImagePath = "/notice/banner.svg";
    // The notice list comes in pages of this many.
    static constexpr size_t kNoticesPerPage = 5;
    // Where the payment methods' icons are: the method's "payment" and ".svg" follow.
    static constexpr const char *kPaymentIconPath = "/images/payment/";
    static constexpr const char *kLookupPath = "/ip-lookup";
    static constexpr const char *kAppcastPath = "/appcast.xml";
    static constexpr const char *kDownloadPath = "/download";

    // Throws std::runtime_error naming the port when a port is in use.
    explicit DevPanel(Options options, QObject *parent = nullptr);
    DevPanel();
    ~DevPanel() override;

    Options &options() { return m_options; }
    quint16 port() const { return m_http.port(); }
    QUrl url(const QString &path = QStringLiteral("/")) const { return m_http.url(path); }
    QUrl bootstrapUrl() const { return url(QString::fromLatin1(kBootstrapPath)); }
    QUrl subscribeUrl() const;
    const std::vector<Server> &servers() const { return m_servers; }
    // Every request received, in order: method, path, raw query, headers, body bytes.
    const std::vector<LocalHttpServer::Hit> &requests() const { return m_http.requests(); }
    // The last e-mail code sent to the address, empty when none.
    QString emailCode(const QString &email) const { return m_codes.value(email.toLower()); }

    // A path answered by the caller's own handler instead (a picture that streams or trickles).
    void serveRaw(const QByteArray &path, LocalHttpServer::RawHandler handler) { m_http.raw(path, std::move(handler)); }

    // Pays the order as its payment page's button does; false for an unknown or paid order.
    bool pay(const QString &tradeNo);
    // The demo account's current plan id, 0 for none.
    qint64 demoPlanId() const;

    // The reply bodies, also for tests that compare against them.
    QByteArray bootstrapDocument() const;
    QByteArray clashConfig() const;
    QByteArray shareLinks() const;
    QByteArray notices() const;
    static QByteArray chatScript();
    // The update feed: one release, this build's version or (offerUpdate) the next major one.
    QByteArray appcast() const;
    QString offeredVersion() const;

private:
    struct Order {
        QString tradeNo;
        QString payToken;  // in the payment page's address
        qint64 planId = 0;
        QString period;
        qint64 totalAmount = 0;
        int status = 0;
        qint64 createdAt = 0;
        qint64 updatedAt = 0;
        std::optional<qint64> paidAt;
    };
    struct InviteCode {
        qint64 id = 0;
        QString code;
        qint64 status = 0;  // 0 unused
        qint64 createdAt = 0;
    };
    struct Commission {
        qint64 id = 0;
        QString email;
        qint64 orderAmount = 0, amount = 0, createdAt = 0;
    };
    struct Account {
        QString password;
        QString uuid;
        QString subscribeToken;
        qint64 planId = 0;  // 0: none
        std::vector<Order> orders;  // oldest first
        // The plan's traffic and what was used of it, in bytes.
        qint64 transferEnable = 0, upload = 0, download = 0;
        qint64 balance = 0;  // fen
        qint64 commissionBalance = 0;
        std::vector<InviteCode> inviteCodes;
        std::vector<Commission> commissions;  // newest first
    };
    struct Call;
    struct Traffic {
        qint64 upload = 0, download = 0, total = 0;
    };

    void route(const char *path, const char *method, bool needLogin, std::function<void(Call &)> handler);
    void routeInvitations();
    void serveSubscription(const LocalHttpServer::Hit &hit, QHttpServerResponder &&responder);
    void servePayPage(const LocalHttpServer::Hit &hit, QHttpServerResponder &&responder);
    void routeOrders();
    qint64 planOf(const Account &account) const;
    // What the account used of its plan's traffic; nothing without a plan.
    Traffic trafficOf(const Account &account) const;
    // A new account: the first plan, some of its traffic used.
    static Account newAccount(const QString &password);
    Order *findOrder(const QString &email, const QString &tradeNo);
    Order *findOrder(const QString &tradeNo, QString *email = nullptr);

    Options m_options;
    LocalHttpServer m_http;
    std::vector<std::unique_ptr<peers::HttpServer>> m_answerers;  // one per SOCKS5 server
    std::vector<std::unique_ptr<peers::Socks5Server>> m_socks;
    std::unique_ptr<peers::Socks5Server> m_v2rayUpstream;
    std::unique_ptr<v2ray_server::LocalServer> m_v2ray;
    std::vector<Server> m_servers;
    std::map<QString, Account> m_accounts;  // by lower-case e-mail
    QHash<QString, QString> m_tokens;       // auth_data -> e-mail
    QHash<QString, QString> m_codes;        // e-mail -> last code
};
