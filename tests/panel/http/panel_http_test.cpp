/*
 * Drives the panel's HTTP client over real local connections and checks what each call returns,
 * throws, sends and changes in the session. A test builds a fixture, scripts replies on its server
 * by path, runs one request to its end and then reads back the requests the server recorded.
 * ScriptedPeer takes the server's place where the bytes themselves matter: cut, trickled, chunked
 * or malformed answers. Panel calls report most failures as an error answer whose text is
 * compared, while a body that is no JSON object, and every failed document download, arrives as an
 * exception. State is shared through the fixture's cache, session and router, so sign-in and base
 * address are set before the call.
 */
#include "core/preferences/preferences.h"
#include "panel/http/base_request.h"
#include "panel/panel_fixture.h"

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

using namespace panel_texts;
using Reply = LocalHttpServer::Reply;

const QByteArray kConfigPath = "/api/v1/user/comm/config";

// The last argument marks the call as needing a login: without a session it is refused before
// anything is sent, so tests that expect a reply sign in first.
BaseRequest signedInGet() { return BaseRequest(QString::fromLatin1(kConfigPath), HttpMethod::GET, true); }
// The counterpart that needs no login: it goes out while signed out, and carries no token even
// when a session exists.
BaseRequest guestPost(const char *path = "/api/v1/passport/auth/login") {
    return BaseRequest(QString::fromLatin1(path), HttpMethod::POST, false);
}

// A success becomes a fixed text instead of a null dereference, so a call that wrongly succeeds
// fails the comparison with a readable message.
QString errorText(const APIResponse &response) { return response.error() ? response.error()->errorMessage : QStringLiteral("<success>"); }

// A peer on 127.0.0.1 that answers every connection with the given bytes, one piece every
// `gap` when the pieces are many; it keeps what each connection sent.
class ScriptedPeer {
public:
    // The handlers capture `this`, so a peer has to stay where it was built; the tests keep it as
    // a local that outlives the call.
    ScriptedPeer(QList<QByteArray> pieces, std::chrono::milliseconds gap = std::chrono::milliseconds(0))
        : m_pieces(std::move(pieces)), m_gap(gap) {
        // Port 0 lets the system pick a free port, which url() reads back; tests running side by
        // side do not collide.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One signal may stand for several waiting connections, hence the loop until none is
            // left.
            while (QTcpSocket *socket = m_server.nextPendingConnection()) {
                received.append(QByteArray());
                // The handler keeps an index, not a reference: a later connection appends to the
                // list and may move its elements.
                const qsizetype index = received.size() - 1;
                QObject::connect(socket, &QIODevice::readyRead, socket, [this, socket, index] {
                    received[index] += socket->readAll();
                    // The blank line ends the request's head, and only then does the answer start.
                    // A request arriving in two parts fires this twice, so the property marks the
                    // socket as being answered and keeps a second run of pieces from mixing with
                    // the first. Later bytes, such as a POST body, are still recorded.
                    if (received[index].contains("\r\n\r\n") && !socket->property("answering").toBool()) {
                        socket->setProperty("answering", true);
                        answer(socket, 0);
                    }
                });
            }
        });
    }
    // The path is pasted in as given, query included, so it has to start with a slash.
    QUrl url(const QString &path) const { return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path)); }
    // One entry per connection in order of arrival, so its size also tells how often the client
    // connected.
    QList<QByteArray> received;

private:
    // Sends one piece and schedules the next, so the event loop runs in between and the client
    // sees separate arrivals. Past the last piece it closes the connection: that close is what
    // cuts an answer short, or ends one that has no length.
    void answer(QTcpSocket *socket, qsizetype piece) {
        if (piece >= m_pieces.size())
            return socket->disconnectFromHost();
        socket->write(m_pieces[piece]);
        // The socket is the timer's context: if the client's hang-up gets it destroyed, the
        // pending step is dropped with it.
        QTimer::singleShot(m_gap, socket, [this, socket, piece] { answer(socket, piece + 1); });
    }
    QList<QByteArray> m_pieces;
    std::chrono::milliseconds m_gap;
    // Declared last, so destroyed first: its sockets and their handlers go while the lists they
    // use still exist.
    QTcpServer m_server;
};

// Shares the fixture's cache, session and network state and differs in the time-out alone, so a
// base address set on the fixture applies here too. It refers into the fixture, which must outlive
// it.
ApiProvider quickProvider(PanelFixture &f, std::chrono::milliseconds timeout) {
    return ApiProvider(f.cache(), f.auth(), f.container.get<NetworkStatus>(),
                       [&f]() -> const Translations & { return f.container.get<TranslationsProvider>().translations(); },
                       timeout);
}

}  // namespace

// On a 200 the answer is `data` when that is present and not null, otherwise the whole body:
// {"data":{"a":1}} gives {"a":1}, but {"data":null,"message":"x"} comes back entire. On errors the
// panel's message wins, with three exceptions: 401 has a fixed text, 422 prefers the first entry
// under `errors`, and a reply without a usable message falls back to a text of the client's own.
TEST(PanelHttp, RepliesMapToAnswersByStatus) {
    struct Case {
        const char *name;
        Reply reply;
        std::optional<nlohmann::json> success;  // else the error text
        QString error;
    };
    const QByteArray html = "<html><body>Bad Gateway</body></html>";
    const std::vector<Case> cases{
        {"200 with data", {200, R"({"data":{"a":1}})"}, nlohmann::json{{"a", 1}}, {}},
        {"200 with null data", {200, R"({"data":null,"message":"x"})"}, nlohmann::json{{"data", nullptr}, {"message", "x"}}, {}},
        {"200 without data", {200, R"({"status":"ok"})"}, nlohmann::json{{"status", "ok"}}, {}},
        {"401", {401, R"({"message":"nope"})"}, std::nullopt, illegal},
        {"404 empty object", {404, "{}"}, std::nullopt, systemError},
        {"404 with message", {404, R"({"message":"x"})"}, std::nullopt, "x"},
        {"422 first error text",
         {422, R"({"message":"The given data was invalid.","errors":{"email":["邮箱格式不正确","other"],"password":["short"]}})"},
         std::nullopt, QStringLiteral("邮箱格式不正确")},
        {"422 without errors", {422, R"({"message":"The given data was invalid."})"}, std::nullopt, "The given data was invalid."},
        {"500 refusal", {500, R"({"message":"邮箱或密码错误"})"}, std::nullopt, QStringLiteral("邮箱或密码错误")},
        {"503 with message", {503, R"({"message":"busy"})"}, std::nullopt, "busy"},
        {"503 html", {503, html}, std::nullopt, "the server answered status 503"},
        {"502 json without message", {502, "{}"}, std::nullopt, "the server answered status 502"},
    };
    for (const auto &c : cases) {
        // A large reply is read off the window's thread, to the same answer.
        for (const bool large : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (large ? ", large" : ""));
            PanelFixture f;
            f.auth().login(QStringLiteral("tok"));
            Reply reply = c.reply;
            // The padding alone is as long as the threshold, so any body with it passes the limit;
            // white space after a JSON value leaves the value unchanged.
            if (large)
                reply.body += QByteArray(ApiProvider::kParseOnThreadBytes, ' ');
            f.server.reply(kConfigPath, reply);
            const APIResponse response = runTask(f.api().request(signedInGet()));
            if (c.success) {
                ASSERT_TRUE(response.isSuccess()) << response.toString().toStdString();
                EXPECT_EQ(response.success()->value, *c.success);
            } else {
                // For the HTML 503 this also shows that the page's text is not handed on: only the
                // status is named.
                EXPECT_EQ(errorText(response), c.error);
            }
            // None of these statuses ends the session, 401 included; only the 403 case further
            // down does.
            EXPECT_TRUE(f.auth().isLoggedIn());
        }
    }
}

// No call follows a redirect, to another server or its own: the session's token never goes
// where a redirect points.
TEST(PanelHttp, RedirectsAreNeverFollowed) {
    for (const int status : {301, 302, 303, 307, 308}) {
        for (const bool signedIn : {false, true}) {
            SCOPED_TRACE(testing::Message() << status << (signedIn ? " with the token" : " as a guest"));
            PanelFixture f;
            LocalHttpServer elsewhere;
            // Both targets would answer with a good reply, so a followed redirect would show up as
            // a success and as a recorded hit.
            elsewhere.reply("/steal", Reply{200, R"({"data":1})"});
            f.server.reply("/steal", Reply{200, R"({"data":1})"});
            if (signedIn)
                f.auth().login(QStringLiteral("tok-secret"));
            const BaseRequest request = signedIn ? signedInGet() : guestPost();
            const QByteArray path = request.path.toLatin1();
            // The same call runs once per target, which is why the path has two hits below.
            for (const QUrl &target : {elsewhere.url(QStringLiteral("/steal")), f.server.url(QStringLiteral("/steal"))}) {
                f.server.redirect(path, target, status);
                const APIResponse response = runTask(f.api().request(request));
                EXPECT_EQ(errorText(response), network);
            }
            EXPECT_EQ(elsewhere.requests().size(), 0u);
            EXPECT_EQ(f.server.hits("/steal"), 0);
            ASSERT_EQ(f.server.hits(path), 2);
            // Shows the signed-in round really had a token to lose: the first server received it,
            // the target did not.
            EXPECT_EQ(f.server.requests(path).back().header("Authorization"), signedIn ? "tok-secret" : "");
        }
    }
}

// A 403 to a call that needs a login ends the session and moves the router, yet the caller still
// gets the panel's own text as the answer.
TEST(PanelHttp, ForbiddenSignsOutAndOpensTheLogin) {
    PanelFixture f;
    AppRouter &router = f.container.get<AppRouter>();
    // The token is put in the cache as well as in the session, so the end of the test can tell the
    // two apart.
    ASSERT_TRUE(runTask(f.cache().setToken(QStringLiteral("tok"))).has_value());
    f.auth().login(QStringLiteral("tok"));
    ASSERT_TRUE(f.container.get<Preferences>().introCompleted().update(true));
    router.go(QStringLiteral("/index"));
    // Without this check, a router already on the login page would make the later location check
    // pass for nothing.
    ASSERT_EQ(router.location(), QStringLiteral("/index"));
    f.server.reply(kConfigPath, Reply{403, R"({"message":"未登录或登陆已过期"})"});

    const APIResponse response = runTask(f.api().request(signedInGet()));
    EXPECT_EQ(errorText(response), QStringLiteral("未登录或登陆已过期"));
    EXPECT_FALSE(f.auth().isLoggedIn());
    EXPECT_EQ(router.location(), QStringLiteral("/login"));
    EXPECT_EQ(runTask(f.cache().getToken()), QStringLiteral("tok"));  // the stored copy stays

    // A 403 to a call that needs no login signs nobody out.
    PanelFixture g;
    // Signed in on purpose: the session has to be there for the check that it survives.
    g.auth().login(QStringLiteral("tok"));
    g.server.reply("/api/v1/passport/auth/login", Reply{403, R"({"message":"closed"})"});
    EXPECT_EQ(errorText(runTask(g.api().request(guestPost()))), QStringLiteral("closed"));
    EXPECT_TRUE(g.auth().isLoggedIn());
}

TEST(PanelHttp, BodiesThatAreNotObjectsFailTheCallWithoutQuotingThem) {
    // The last: a reply nested a million levels deep, refused while parsing.
    const QByteArray deep = "{\"data\":" + QByteArray(1'000'000, '[') + QByteArray(1'000'000, ']') + "}";
    // Longer than the threshold, so the refusal is also reached when parsing happens off the
    // window's thread, and the exception has to come back to the caller.
    const QByteArray large = "<html>" + QByteArray(ApiProvider::kParseOnThreadBytes, 'x') + "</html>";
    // Valid JSON of the wrong kind (a list, null) fails like HTML or an empty body, and the rule
    // holds for 200, 400 and 404 alike. An HTML 503 is different: it gives an error answer, as the
    // status table above shows.
    const std::vector<Reply> replies{{404, "<html>Not Found secret-page</html>"}, {200, "[1,2]"}, {200, ""}, {400, "null"},
                                     {200, large}, {400, large}, {200, deep}};
    for (const auto &reply : replies) {
        PanelFixture f;
        f.server.reply("/api/v1/passport/auth/login", reply);
        try {
            runTask(f.api().request(guestPost()));
            // Cut to 200 bytes because the nested reply is about two million bytes long.
            ADD_FAILURE() << "no error for " << reply.body.left(200).toStdString();
        } catch (const std::runtime_error &e) {
            // The whole text is compared, so a message that quoted any of the body would fail.
            EXPECT_STREQ(e.what(), "the panel's reply is not a JSON object");
        }
    }
}

// A connection that ends before the answer is whole is a network failure, never a reply
// whose body is not JSON, whatever the head said.
TEST(PanelHttp, AConnectionCutMidAnswerIsANetworkFailure) {
    // Its first 20 bytes are {"data":{"token":"t" with both braces open. The chunked case
    // announces all 38 bytes (hex 26) and sends those 20, so parsing them would raise the
    // not-a-JSON-object error instead of the network one.
    const QByteArray json = R"({"data":{"token":"t","auth_data":"a"}})";
    const std::vector<std::pair<const char *, QList<QByteArray>>> cuts{
        {"before the head ends", {"HTTP/1.1 200 OK\r\nContent-Len"}},
        {"200 short of its length", {"HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n", json.left(20)}},
        {"200 inside a chunk", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                                QByteArray::number(json.size(), 16) + "\r\n" + json.left(20)}},
        {"500 short of its length", {"HTTP/1.1 500 Internal Server Error\r\nContent-Length: 300\r\n\r\n", R"({"mess)"}},
    };
    for (const auto &[name, pieces] : cuts) {
        SCOPED_TRACE(name);
        PanelFixture f;
        // The gap lets the head arrive and be handled before the partial body and the close.
        ScriptedPeer peer(pieces, std::chrono::milliseconds(20));
        f.cache().setBaseUrl(peer.url(QStringLiteral("/")).toString());
        try {
            EXPECT_EQ(errorText(runTask(f.api().request(guestPost()))), network);
        } catch (const std::exception &e) {
            // An exception here means the cut body was taken for a complete reply.
            ADD_FAILURE() << e.what();
        }
    }
}

TEST(PanelHttp, AServerThatNeverAnswersTimesOut) {
    PanelFixture f;
    f.server.reply("/api/v1/passport/auth/login", Reply{200, {}, {}, 0, true});
    // The short time-out keeps the test quick; running out of time is returned as an answer, not
    // thrown.
    ApiProvider quick = quickProvider(f, std::chrono::milliseconds(300));
    EXPECT_EQ(errorText(runTask(quick.request(guestPost()))), network);
}

// A panel that keeps sending a byte at a time never lets the transfer time-out run out: the
// time-out bounds the whole exchange all the same, for panel calls and the bootstrap document.
TEST(PanelHttp, APanelThatTricklesIsEndedByTheTimeOut) {
    PanelFixture f;
    QList<QByteArray> pieces{"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n"};
    for (int i = 0; i < 200; ++i)
        pieces << " ";
    // 201 pieces at 50 ms last about ten seconds, and each gap is far below the 600 ms time-out,
    // so a limit on silence alone would not fire.
    ScriptedPeer trickle(pieces, std::chrono::milliseconds(50));
    f.cache().setBaseUrl(trickle.url(QStringLiteral("/")).toString());
    ApiProvider quick = quickProvider(f, std::chrono::milliseconds(600));
    QElapsedTimer watch;
    watch.start();
    EXPECT_EQ(errorText(runTask(quick.request(guestPost()))), network);
    // The deciding check: the peer's close after ten seconds would also read as a network failure,
    // so the text alone does not show that the time-out worked.
    EXPECT_LT(watch.elapsed(), 3000);

    watch.restart();
    try {
        runTask(quick.getBase64FromUrl(trickle.url(QStringLiteral("/doc")).toString()));
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        // The document download throws where a panel call returns an answer, so the same time-out
        // is caught here with its own text.
        EXPECT_STREQ(e.what(), "Error during request: timed out");
    }
    EXPECT_LT(watch.elapsed(), 3000);
}

// The panel answers in the language the request names: the client's, at the time of the call.
TEST(PanelHttp, EveryCallNamesTheClientsLanguage) {
    PanelFixture f;
    f.server.reply("/api/v1/passport/auth/login", Reply{200, R"({"data":{}})"});
    f.server.reply(kConfigPath, Reply{200, R"({"data":{}})"});
    f.auth().login(QStringLiteral("raw-token-1"));
    ASSERT_TRUE(runTask(f.api().request(guestPost())).isSuccess());
    // Changed between calls on the same client, so a language fixed when the client was built
    // would fail the checks on the later two.
    f.container.get<TranslationsProvider>().changeLocale(QStringLiteral("zhCn"));
    ASSERT_TRUE(runTask(f.api().request(signedInGet())).isSuccess());
    ASSERT_TRUE(runTask(f.api().request(guestPost())).isSuccess());
    const auto posted = f.server.requests("/api/v1/passport/auth/login");
    const auto got = f.server.requests(kConfigPath);
    ASSERT_EQ(posted.size(), 2u);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(posted[0].header("Content-Language"), "en-US");
    EXPECT_EQ(got[0].header("Content-Language"), "zh-CN");
    EXPECT_EQ(posted[1].header("Content-Language"), "zh-CN");
}

// Each gate is checked twice: by the text of the answer and by the server having seen no request.
TEST(PanelHttp, GatesSendNothing) {
    {
        SCOPED_TRACE("signed out, online and offline");
        for (const bool offline : {false, true}) {
            PanelFixture f;
            *f.offline = offline;
            AppRouter &router = f.container.get<AppRouter>();
            // Starts on a page other than the login, so that the move there is visible.
            router.go(QStringLiteral("/register"));
            ASSERT_EQ(router.location(), QStringLiteral("/register"));
            // Offline gives the same text as online, so the login gate is asked before the network
            // one.
            EXPECT_EQ(errorText(runTask(f.api().request(signedInGet()))), notLoggedIn);
            EXPECT_EQ(f.server.hits(kConfigPath), 0);
            EXPECT_EQ(router.location(), QStringLiteral("/login"));
        }
    }
    {
        SCOPED_TRACE("offline without login");
        PanelFixture f;
        *f.offline = true;
        EXPECT_EQ(errorText(runTask(f.api().request(guestPost()))), network);
        EXPECT_EQ(f.server.hits("/api/v1/passport/auth/login"), 0);
    }
    // An empty base, schemes other than http and https, and text that is no address all end as the
    // network failure instead of an exception.
    for (const QString base : {QString(), QStringLiteral("file:///etc/passwd"), QStringLiteral("ftp://127.0.0.1/"),
                               QStringLiteral("not an address")}) {
        SCOPED_TRACE(base.toStdString());
        PanelFixture f;
        f.cache().setBaseUrl(base);
        EXPECT_EQ(errorText(runTask(f.api().request(guestPost()))), network);
        EXPECT_EQ(f.server.hits("/api/v1/passport/auth/login"), 0);
    }
}

TEST(PanelHttp, RequestCarriesRawTokenHeadersAndBody) {
    PanelFixture f;
    f.server.reply("/api/v1/passport/auth/login", Reply{200, R"({"data":{}})"});
    f.server.reply(kConfigPath, Reply{200, R"({"data":{}})"});

    BaseRequest login = guestPost();
    login.addParam(QStringLiteral("email"), "a@b.co").addParam(QStringLiteral("password"), "password1");
    f.auth().login(QStringLiteral("raw-token-1"));  // a call without login still sends none
    ASSERT_TRUE(runTask(f.api().request(login)).isSuccess());
    const auto posted = f.server.requests("/api/v1/passport/auth/login");
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].method, "POST");
    EXPECT_FALSE(posted[0].url.hasQuery());
    EXPECT_EQ(posted[0].header("accept"), "*/*");
    EXPECT_EQ(posted[0].header("Content-Type"), "application/json");
    EXPECT_TRUE(posted[0].header("Authorization").isEmpty());
    // Compared byte for byte, so the parameters must keep the order in which they were added.
    EXPECT_EQ(posted[0].body, R"({"email":"a@b.co","password":"password1"})");

    BaseRequest config = signedInGet();
    config.addParam(QStringLiteral("ignored"), "x");  // a GET without query parameters sends none
    ASSERT_TRUE(runTask(f.api().request(config)).isSuccess());
    const auto got = f.server.requests(kConfigPath);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].method, "GET");
    EXPECT_EQ(got[0].header("Authorization"), "raw-token-1");
    EXPECT_FALSE(got[0].url.hasQuery());
    EXPECT_TRUE(got[0].body.isEmpty());
}

TEST(PanelHttp, AddressKeepsTheBaseQueryAndReplacesItsPath) {
    // The last argument puts the parameters in the address, even though this is a POST.
    BaseRequest request(QStringLiteral("/api/v1/x"), HttpMethod::POST, false, true);
    request.addParam(QStringLiteral("email"), "a+b@c.de")
        .addParam(QStringLiteral("tags"), nlohmann::ordered_json::array({"one two", "ü"}))
        .addParam(QStringLiteral("n"), 5)
        .addParam(QStringLiteral("none"), nullptr)
        .addParam(QStringLiteral("mark"), "!*'()~");
    // From the base, host, port and query stay; its path /panel/ gives way to the request's, and
    // the fragment is dropped.
    const auto url = request.getUrl(QStringLiteral("https://h.example:8443/panel/?k=v#frag"));
    ASSERT_TRUE(url);
    // The base's k=v comes first, then the parameters in order. A list repeats its key once per
    // element, null is written as the word, and + becomes %2B because a bare plus is often read as
    // a space.
    EXPECT_EQ(url->toEncoded(),
              "https://h.example:8443/api/v1/x?k=v&email=a%2Bb%40c.de&tags=one%20two&tags=%C3%BC&n=5&none=null&mark=!*'()~");
    // With no parameters the address comes back unchanged, without a trailing question mark.
    EXPECT_EQ(BaseRequest::buildUrlWithQueryParams(QStringLiteral("http://h/p"), nlohmann::ordered_json::object()),
              QStringLiteral("http://h/p"));
    EXPECT_EQ(httpMethodText(HttpMethod::DELETE), QStringLiteral("HttpMethod.DELETE"));
}

TEST(PanelHttp, NoAnswerOrLogLineHoldsTheBaseAddressSecrets) {
    PanelFixture f;
    QUrl base = f.server.url(QStringLiteral("/"));
    base.setUserInfo(QStringLiteral("someone:userpw-secret"));
    base.setQuery(QStringLiteral("key=query-secret"));
    f.cache().setBaseUrl(base.toString());
    // An HTML 503 makes the client word its own error text, one place where the address could slip
    // in.
    f.server.reply("/api/v1/passport/auth/login", Reply{503, "<html>down</html>"});
    const APIResponse down = runTask(f.api().request(guestPost()));

    LocalHttpServer closed;
    QUrl refused = closed.url(QStringLiteral("/"));
    refused.setUserInfo(QStringLiteral("someone:userpw-secret"));
    refused.setQuery(QStringLiteral("key=query-secret"));
    refused.setPort(1);  // nothing listens there
    f.cache().setBaseUrl(refused.toString());
    const APIResponse unreachable = runTask(f.api().request(guestPost()));

    // Covers a server that answers and one that cannot be reached, in the returned answers and in
    // everything logged during both calls.
    for (const QString &text : {down.toString(), unreachable.toString(), f.allLogText()}) {
        EXPECT_FALSE(text.contains(QStringLiteral("userpw-secret"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("query-secret"))) << text.toStdString();
    }
    // A refused connection keeps its own description rather than the network text.
    EXPECT_EQ(errorText(unreachable), QStringLiteral("connection refused"));
}

TEST(PanelHttp, BootstrapDocumentDownload) {
    PanelFixture f;
    // The trailing line break must not spoil the decoding, and the accented letter shows that the
    // bytes are read as UTF-8.
    f.server.reply("/doc", Reply{200, QByteArray("héllo document").toBase64() + "\n"});
    f.server.reply("/bad", Reply{200, "%%%not base64"});
    f.server.reply("/missing", Reply{404, "gone"});
    f.server.redirect("/moved", f.server.url(QStringLiteral("/doc")));
    const APIResponse doc = runTask(f.api().getBase64FromUrl(f.server.url(QStringLiteral("/doc")).toString()));
    ASSERT_TRUE(doc.isSuccess());
    EXPECT_EQ(doc.success()->value, nlohmann::json("héllo document"));

    // Paths are fetched from the fixture's server, anything else as a full address. A call that
    // does not throw yields a text no expectation matches.
    const auto raised = [&f](const QString &path) -> std::string {
        try {
            runTask(f.api().getBase64FromUrl(path.startsWith(QLatin1Char('/')) ? f.server.url(path).toString() : path));
        } catch (const std::exception &e) {
            return e.what();
        }
        return "no error";
    };
    EXPECT_EQ(raised(QStringLiteral("/missing")), "Failed to load base64");
    // A redirect counts as a failed load, although its target holds a good document.
    EXPECT_EQ(raised(QStringLiteral("/moved")), "Failed to load base64");
    EXPECT_EQ(raised(QStringLiteral("/bad")), "the document is not Base64");
    EXPECT_EQ(raised(QStringLiteral("http://127.0.0.1:1/doc")), "Error during request: connection refused");
    EXPECT_EQ(raised(QStringLiteral("file:///etc/hosts")), "Error during request: not an http or https address");
    // An https address speaks TLS (a plain http one does not): the plain server cannot answer it.
    const std::string overTls = raised(QStringLiteral("https://127.0.0.1:%1/doc").arg(f.server.port()));
    // Only the start is compared, since the rest of the text comes from the TLS failure itself.
    EXPECT_EQ(overTls.rfind("Error during request: ", 0), 0u) << overTls;

    // The request carries no header but "Host": none of ours, none of the HTTP stack's.
    const auto fetched = f.server.requests("/doc");
    ASSERT_FALSE(fetched.empty());
    QList<QByteArray> names;
    for (const auto &[name, value] : fetched[0].headers)
        names << name.toLower();
    // The full list is compared, so one extra or repeated header fails the test.
    EXPECT_EQ(names, QList<QByteArray>{"host"});
    EXPECT_EQ(fetched[0].header("Host"), "127.0.0.1:" + QByteArray::number(f.server.port()));

    // Replies delimited by chunks, by the end of the connection, cut short, or not HTTP at all.
    const QByteArray encoded = QByteArray("chunked document").toBase64();
    struct Case {
        const char *name;
        QList<QByteArray> pieces;
        std::string expected;
    };
    // `expected` is either the decoded document or the exception's text. The 24 encoded bytes
    // travel as chunks of 5 and 19 (hex 13), the second with an extension the client must skip.
    // The oversized length is refused from the head alone. The last case announces 2^63-2 bytes
    // after 4 were read: adding the two would overflow a signed 64-bit number, so the limit has to
    // be checked without that sum.
    const std::vector<Case> cases{
        {"chunked", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n", "5\r\n" + encoded.left(5) + "\r\n",
                     QByteArray::number(encoded.size() - 5, 16) + ";x=y\r\n" + encoded.mid(5) + "\r\n0\r\n\r\n"},
         "chunked document"},
        {"to the close", {"HTTP/1.0 200 OK\r\n\r\n", encoded}, "chunked document"},
        {"cut short", {"HTTP/1.1 200 OK\r\nContent-Length: 500\r\n\r\n", encoded}, "Error during request: connection closed"},
        {"not HTTP", {"SSH-2.0-OpenSSH\r\n\r\n"}, "Error during request: network error"},
        {"too large", {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999\r\n\r\n"},
         "Error during request: the reply is larger than 4194304 bytes"},
        {"a chunk size near the largest number", {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n",
                                                  "4\r\nabcd\r\n7ffffffffffffffe\r\n", "x"},
         "Error during request: the reply is larger than 4194304 bytes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer(c.pieces, std::chrono::milliseconds(20));
        try {
            const APIResponse answer = runTask(f.api().getBase64FromUrl(peer.url(QStringLiteral("/d?x=1")).toString()));
            // An error answer becomes a text that matches no case: these failures have to be
            // thrown.
            EXPECT_EQ(answer.success() ? answer.success()->value.get<std::string>() : "no success", c.expected);
        } catch (const std::exception &e) {
            EXPECT_EQ(e.what(), c.expected);
        }
        // Exactly one connection: a failed download is not tried again.
        ASSERT_EQ(peer.received.size(), 1);
        EXPECT_TRUE(peer.received[0].startsWith("GET /d?x=1 HTTP/1.1\r\nHost: 127.0.0.1:")) << peer.received[0].toStdString();
    }
}
