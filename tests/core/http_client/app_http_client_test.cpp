#include "core/http_client/app_http_client.h"

#include "core/app_info/app_info_entity.h"
#include "core/container/app_container.h"
#include "core/http_client/http_request_log.h"
#include "core/preferences/preferences_store.h"
#include "engine/config_option/config_options.h"
#include "core/platform/secure_store.h"
#include "support/async.h"
#include "support/disk_syncs.h"
#include "support/local_http_proxy.h"
#include "support/local_http_server.h"
#include "support/log_capture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTcpSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Kind = HttpError::Kind;
using Reply = LocalHttpServer::Reply;
using RetryPolicy = AppHttpClient::RetryPolicy;

namespace {

const RetryPolicy kQuickRetries{{20ms, 40ms, 60ms}};
const QByteArray kUserAgent = "VarcelTest/1.0";

// A port on 127.0.0.1 that nothing listens on.
quint16 closedPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

QString readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<missing>");
}

void writeFile(const QString &path, const QByteArray &content) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Answers at once, then sends its body a byte at a time, never pausing long enough for an
// inactivity time-out.
class TricklingPeer : public QObject {
public:
    TricklingPeer(std::chrono::milliseconds every, int bytes) {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this, every, bytes] {
            const QPointer<QTcpSocket> socket = m_server.nextPendingConnection();
            ++m_connections;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, every, bytes] {
                if (socket->readAll().isEmpty() || socket->property("answered").toBool())
                    return;
                socket->setProperty("answered", true);
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(bytes) + "\r\n\r\n");
                auto *timer = new QTimer(this);
                connect(timer, &QTimer::timeout, this, [socket, timer, left = bytes]() mutable {
                    if (!socket || socket->state() != QAbstractSocket::ConnectedState || left-- == 0)
                        return timer->deleteLater();
                    socket->write("x");
                });
                timer->start(every);
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/sub").arg(m_server.serverPort())); }
    int connections() const { return m_connections; }

private:
    QTcpServer m_server;
    int m_connections = 0;
};

class AppHttpClientTest : public ::testing::Test {
protected:
    std::unique_ptr<AppHttpClient> makeClient(std::chrono::milliseconds timeout = 5s, RetryPolicy retries = kQuickRetries,
                                              bool debug = false,
                                              std::chrono::milliseconds exchange = AppHttpClient::kDefaultExchangeTimeout) {
        return std::make_unique<AppHttpClient>(debug, timeout, QString::fromLatin1(kUserAgent), retries, exchange);
    }
    template <class T = QByteArray>
    static Result<HttpResponse<T>, HttpError> get(AppHttpClient &client, const QUrl &url,
                                                  qint64 maxBytes = AppHttpClient::kDefaultMaxBodyBytes) {
        return runTask(client.get<T>(url, maxBytes));
    }
    QUrl withSecrets(quint16 port, const QString &path) const {
        return QUrl(QStringLiteral("http://alice:pass-secret@127.0.0.1:%1%2?token=token-secret#frag-secret").arg(port).arg(path));
    }

    LocalHttpServer server;
    QTemporaryDir dir;
};

TEST_F(AppHttpClientTest, SendsTheUserAgentAndBasicCredentialsFromTheAddress) {
    server.reply("/sub", {200, "ok"});
    struct Case {
        QString userInfo;
        QByteArray authorization;
    };
    const Case cases[] = {
        {"", ""},
        {"alice:s3cret@", "Basic " + QByteArray("alice:s3cret").toBase64()},
        {"alice@", "Basic " + QByteArray("alice").toBase64()},
        {"al%40ice:p%3Ass%20w@", "Basic " + QByteArray("al@ice:p:ss w").toBase64()},
        {"j%C3%BCrgen:pw@", "Basic " + QByteArray("j\xC3\xBCrgen:pw").toBase64()},
    };
    auto client = makeClient();
    for (const auto &c : cases) {
        const QUrl url(QStringLiteral("http://") + c.userInfo + QStringLiteral("127.0.0.1:%1/sub?token=t").arg(server.port()));
        const auto response = get(*client, url);
        ASSERT_TRUE(response) << c.userInfo.toStdString() << ": " << response.error().toString().toStdString();
        const auto hit = server.requests("/sub").back();
        EXPECT_EQ(hit.header("authorization"), c.authorization) << c.userInfo.toStdString();
        EXPECT_EQ(hit.header("user-agent"), kUserAgent);
        EXPECT_EQ(hit.url.query(), "token=t");
        EXPECT_EQ(response->url.userInfo(), "");
        EXPECT_EQ(response->data, "ok");
    }
}

TEST_F(AppHttpClientTest, RetriesAFailingStatusThreeTimesAfterOneTwoAndThreeSeconds) {
    server.replies("/flaky", {{503}, {503}, {503}, {200, "finally"}});
    auto client = makeClient(5s, RetryPolicy{});
    const auto response = get(*client, server.url("/flaky"));
    ASSERT_TRUE(response) << response.error().toString().toStdString();
    EXPECT_EQ(response->data, "finally");
    const auto hits = server.requests("/flaky");
    ASSERT_EQ(hits.size(), 4u);
    for (int i = 1; i < 4; ++i) {
        const qint64 gap = hits[i].atMs - hits[i - 1].atMs;
        EXPECT_GE(gap, i * 1000) << "before retry " << i;
        EXPECT_LT(gap, i * 1000 + 400) << "before retry " << i;
    }
}

TEST_F(AppHttpClientTest, RetriesOnlyTransientStatusesAndPassesTheLastFailureOn) {
    struct Case {
        int status;
        int requests;
    };
    const Case cases[] = {{404, 1}, {400, 1}, {401, 1}, {403, 1}, {501, 1}, {408, 4}, {429, 4},
                          {500, 4}, {502, 4}, {503, 4}, {504, 4}, {522, 4}, {599, 4}};
    auto client = makeClient();
    for (const auto &c : cases) {
        const QByteArray path = "/status" + QByteArray::number(c.status);
        server.reply(path, {c.status, "no"});
        const auto response = get(*client, server.url(QString::fromLatin1(path)));
        ASSERT_FALSE(response) << c.status;
        EXPECT_EQ(response.error().kind(), Kind::badResponse) << c.status;
        EXPECT_EQ(response.error().statusCode(), c.status);
        EXPECT_EQ(server.hits(path), c.requests) << c.status;
    }
}

TEST_F(AppHttpClientTest, APeerThatGoesSilentTimesOutAndIsRetried) {
    server.reply("/silent", Reply{.stall = true});
    server.reply("/half", Reply{.body = QByteArray(1000, 'x'), .stallAfter = 100});
    server.reply("/slow-but-steady", Reply{.body = "late", .delayMs = 150});
    auto client = makeClient(400ms);
    for (const QByteArray path : {"/silent", "/half"}) {
        QElapsedTimer elapsed;
        elapsed.start();
        const auto response = get(*client, server.url(QString::fromLatin1(path)));
        ASSERT_FALSE(response) << path.constData();
        EXPECT_EQ(response.error().kind(), Kind::receiveTimeout) << response.error().toString().toStdString();
        EXPECT_EQ(server.hits(path), 4) << path.constData();
        EXPECT_GE(elapsed.elapsed(), 4 * 380 + 120);  // Qt's transfer timer may fire a little early
        EXPECT_LT(elapsed.elapsed(), 4 * 400 + 120 + 2000);
    }
    const auto slow = get(*client, server.url("/slow-but-steady"));
    ASSERT_TRUE(slow);
    EXPECT_EQ(slow->data, "late");
}

TEST_F(AppHttpClientTest, ACancelEndsTheRequestOrTheWaitAtOnceWithoutRetry) {
    server.reply("/silent", Reply{.stall = true});
    server.reply("/busy", {503});
    auto client = makeClient(5s, RetryPolicy{});
    const QString path = dir.filePath("profile.json");
    writeFile(path, "previous");
    for (const QByteArray route : {"/silent", "/busy"}) {
        HttpCancelToken token;
        QTimer::singleShot(200, &token, &HttpCancelToken::cancel);
        QElapsedTimer elapsed;
        elapsed.start();
        const auto result = runTask(client->download(server.url(QString::fromLatin1(route)), path, &token));
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().kind(), Kind::cancel) << route.constData();
        EXPECT_LT(elapsed.elapsed(), 900) << route.constData();
        EXPECT_EQ(server.hits(route), 1) << route.constData();
        EXPECT_EQ(readFile(path), "previous");
    }
    HttpCancelToken early;
    early.cancel();
    EXPECT_EQ(runTask(client->download(server.url("/busy"), path, &early)).error().kind(), Kind::cancel);
    EXPECT_EQ(server.hits("/busy"), 1);
}

TEST_F(AppHttpClientTest, FollowsRedirectsWithinLimitsAndNeverToALessSafeAddress) {
    const ScopedTrustedCertificate trust;
    LocalHttpServer tls(LocalHttpServer::Scheme::https);
    server.reply("/target", {200, "plain"});
    tls.reply("/target", {200, "secure"});
    server.redirect("/to-target", server.url("/target"));
    tls.redirect("/to-https", tls.url("/target"));
    tls.redirect("/to-http", server.url("/target?token=token-secret"));
    server.redirect("/to-file", QUrl("file:///etc/passwd"));
    for (int hop = 0; hop < 6; ++hop)  // /hop0 -> /hop1 -> ... -> /hop5 -> /target
        server.redirect("/hop" + QByteArray::number(hop), server.url(hop == 5 ? QStringLiteral("/target") : QStringLiteral("/hop%1").arg(hop + 1)));

    struct Case {
        QUrl url;
        std::optional<QByteArray> body;  // absent: refused
    };
    const Case cases[] = {
        {server.url("/to-target"), "plain"}, {tls.url("/to-https"), "secure"}, {server.url("/hop1"), "plain"},
        {server.url("/hop0"), std::nullopt}, {tls.url("/to-http"), std::nullopt}, {server.url("/to-file"), std::nullopt},
    };
    auto client = makeClient();
    for (const auto &c : cases) {
        const int landed = server.hits("/target");
        const auto response = get(*client, c.url);
        const std::string label = c.url.toString().toStdString();
        if (c.body) {
            ASSERT_TRUE(response) << label << ": " << response.error().toString().toStdString();
            EXPECT_EQ(response->data, *c.body) << label;
            EXPECT_EQ(response->url.path(), "/target") << label;
        } else {
            ASSERT_FALSE(response) << label;
            EXPECT_EQ(response.error().kind(), Kind::unknown) << label;
            EXPECT_TRUE(response.error().message()->startsWith("refused")) << response.error().toString().toStdString();
            EXPECT_FALSE(response.error().toString().contains("secret"));
            EXPECT_EQ(server.hits("/target"), landed) << label;
            EXPECT_EQ(server.hits(c.url.path().toLatin1()) + tls.hits(c.url.path().toLatin1()), 1) << label;
        }
    }
}

// The address's credentials go to its own origin only: a redirect to another host, port or
// scheme goes there without them, whatever credentials the redirect itself names.
TEST_F(AppHttpClientTest, SendsTheAddressCredentialsOnlyToItsOwnOriginAlongRedirects) {
    LocalHttpServer other;  // the same host on another port
    const QUrl otherHost(QStringLiteral("http://localhost:%1/target-by-name").arg(server.port()));
    QUrl named = other.url("/target");
    named.setUserInfo("mallory:other-secret");
    const auto moved = [](const QUrl &to) { return Reply{302, "moved-body", {{"Location", to.toEncoded()}}}; };
    server.reply("/target", {200, "here"});
    server.reply("/target-by-name", {200, "by name"});
    server.reply("/back", {200, "back"});
    other.reply("/target", {200, "there"});
    server.reply("/same", moved(QUrl("/target")));
    server.reply("/other-port", moved(other.url("/target")));
    server.reply("/other-host", moved(otherHost));
    server.reply("/named-credentials", moved(named));
    server.reply("/away", moved(other.url("/bounce")));
    other.reply("/bounce", moved(server.url("/back")));

    const QByteArray basic = "Basic " + QByteArray("alice:pass-secret").toBase64();
    struct Case {
        QByteArray start;
        LocalHttpServer *landsOn;
        QByteArray landing;
        QByteArray authorization;  // at the landing
        QString body;
    };
    const Case cases[] = {
        {"/same", &server, "/target", basic, "here"},
        {"/other-port", &other, "/target", "", "there"},
        {"/other-host", &server, "/target-by-name", "", "by name"},
        {"/named-credentials", &other, "/target", "", "there"},
        {"/away", &server, "/back", basic, "back"},  // back at the address's origin
    };
    auto client = makeClient();
    const QString path = dir.filePath("profile.json");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.start.constData());
        const auto downloaded = runTask(client->download(withSecrets(server.port(), QString::fromLatin1(c.start)), path));
        ASSERT_TRUE(downloaded) << downloaded.error().toString().toStdString();
        EXPECT_EQ(readFile(path), c.body);  // no redirect's body in it
        EXPECT_EQ(server.requests(c.start).back().header("authorization"), basic);
        EXPECT_EQ(c.landsOn->requests(c.landing).back().header("authorization"), c.authorization);
        EXPECT_EQ(downloaded->url.path(), QString::fromLatin1(c.landing));
    }
    EXPECT_EQ(other.requests("/bounce").back().header("authorization"), "");
}

// However steadily a peer trickles, the exchange ends at its bound, and no retry follows.
TEST_F(AppHttpClientTest, AnExchangeThatTricklesEndsAtItsWholeBound) {
    TricklingPeer peer(100ms, 40);  // 4 s for the whole body
    auto client = makeClient(400ms, kQuickRetries, false, 1000ms);
    QElapsedTimer elapsed;
    elapsed.start();
    const auto downloaded = runTask(client->download(peer.url(), dir.filePath("profile.json")));
    ASSERT_FALSE(downloaded);
    EXPECT_EQ(downloaded.error().kind(), Kind::receiveTimeout);
    EXPECT_EQ(downloaded.error().message(), "the exchange took longer than 1000 ms");
    EXPECT_GE(elapsed.elapsed(), 990);
    EXPECT_LT(elapsed.elapsed(), 1800);
    EXPECT_EQ(peer.connections(), 1);
    EXPECT_FALSE(QFile::exists(dir.filePath("profile.json")));

    // The retries' waits count too: none starts when it would end past the bound.
    server.reply("/busy", {503});
    auto patient = makeClient(400ms, RetryPolicy{{600ms, 600ms, 600ms}}, false, 500ms);
    elapsed.restart();
    EXPECT_EQ(get(*patient, server.url("/busy")).error().statusCode(), 503);
    EXPECT_EQ(server.hits("/busy"), 1);
    EXPECT_LT(elapsed.elapsed(), 500);
}

// Downloads hold subscriptions with their servers' passwords: the file is owner-only, a new
// one as much as one that replaces a file open to others. It is synced to the disk before it
// replaces the old one, and the sync, which waits for the disk, is made off the window's thread.
TEST_F(AppHttpClientTest, ADownloadedFileIsItsOwnersAlone) {
    server.reply("/sub", {200, "servers"});
    const QString fresh = dir.filePath("fresh.json");
    const QString replaced = dir.filePath("replaced.json");
    writeFile(replaced, "old");
    ASSERT_TRUE(QFile::setPermissions(replaced, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
    auto client = makeClient();
    for (const QString &path : {fresh, replaced}) {
        const DiskSyncs syncs;
        ASSERT_TRUE(runTask(client->download(server.url("/sub"), path)));
        EXPECT_GE(syncs.count(), 1);
        EXPECT_EQ(syncs.onThisThread(), 0);
        EXPECT_EQ(readFile(path), "servers");
        EXPECT_EQ(QFileInfo(path).permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                  QFile::ReadOwner | QFile::WriteOwner)
            << path.toStdString();
    }
}

TEST_F(AppHttpClientTest, RefusesAddressesThatAreNotHttpBeforeAnyRequest) {
    const QString path = dir.filePath("out");
    const QString cases[] = {
        "file:///etc/passwd",
        "qrc:/qt-project.org/qmldir",
        "data:text/plain,token-secret",
        QStringLiteral("ftp://alice:pass-secret@127.0.0.1:%1/x?token=token-secret").arg(server.port()),
        QStringLiteral("127.0.0.1:%1/x").arg(server.port()),
        "http:///x",
    };
    auto client = makeClient();
    for (const QString &address : cases) {
        const auto got = get(*client, QUrl(address));
        const auto downloaded = runTask(client->download(QUrl(address), path));
        for (const HttpError &error : {got.error(), downloaded.error()}) {
            EXPECT_EQ(error.kind(), Kind::unknown) << address.toStdString();
            EXPECT_TRUE(error.message()->startsWith("refused an address")) << error.toString().toStdString();
            EXPECT_FALSE(error.toString().contains("secret")) << error.toString().toStdString();
        }
        EXPECT_FALSE(QFile::exists(path));
    }
    EXPECT_EQ(server.hits("/x"), 0);
}

TEST_F(AppHttpClientTest, RoutesThroughTheLocalProxyOnlyWhileConnectedAndFallsBackWhenItIsClosed) {
    const ScopedTrustedCertificate trust;
    LocalHttpServer tls(LocalHttpServer::Scheme::https);
    LocalHttpProxy proxy;
    server.reply("/sub", {200, "plain"});
    tls.reply("/sub", {200, "secure"});
    auto client = makeClient();
    bool connected = false;
    client->setConnectedSource([&] { return connected; });
    client->setProxyPort(proxy.port());

    // Not connected: whatever listens on the port sees nothing.
    ASSERT_TRUE(get(*client, withSecrets(server.port(), "/sub")));
    EXPECT_TRUE(proxy.requestLines().isEmpty());

    connected = true;
    const auto plain = get(*client, withSecrets(server.port(), "/sub"));
    ASSERT_TRUE(plain) << plain.error().toString().toStdString();
    EXPECT_EQ(plain->data, "plain");
    const auto secure = get(*client, tls.url("/sub"));
    ASSERT_TRUE(secure) << secure.error().toString().toStdString();
    EXPECT_EQ(secure->data, "secure");
    const QByteArrayList expected = {
        QStringLiteral("GET http://127.0.0.1:%1/sub?token=token-secret HTTP/1.1").arg(server.port()).toLatin1(),
        QStringLiteral("CONNECT 127.0.0.1:%1 HTTP/1.1").arg(tls.port()).toLatin1()};
    EXPECT_EQ(proxy.requestLines(), expected);
    EXPECT_EQ(server.requests("/sub").back().header("authorization"), "Basic " + QByteArray("alice:pass-secret").toBase64());

    // The port closed (the core stopped): straight to the server, at once, without a retry.
    client->setProxyPort(closedPort());
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(get(*client, server.url("/sub")));
    EXPECT_LT(elapsed.elapsed(), 1000);
    EXPECT_EQ(proxy.requestLines().size(), 2);
    EXPECT_EQ(server.hits("/sub"), 3);

    // Back to the proxy when the port changes again.
    client->setProxyPort(proxy.port());
    ASSERT_TRUE(get(*client, server.url("/sub")));
    EXPECT_EQ(proxy.requestLines().size(), 3);
}

TEST_F(AppHttpClientTest, RefusesABodyOverTheCapAndKeepsTheFileAsItWas) {
    constexpr qint64 cap = 64 * 1024;
    server.reply("/declared", {200, QByteArray(cap + 1, 'x')});
    // No declared length: chunks until well past the cap.
    server.raw("/chunked", [](const LocalHttpServer::Hit &, QHttpServerResponder &&responder) {
        responder.writeStatusLine();
        responder.writeHeader("Transfer-Encoding", "chunked");
        QByteArray body;
        for (int i = 0; i < 8; ++i)
            body += QByteArray::number(cap / 2, 16) + "\r\n" + QByteArray(cap / 2, 'z') + "\r\n";
        responder.writeBody(body + "0\r\n\r\n");
    });
    server.reply("/exact", {200, QByteArray(cap, 'y'), {{"subscription-userinfo", "upload=1; download=2"}}});
    const QString path = dir.filePath("profile.json");
    writeFile(path, "previous");
    auto client = makeClient();

    for (const QByteArray route : {"/declared", "/chunked"}) {
        const auto downloaded = runTask(client->download(server.url(QString::fromLatin1(route)), path, {}, cap));
        ASSERT_FALSE(downloaded) << route.constData();
        EXPECT_EQ(downloaded.error().kind(), Kind::badResponse);
        EXPECT_EQ(downloaded.error().message(), QStringLiteral("the response body is larger than %1 bytes").arg(cap));
        EXPECT_EQ(readFile(path), "previous");
        const auto got = get(*client, server.url(QString::fromLatin1(route)), cap);
        ASSERT_FALSE(got) << route.constData();
        EXPECT_EQ(got.error().kind(), Kind::badResponse);
        EXPECT_EQ(server.hits(route), 2) << "refused bodies are not fetched again";
    }

    const auto exact = runTask(client->download(server.url("/exact"), path, {}, cap));
    ASSERT_TRUE(exact) << exact.error().toString().toStdString();
    EXPECT_EQ(exact->header("Subscription-Userinfo"), "upload=1; download=2");
    EXPECT_EQ(readFile(path), QString(cap, 'y'));
}

TEST_F(AppHttpClientTest, ReadsAJsonObjectAndRefusesOtherBodiesWithoutRetry) {
    server.reply("/geo", {200, R"({"country":"NL"})"});
    server.reply("/list", {200, "[1,2]"});
    server.reply("/page", {200, "<html>"});
    auto client = makeClient();
    const auto geo = get<QJsonObject>(*client, server.url("/geo"));
    ASSERT_TRUE(geo);
    EXPECT_EQ(geo->data.value("country").toString(), "NL");
    for (const QByteArray path : {"/list", "/page"}) {
        const auto other = get<QJsonObject>(*client, server.url(QString::fromLatin1(path)));
        ASSERT_FALSE(other) << path.constData();
        EXPECT_EQ(other.error().kind(), Kind::badResponse);
        EXPECT_EQ(server.hits(path), 1);
    }
}

TEST_F(AppHttpClientTest, ErrorTextsAndTheRequestLogCarryNoSecrets) {
    const ScopedLogCapture logs;
    server.reply("/busy", {503, "busy", {{"Set-Cookie", "session=cookie-secret"}}});
    const QString longPath = QStringLiteral("/ok") + QStringLiteral("/a-long-path-segment").repeated(8);  // wrapped in the log
    server.reply(longPath.toLatin1(), {200, "fine"});
    auto client = makeClient(5s, RetryPolicy{{}}, true);

    const auto busy = get(*client, withSecrets(server.port(), "/busy"));
    const auto refused = get(*client, withSecrets(closedPort(), "/sub"));
    ASSERT_TRUE(get(*client, withSecrets(server.port(), longPath)));
    ASSERT_FALSE(busy);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind(), Kind::connectionError);

    const QString credentials = QString::fromLatin1(QByteArray("alice:pass-secret").toBase64());
    const auto expectClean = [&](const QString &text) {
        for (const QString &secret : {QStringLiteral("secret"), QStringLiteral("alice"), credentials})
            EXPECT_FALSE(text.contains(secret)) << text.toStdString();
    };
    expectClean(busy.error().toString());
    expectClean(refused.error().toString());

    const auto records = logs.capture->records;
    QStringList blocks;
    for (const auto &r : records)
        if (r.loggerName == QStringLiteral("HttpRequestLog")) {
            blocks << r.message;
            EXPECT_EQ(r.level, r.message.startsWith(QStringLiteral("╔╣ Failure")) ? LogLevel::Error : LogLevel::Info);
            for (const QString &line : r.message.split('\n'))
                EXPECT_LE(line.size(), HttpRequestLog::kWidth) << line.toStdString();
            expectClean(r.message);
        }
    ASSERT_EQ(blocks.size(), 6) << blocks.join("\n").toStdString();  // three requests, two failures, one response
    EXPECT_TRUE(blocks[0].contains(QStringLiteral("authorization: [hidden]"))) << blocks[0].toStdString();
    EXPECT_TRUE(blocks[0].contains(QStringLiteral("/busy"))) << blocks[0].toStdString();
    EXPECT_TRUE(blocks[1].contains(QStringLiteral("Set-Cookie: [hidden]"))) << blocks[1].toStdString();
}

TEST(SharedHttpClient, SendsTheAppUserAgentGoesThroughTheProxyPortItIsGivenAndLogsNoRequests) {
    QTemporaryDir dir;
    const ScopedLogCapture logs;
    const AppInfoEntity info{"Varcel", "2.1.0", "7", Release::general, "linux", "6.1", Environment::dev};
    AppContainer c;
    c.provideInstance(std::make_unique<AppInfoEntity>(info));
    c.provide<PreferencesStore>([&](AppContainer &) { return PreferencesStore::open(dir.filePath("prefs.json")); });
    c.provide<SecureStore>([](AppContainer &) { return std::make_unique<InMemorySecureStore>(); });
    LocalHttpServer server;
    LocalHttpProxy proxy;
    server.reply("/geo", {200, "{}"});
    // The connection hands the client the mixed port (and each change of it).
    const quint16 closed = closedPort();
    auto &client = c.get<AppHttpClient>();
    client.setConnectedSource([] { return true; });
    client.setProxyPort(closed);

    ASSERT_TRUE(runTask(client.get(server.url("/geo"))));
    EXPECT_EQ(server.requests("/geo").back().header("user-agent"), info.userAgent().toUtf8());
    EXPECT_TRUE(proxy.requestLines().isEmpty());

    client.setProxyPort(proxy.port());
    ASSERT_TRUE(runTask(client.get(server.url("/geo"))));
    EXPECT_EQ(proxy.requestLines().size(), 1);

    const QStringList messages = logs.capture->messages(QStringLiteral("AppHttpClient"));
    EXPECT_TRUE(messages.contains(QStringLiteral("setting proxy port: [%1]").arg(closed))) << messages.join('|').toStdString();
    EXPECT_TRUE(messages.contains(QStringLiteral("setting proxy port: [%1]").arg(proxy.port())));
    EXPECT_TRUE(logs.capture->messages(QStringLiteral("HttpRequestLog")).isEmpty());
}

}  // namespace
