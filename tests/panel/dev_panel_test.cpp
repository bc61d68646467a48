// The local panel over real HTTP: the shapes a real panel answers in, its switches, the
// subscription by user agent and its SOCKS5 servers, which answer outside destinations themselves.

#include "support/async.h"
#include "support/dev_panel.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include "peers.h"

namespace {

// A copy of what came back, so it stays valid after the reply and its manager are gone. A status
// of 0 means that no HTTP answer arrived, which is how the tests recognise a refused connection or
// a failed proxy login.
struct Answer {
    int status = 0;
    QByteArray body;
    QList<QNetworkReply::RawHeaderPair> headers;
    // Header names are compared without regard to case and the first match wins. An absent header
    // and an empty one both give an empty value, so hasHeader is the one to ask about presence.
    QByteArray header(const QByteArray &name) const {
        for (const auto &[key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return value;
        return {};
    }
    bool hasHeader(const QByteArray &name) const {
        for (const auto &[key, value] : headers)
            if (key.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    }
    // A body that is not a JSON object gives an empty object, so looking up a key then yields
    // defaults such as an empty string or 0 and the expectation on it fails.
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Sends one request and waits for its end. The reply can finish only while events are processed,
// so the wait must keep the event loop running. A timeout is recorded as a failure, but the test
// goes on with whatever had arrived.
Answer fetch(const QByteArray &method, const QUrl &url, const QList<QPair<QByteArray, QByteArray>> &headers = {},
             const QByteArray &body = {}, const QNetworkProxy &proxy = QNetworkProxy(QNetworkProxy::NoProxy)) {
    // A new manager for each call keeps cookies, open connections and proxy logins of one request
    // from reaching the next.
    QNetworkAccessManager manager;
    // Set even for direct calls: NoProxy keeps a proxy configured on the machine from taking the
    // request.
    manager.setProxy(proxy);
    QNetworkRequest request(url);
    // A redirect is handed back with its own status instead of being followed, so the tests see
    // the first answer.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[key, value] : headers)
        request.setRawHeader(key, value);
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    EXPECT_TRUE(waitUntil([reply] { return reply->isFinished(); }, 10000)) << url.toString().toStdString();
    // Without an HTTP response the status attribute is an invalid value, which toInt turns into 0.
    // The body and headers are copied here because the reply is deleted next.
    Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                  reply->rawHeaderPairs()};
    delete reply;
    return answer;
}

const QList<QPair<QByteArray, QByteArray>> kJsonHeaders{{"accept", "*/*"}, {"Content-Type", "application/json"}};

// Gives the token, or an empty string when the panel refuses. The e-mail and password are pasted
// into the JSON without escaping, so they must not contain quotes or backslashes.
QString signIn(DevPanel &panel, const QByteArray &email = DevPanel::kDemoEmail,
               const QByteArray &password = DevPanel::kDemoPassword) {
    const Answer answer = fetch("POST", panel.url("/api/v1/passport/auth/login"), kJsonHeaders,
                                R"({"email":")" + email + R"(","password":")" + password + R"("})");
    return answer.json()["data"].toObject()["auth_data"].toString();
}

// The token goes into the header as it is, with no scheme word before it; the refusal cases show
// that "Bearer " in front gets a 403.
Answer get(DevPanel &panel, const QString &path, const QString &token) {
    return fetch("GET", panel.url(path), {{"accept", "*/*"}, {"Authorization", token.toUtf8()}});
}

// The link is fetched without an Authorization header, and the agent decides the format of the
// body. A caller that also needs the status or the headers passes an Answer to fill.
QByteArray subscription(DevPanel &panel, const QByteArray &agent, Answer *answer = nullptr) {
    const Answer got = fetch("GET", panel.subscribeUrl(), {{"User-Agent", agent}});
    if (answer)
        *answer = got;
    return got.body;
}

}  // namespace

TEST(DevPanel, DemoAccountSignsInAndReadsItsRecords) {
    DevPanel panel;
    const QString token = signIn(panel);
    ASSERT_FALSE(token.isEmpty());

    // The last recorded request is the sign-in only until the next fetch, so it is taken and
    // checked right here.
    const auto &login = panel.requests().back();
    EXPECT_EQ(login.method, "POST");
    EXPECT_EQ(login.path, "/api/v1/passport/auth/login");
    EXPECT_TRUE(login.query.isEmpty());
    EXPECT_EQ(login.header("Content-Type"), "application/json");
    EXPECT_EQ(login.body, R"({"email":"demo@varcel.test","password":"demo-password"})");

    // The token travels raw, and the panel's members keep their real types.
    const QJsonObject info = get(panel, "/api/v1/user/info", token).json()["data"].toObject();
    EXPECT_EQ(info["email"].toString(), DevPanel::kDemoEmail);
    // A number must stay a JSON number: isDouble would be false for the same digits sent as text.
    EXPECT_TRUE(info["telegram_id"].isDouble());
    EXPECT_TRUE(info["expired_at"].isNull());
    EXPECT_EQ(panel.requests().back().header("Authorization"), token.toUtf8());

    const QJsonObject config = get(panel, "/api/v1/user/comm/config", token).json()["data"].toObject();
    EXPECT_EQ(config["currency_symbol"].toString(), QStringLiteral("¥"));
    const QJsonObject guest = get(panel, "/api/v1/guest/comm/config", {}).json()["data"].toObject();
    // The comparison covers the type as well as the value, so the text "0" or an empty list would
    // fail.
    EXPECT_EQ(guest["email_whitelist_suffix"], QJsonValue(0));

    const QJsonArray plans = get(panel, "/api/v1/user/plan/fetch", token).json()["data"].toArray();
    ASSERT_FALSE(plans.isEmpty());
    // With an id in the query the data is a single plan object; without it, a list.
    EXPECT_EQ(get(panel, "/api/v1/user/plan/fetch?id=2", token).json()["data"].toObject()["id"].toInt(), 2);
    const QJsonArray methods = get(panel, "/api/v1/user/order/getPaymentMethod", token).json()["data"].toArray();
    // The fee is a text and keeps its trailing zero; as a number it would read 2.5.
    EXPECT_EQ(methods[0].toObject()["handling_fee_percent"].toString(), "2.50");
    // Each method's icon is a picture the panel serves.
    for (const auto &method : methods) {
        const QUrl icon(method.toObject()["icon"].toString());
        // Stops before the fetch if an icon points at another host, so the test sends nothing
        // outside.
        ASSERT_EQ(icon.host(), panel.url().host()) << method.toObject()["name"].toString().toStdString();
        const Answer answer = fetch("GET", icon);
        EXPECT_EQ(answer.status, 200) << icon.toString().toStdString();
        // A 200 alone would not prove a picture: fromData gives a null image when the bytes cannot
        // be decoded.
        EXPECT_FALSE(QImage::fromData(answer.body).isNull()) << icon.toString().toStdString();
    }

    // The query is recorded as sent.
    QUrl reset = QUrl::fromEncoded(panel.url("/api/v1/passport/auth/forget").toEncoded() + "?k=v&email=a%2Bb%40c.de&email_code=12",
                                   QUrl::StrictMode);
    // The reset is refused, yet the panel must still have recorded the request that the next line
    // looks at.
    EXPECT_EQ(fetch("POST", reset, kJsonHeaders, R"({"password":"password1"})").status, 500);
    EXPECT_EQ(panel.requests().back().query, "k=v&email=a%2Bb%40c.de&email_code=12");

    const QJsonObject subscribe = get(panel, "/api/v1/user/getSubscribe", token).json()["data"].toObject();
    EXPECT_EQ(subscribe["plan_id"].toInt(), 1);
    // The link in the record must equal the one that the subscription helper fetches.
    EXPECT_EQ(QUrl(subscribe["subscribe_url"].toString()), panel.subscribeUrl());
}

// Covers three kinds of refusal: 403 for a missing or unknown token, 500 with a message for a
// wrong password, and 422 with a list of messages under the field at fault.
TEST(DevPanel, RefusalsHaveARealPanelsShapes) {
    DevPanel panel;
    const QString token = signIn(panel);
    struct Case {
        const char *name;
        QByteArray method;
        QString path;
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int status;
        QString message;
    };
    const std::vector<Case> cases{
        {"no token", "GET", "/api/v1/user/info", {}, {}, 403, "未登录或登陆已过期"},
        {"unknown token", "GET", "/api/v1/user/info", {{"Authorization", "abc"}}, {}, 403, "未登录或登陆已过期"},
        {"Bearer before the token", "GET", "/api/v1/user/info", {{"Authorization", "Bearer " + token.toUtf8()}}, {}, 403,
         "未登录或登陆已过期"},
        {"wrong password", "POST", "/api/v1/passport/auth/login", kJsonHeaders,
         R"({"email":"demo@varcel.test","password":"nope"})", 500, "邮箱或密码错误"},
        {"missing e-mail", "POST", "/api/v1/passport/auth/login", kJsonHeaders, R"({"password":"x"})", 422,
         "The given data was invalid."},
        {"wrong current password", "POST", "/api/v1/user/changePassword",
         {{"Content-Type", "application/json"}, {"Authorization", token.toUtf8()}},
         R"({"old_password":"nope","new_password":"long enough"})", 500, "旧密码有误"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = fetch(c.method, panel.url(c.path), c.headers, c.body);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.json()["message"].toString(), c.message);
        // For the 422 the general message is not enough: the missing e-mail must have exactly one
        // message under its own key.
        if (c.status == 422)
            EXPECT_EQ(answer.json()["errors"].toObject()["email"].toArray().size(), 1);
    }

    const Answer unknown = fetch("GET", panel.url("/api/v1/user/nothing"));
    EXPECT_EQ(unknown.status, 404);
    // An unknown path answers with an HTML page instead of the JSON message that the cases above
    // get.
    EXPECT_TRUE(unknown.body.startsWith("<!DOCTYPE html>"));
}

// Like a real panel, its messages are in its own language (Chinese) unless the request's
// "Content-Language" names English, as the English client's does.
TEST(DevPanel, AnswersInTheLanguageTheRequestNames) {
    DevPanel panel;
    // One sign-in serves all the rounds, because no case succeeds in changing the password.
    const QByteArray token = signIn(panel).toUtf8();
    struct Case {
        const char *name;
        QByteArray method;
        const char *path;
        QByteArray body;
        QByteArray token;
        QString chinese, english;
        const char *field;  // where a 422 names the problem; the message otherwise
    };
    // In the last case both passwords are bad: "x" is not the old one and "short" has five
    // characters. The expected message is about the length, so the new password is checked before
    // the old one.
    const std::vector<Case> cases{
        {"not signed in", "GET", "/api/v1/user/info", {}, {}, "未登录或登陆已过期", "Not logged in or the login has expired", nullptr},
        {"wrong password", "POST", "/api/v1/passport/auth/login", R"({"email":"demo@varcel.test","password":"nope"})", {},
         "邮箱或密码错误", "Incorrect email or password", nullptr},
        {"wrong old password", "POST", "/api/v1/user/changePassword", R"({"old_password":"nope","new_password":"long enough"})",
         token, "旧密码有误", "The old password is wrong", nullptr},
        {"short new password", "POST", "/api/v1/user/changePassword", R"({"old_password":"x","new_password":"short"})", token,
         "密码必须大于8个字符", "Password must be greater than 8 digits", "new_password"},
    };
    // Six languages times four cases make 24 requests. No header, Chinese and French all give
    // Chinese; the English tags give English, whatever their region or letter case.
    for (const auto &[language, english] : std::vector<std::pair<QByteArray, bool>>{
             {{}, false}, {"zh-CN", false}, {"fr-FR", false}, {"en-US", true}, {"en", true}, {"EN-gb", true}}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(language.toStdString() + " " + c.name);
            QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
            // An empty language stands for a request without the header, not for one with an empty
            // value.
            if (!language.isEmpty())
                headers.append({"Content-Language", language});
            if (!c.token.isEmpty())
                headers.append({"Authorization", c.token});
            const QJsonObject answer = fetch(c.method, panel.url(c.path), headers, c.body).json();
            const QString said = c.field ? answer["errors"].toObject()[c.field].toArray()[0].toString() : answer["message"].toString();
            EXPECT_EQ(said, english ? c.english : c.chinese);
        }
    }
}

TEST(DevPanel, SignUpAndPasswordChangeWithTheEmailedCode) {
    // Declared before the panel because the callback keeps a reference to it, so the list must
    // outlive the panel.
    QStringList console;
    DevPanel::Options options;
    options.console = [&console](const QString &line) { console << line; };
    DevPanel panel(options);

    const Answer sent = fetch("POST", panel.url("/api/v1/passport/comm/sendEmailVerify?email=new%40b.co&recaptcha_data="),
                              kJsonHeaders, R"({"email":"new@b.co","recaptcha_data":""})");
    EXPECT_EQ(sent.status, 200);
    const QString code = panel.emailCode("new@b.co");
    ASSERT_EQ(code.size(), 6);
    // Exactly one line for one mail; the check after it reads that line for the code.
    ASSERT_EQ(console.size(), 1);
    EXPECT_TRUE(console[0].contains(code));

    // The code has six characters, so "0" can never match it by chance. This refused attempt must
    // not use up the real code, which registers the account right after.
    const QByteArray wrongCode = R"({"email":"new@b.co","password":"password1","email_code":"0","invite_code":""})";
    EXPECT_EQ(fetch("POST", panel.url("/api/v1/passport/auth/register"), kJsonHeaders, wrongCode).status, 500);
    const QByteArray body = R"({"email":"new@b.co","password":"password1","email_code":")" + code.toUtf8() + R"(","invite_code":""})";
    EXPECT_EQ(fetch("POST", panel.url("/api/v1/passport/auth/register"), kJsonHeaders, body).status, 200);
    const QString token = signIn(panel, "new@b.co", "password1");
    ASSERT_FALSE(token.isEmpty());

    const Answer changed = fetch("POST", panel.url("/api/v1/user/changePassword"),
                                 {{"Content-Type", "application/json"}, {"Authorization", token.toUtf8()}},
                                 R"({"old_password":"password1","new_password":"password2"})");
    EXPECT_EQ(changed.status, 200);
    // Both directions count: the old password must stop working and the new one must start.
    EXPECT_TRUE(signIn(panel, "new@b.co", "password1").isEmpty());
    EXPECT_FALSE(signIn(panel, "new@b.co", "password2").isEmpty());
}

TEST(DevPanel, SubscriptionLinkByUserAgentPointsAtItsOwnSocksServers) {
    DevPanel panel;
    // Stops the test on any other number, since the servers are read by index 0 and 1 further
    // down.
    ASSERT_EQ(panel.servers().size(), 2u);

    Answer meta;
    const QByteArray yaml = subscription(panel, "ClashMeta/1.18", &meta);
    EXPECT_EQ(meta.status, 200);
    // Nothing follows "expire=" because the demo account has no end date, the same fact that
    // user/info tells with a null expired_at.
    EXPECT_TRUE(meta.header("subscription-userinfo").endsWith("; expire=")) << meta.header("subscription-userinfo").toStdString();
    EXPECT_EQ(meta.header("profile-update-interval"), "24");
    EXPECT_TRUE(meta.header("content-disposition").startsWith("attachment;filename*=UTF-8''"));
    for (const auto &server : panel.servers())
        EXPECT_TRUE(yaml.contains("port: " + QByteArray::number(server.port))) << yaml.toStdString();
    EXPECT_TRUE(yaml.contains("type: socks5"));

    Answer plain;
    // An agent that is not a Clash client gets Base64 text with one link per line, and neither of
    // the two extra headers.
    const QByteArray links = QByteArray::fromBase64(subscription(panel, "Varcel/1.0", &plain));
    EXPECT_FALSE(plain.hasHeader("subscription-userinfo"));
    EXPECT_FALSE(plain.hasHeader("profile-update-interval"));
    // The trim removes a final line break, which would otherwise count as an empty third line.
    const QList<QByteArray> lines = links.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    // The first server has no login, so nothing stands before the host. Its name follows the #
    // with spaces escaped.
    EXPECT_EQ(lines[0], "socks://127.0.0.1:" + QByteArray::number(panel.servers()[0].port) + "#Local%20SOCKS%201");
    const DevPanel::Server &secured = panel.servers()[1];
    EXPECT_FALSE(secured.password.isEmpty());
    EXPECT_TRUE(lines[1].startsWith("socks://" + secured.user.toUtf8() + ':' + secured.password.toUtf8() + '@'));

    // Both servers answer a destination that does not exist, from the program itself: the
    // paths the tests use, and any other with a page naming the host, the path and the server.
    for (size_t i = 0; i < panel.servers().size(); ++i) {
        const DevPanel::Server &server = panel.servers()[i];
        // For the first server the user and password are those of a server without a login. The
        // host name is left to the proxy to look up, so a name that exists nowhere still reaches
        // the server.
        QNetworkProxy proxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), server.port, server.user, server.password);
        EXPECT_EQ(fetch("GET", QUrl("http://nowhere.invalid/generate_204"), {}, {}, proxy).status, 204);
        // The number in the path is the length of the answer: 3 gives three x characters.
        EXPECT_EQ(fetch("GET", QUrl("http://nowhere.invalid/bytes/3"), {}, {}, proxy).body, "xxx");
        for (const char *url : {"http://example.com/", "http://example.com:8080/a/b?c=d"}) {
            const Answer page = fetch("GET", QUrl(url), {}, {}, proxy);
            EXPECT_EQ(page.status, 200) << url;
            EXPECT_TRUE(page.header("Content-Type").startsWith("text/plain")) << url;
            const QUrl asked(url);
            // port() is -1 when the address names none, so the port is expected on the Host line
            // only for the second address.
            const QByteArray host = asked.port() > 0 ? "example.com:8080" : "example.com";
            EXPECT_TRUE(page.body.contains("Host: " + host + '\n')) << page.body.toStdString();
            // Without scheme and authority just the path and query are left: "/a/b?c=d" for the
            // second address and "/" for the first.
            EXPECT_TRUE(page.body.contains("Path: " + asked.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority) + '\n'))
                << page.body.toStdString();
            // Names count from 1 while the index counts from 0, so servers()[0] is "Local SOCKS
            // 1", as in its link.
            EXPECT_TRUE(page.body.contains("Carried by: Local SOCKS " + QByteArray::number(qulonglong(i + 1)) + '\n'))
                << page.body.toStdString();
        }
    }
    QNetworkProxy wrong(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), secured.port, secured.user, "wrong");
    // The login fails before any HTTP is exchanged, so there is no status to report and fetch
    // gives 0.
    EXPECT_EQ(fetch("GET", QUrl("http://nowhere.invalid/generate_204"), {}, {}, wrong).status, 0);
}

// What a server listening on every address of this machine (as `python3 -m http.server`
// does) answers: "real", then the end.
struct AnyAddressServer {
    AnyAddressServer() {
        // No port is named, so the system picks a free one; the test asks for it through
        // serverPort.
        EXPECT_TRUE(server.listen(QHostAddress::Any));
        QObject::connect(&server, &QTcpServer::newConnection, [this] {
            // One signal may stand for several waiting connections, so the loop takes them until
            // none is left.
            while (QTcpSocket *socket = server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    // Peeking leaves the bytes in the socket, so when a request arrives in pieces
                    // the next signal sees it from its start. The answer waits for the blank line
                    // that ends the headers.
                    if (!socket->peek(4096).contains("\r\n\r\n"))
                        return;
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\nreal");
                    // Closes after the pending bytes are written, so "real" is not cut off.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QTcpServer server;
};

// Through every server, this machine's own addresses are carried for real (so the client can
// sync its subscription from the panel while connected), and a closed port there is refused;
// any other address keeps the panel's page, and no connection leaves the machine.
TEST(DevPanel, ItsServersCarryThisMachinesOwnAddressesForReal) {
    // Created before the panel, so it is still listening while the panel and its connections are
    // taken down.
    AnyAddressServer local;
    const QString port = QString::number(local.server.serverPort());
    // (IPv6 addresses are tried with curl in dev_panel_process_test.sh: Qt's SOCKS5 client
    // does not reach them.)
    QStringList own{QStringLiteral("127.0.0.1"), QStringLiteral("localhost")};
    for (const QHostAddress &address : QNetworkInterface::allAddresses())
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback()) {
            // The first such address is enough. On a machine that has none, the test runs with the
            // two loopback names alone.
            own << address.toString();  // an interface's own address
            break;
        }
    DevPanel panel;
    for (const DevPanel::Server &server : panel.servers()) {
        SCOPED_TRACE(server.port);
        QNetworkProxy proxy(QNetworkProxy::Socks5Proxy, QStringLiteral("127.0.0.1"), server.port, server.user, server.password);
        for (const QString &host : own) {
            const Answer answer = fetch("GET", QUrl(QStringLiteral("http://%1:%2/any").arg(host, port)), {}, {}, proxy);
            EXPECT_EQ(answer.status, 200) << host.toStdString();
            EXPECT_EQ(answer.body, "real") << host.toStdString();
        }
        const Answer document = fetch("GET", panel.bootstrapUrl(), {}, {}, proxy);
        // The panel serves the document as Base64, so the body is compared with the encoded form.
        EXPECT_EQ(document.body, panel.bootstrapDocument().toBase64());
        // Nothing listens on this port, so the connection must fail with status 0 instead of
        // getting the panel's own page.
        EXPECT_EQ(fetch("GET", QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(peers::freePort())), {}, {}, proxy).status, 0);
        for (const char *outside : {"http://192.0.2.1/", "http://example.localhost.test/"}) {
            const Answer page = fetch("GET", QUrl(outside), {}, {}, proxy);
            EXPECT_TRUE(page.body.startsWith("This is the local panel's answer")) << outside << page.body.toStdString();
        }
    }
}

TEST(DevPanel, BootstrapDocumentNamesThePanelItself) {
    DevPanel panel;
    const Answer answer = fetch("GET", panel.bootstrapUrl());
    ASSERT_EQ(answer.status, 200);
    // Undoes the Base64 first; without that the text is not JSON and the object would come out
    // empty.
    const QJsonObject document = QJsonDocument::fromJson(QByteArray::fromBase64(answer.body)).object();
    QString usable;
    // Takes the first domain whose status is 0 and leaves later ones aside, since usable is no
    // longer empty after it.
    for (const auto &entry : document["dynamic_domains"].toArray())
        if (usable.isEmpty() && entry.toObject()["status"].toInt() == 0)
            usable = entry.toObject()["domain"].toString();
    EXPECT_EQ(QUrl(usable).port(), panel.port());
    const QJsonObject socks = document["socks_configs"].toArray()[0].toObject();
    // The port is written as text, the form that the reader of this document requires, and it
    // belongs to the last server.
    EXPECT_EQ(socks["port"].toString(), QString::number(panel.servers().back().port));
    EXPECT_TRUE(document["code_configs"].toObject().contains("connection_test_url"));
}

TEST(DevPanel, SwitchesChangeWhatItAnswers) {
    // Each case changes the options before its panel exists and then checks the panel built from
    // them.
    struct Case {
        const char *name;
        std::function<void(DevPanel::Options &)> set;
        std::function<void(DevPanel &)> check;
    };
    const std::vector<Case> cases{
        {"expired account", [](auto &o) { o.expired = true; },
         [](DevPanel &panel) {
             Answer link;
             // An expired account still gets a 200, but with an empty body, so the status alone
             // does not reveal it.
             EXPECT_TRUE(subscription(panel, "ClashMeta", &link).isEmpty());
             EXPECT_EQ(link.status, 200);
             const QJsonObject info = get(panel, "/api/v1/user/info", signIn(panel)).json()["data"].toObject();
             // The end date is in seconds since the epoch, like the current time it is compared
             // with.
             EXPECT_LT(info["expired_at"].toDouble(), QDateTime::currentSecsSinceEpoch());
         }},
        {"no plan", [](auto &o) { o.noPlan = true; },
         [](DevPanel &panel) {
             const QJsonObject record = get(panel, "/api/v1/user/getSubscribe", signIn(panel)).json()["data"].toObject();
             // isNull is false for a key that is absent, so both members must be present and hold
             // null.
             EXPECT_TRUE(record["plan_id"].isNull());
             EXPECT_TRUE(record["plan"].isNull());
             EXPECT_TRUE(subscription(panel, "Varcel").isEmpty());
         }},
        {"every token refused", [](auto &o) { o.refuseTokens = true; },
         [](DevPanel &panel) {
             // Signing in still works here; it is the use of the fresh token that is refused.
             const QString token = signIn(panel);
             EXPECT_FALSE(token.isEmpty());
             EXPECT_EQ(get(panel, "/api/v1/user/info", token).status, 403);
         }},
        {"every call fails", [](auto &o) { o.failAll = true; },
         [](DevPanel &panel) {
             EXPECT_TRUE(signIn(panel).isEmpty());
             // The failure also covers calls that need no token, and the bootstrap document below.
             EXPECT_EQ(get(panel, "/api/v1/guest/comm/config", {}).status, 500);
             EXPECT_EQ(fetch("GET", panel.bootstrapUrl()).status, 500);
         }},
        {"no bootstrap document", [](auto &o) { o.noBootstrap = true; },
         [](DevPanel &panel) { EXPECT_EQ(fetch("GET", panel.bootstrapUrl()).status, 404); }},
        {"three servers, all with a login",
         [](auto &o) {
             o.servers = 3;
             o.serverAuth = DevPanel::ServerAuth::all;
         },
         [](DevPanel &panel) {
             const QList<QByteArray> lines = QByteArray::fromBase64(subscription(panel, "Varcel")).trimmed().split('\n');
             // A failed assertion here leaves this lambda alone, not the test around it.
             ASSERT_EQ(lines.size(), 3);
             for (const auto &line : lines)
                 EXPECT_TRUE(line.contains('@')) << line.toStdString();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // New options and a new panel for each case, so one switch never carries over into the
        // next.
        DevPanel::Options options;
        c.set(options);
        DevPanel panel(options);
        c.check(panel);
    }
}

TEST(DevPanel, PortInUseNamesThePort) {
    // Stays alive to the end of the test, which keeps its port taken while the second panel tries
    // it.
    DevPanel first;
    DevPanel::Options options;
    options.port = first.port();
    try {
        DevPanel second(options);
        // Reached only if the constructor did not throw, so a silent success counts as a failure.
        ADD_FAILURE() << "a second panel listened on a port in use";
    } catch (const std::runtime_error &error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(QString::number(first.port()))) << error.what();
    }
}

TEST(DevPanel, SellsPlansAndKeepsOrdersLikeARealPanel) {
    DevPanel panel;
    const QString token = signIn(panel);
    // Every order call goes out as the same signed-in account; the parameters are in the path, the
    // body or both.
    const auto post = [&](const QString &path, const QByteArray &body) {
        return fetch("POST", panel.url(path), {{"Content-Type", "application/json"}, {"Authorization", token.toUtf8()}}, body);
    };
    // The demo history: one completed and one cancelled order.
    const QJsonArray history = get(panel, QStringLiteral("/api/v1/user/order/fetch"), token).json()["data"].toArray();
    ASSERT_EQ(history.size(), 2);
    // The newer states follow from the flow below: a paid order reads 3, so the 2 here is the
    // cancelled one.
    EXPECT_EQ(history[0].toObject()["status"].toInt(), 2);
    EXPECT_EQ(history[1].toObject()["status"].toInt(), 3);

    // What the plan gives and what was used of it, as the record, the account and the link say.
    constexpr qint64 GiB = qint64(1) << 30;
    // Joins the figures from the record and from the link's header into one text, so a single
    // comparison shows whether they agree. The account's total is checked against the record on
    // the way.
    const auto traffic = [&] {
        const QJsonObject record = get(panel, QStringLiteral("/api/v1/user/getSubscribe"), token).json()["data"].toObject();
        const QJsonObject info = get(panel, QStringLiteral("/api/v1/user/info"), token).json()["data"].toObject();
        Answer link;
        subscription(panel, "ClashMeta", &link);
        EXPECT_EQ(info["transfer_enable"].toInteger(), record["transfer_enable"].toInteger());
        return QStringLiteral("%1 %2 %3 | %4")
            .arg(record["u"].toInteger())
            .arg(record["d"].toInteger())
            .arg(record["transfer_enable"].toInteger())
            .arg(QString::fromLatin1(link.header("subscription-userinfo")));
    };
    // The demo account starts with 1 GiB sent and 3 GiB received of 100 GiB. A marker used twice
    // is filled twice by one arg call, so %1 puts 1073741824 on both sides of the bar.
    EXPECT_EQ(traffic(), QStringLiteral("%1 %2 %3 | upload=%1; download=%2; total=%3; expire=").arg(GiB).arg(3 * GiB).arg(100 * GiB));

    const Answer saved = post(QStringLiteral("/api/v1/user/order/save"), R"({"period":"half_year_price","plan_id":2})");
    // The data of a saved order is its trade number, which the checkout, detail and cancel calls
    // take.
    const QString tradeNo = saved.json()["data"].toString();
    ASSERT_FALSE(tradeNo.isEmpty()) << saved.body.toStdString();
    // A second order while one is unpaid: the panel's refusal.
    const Answer second = post(QStringLiteral("/api/v1/user/order/save"), R"({"period":"month_price","plan_id":1})");
    EXPECT_EQ(second.status, 500);
    EXPECT_EQ(second.json()["message"].toString(), QString::fromUtf8(DevPanel::kUnpaidRefusal));

    const Answer checkout = post(QStringLiteral("/api/v1/user/order/checkout?trade_no=") + tradeNo + QStringLiteral("&method=1"), {});
    // Type 1 means that data holds the address of a payment page, which a person would open in a
    // browser.
    EXPECT_EQ(checkout.json()["type"].toInt(), 1);
    const QUrl page(checkout.json()["data"].toString());
    ASSERT_TRUE(page.isValid());
    EXPECT_TRUE(fetch("GET", page).body.contains("<button type=\"submit\">Pay</button>"));
    // An x put in front of the page's token must lead nowhere. This runs before the real payment,
    // so it also shows that the bad token did not spoil the good one.
    EXPECT_EQ(fetch("POST", QUrl(page.toString().replace(QStringLiteral("token="), QStringLiteral("token=x")))).status, 404);
    // Opening the page with GET merely shows the button; this POST is what pays.
    EXPECT_EQ(fetch("POST", page).status, 200);
    // The answer to the payment may come before the plan has changed, so the test waits for it and
    // does not check at once.
    EXPECT_TRUE(waitUntil([&] { return panel.demoPlanId() == 2; }));
    const QJsonObject paid = get(panel, QStringLiteral("/api/v1/user/order/detail?trade_no=") + tradeNo, token).json()["data"].toObject();
    EXPECT_EQ(paid["status"].toInt(), 3);
    EXPECT_EQ(paid["plan"].toObject()["name"].toString(), QStringLiteral("Pro"));
    // The bought plan's traffic, none of it used yet.
    EXPECT_EQ(traffic(), QStringLiteral("0 0 %1 | upload=0; download=0; total=%1; expire=").arg(500 * GiB));

    // The free plan is paid by its checkout: true, no page.
    const QString free = post(QStringLiteral("/api/v1/user/order/save"), R"({"period":"month_price","plan_id":4})").json()["data"].toString();
    // This order can be saved because the earlier one is paid and no longer blocks a new one.
    const Answer freeCheckout = post(QStringLiteral("/api/v1/user/order/checkout?trade_no=") + free + QStringLiteral("&method=1"), {});
    EXPECT_EQ(freeCheckout.json()["type"].toInt(), -1);
    // toBool gives false for a text, so an address in data would fail here.
    EXPECT_EQ(freeCheckout.json()["data"].toBool(), true);
    EXPECT_TRUE(waitUntil([&] { return panel.demoPlanId() == 4; }));
    // Changing plans starts the counters again and takes over the new total: 10 GiB, which is
    // 10737418240 bytes.
    EXPECT_EQ(traffic(), QStringLiteral("0 0 %1 | upload=0; download=0; total=%1; expire=").arg(10 * GiB));
    // Cancelling a paid order is refused.
    EXPECT_EQ(post(QStringLiteral("/api/v1/user/order/cancel?trade_no=") + free, {}).status, 500);
}
