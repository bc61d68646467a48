#include "panel/domain_notifier_fixture.h"

#include "core/logger/logger_controller.h"
#include "panel/user/user_requests.h"
#include "support/dev_panel.h"

#include <gtest/gtest.h>

namespace {
const QString kBaseUrl = QStringLiteral("StoreKey.baseUrl");
const QString kPrevious = QStringLiteral("http://previous.test/");

ojson domains(const ojson &entries) { return ojson{{"dynamic_domains", entries}}; }
ojson entry(const char *id, const std::string &domain, int status) {
    return ojson{{"id", id}, {"domain", domain}, {"status", status}};
}
}  // namespace

// Each failure row keeps what it should: a failed download or an unreadable document keeps
// the previous address and code settings; a document without a usable entry leaves none.
TEST(DomainNotifier, ChoosesThePanelAddressOrKeepsThePreviousOne) {
    DomainNotifierFixture f(QStringLiteral("false"));
    DevPanel panel;
    const std::string panelUrl = panel.url(QStringLiteral("/")).toString().toStdString();
    const QString network = panel_texts::network;
    struct Case {
        const char *name;
        LocalHttpServer::Reply reply;
        std::optional<QString> baseUrl;  // nothing: none stored
        QString error;                   // "" for a run that is done
        bool codesKept = false;
    };
    const ojson usable = domains(ojson::array({entry("retired", "http://127.0.0.1:9", 1), entry("a", panelUrl, 0), entry("b", "http://127.0.0.1:8", 0)}));
    const std::vector<Case> cases{
        {"status 1, 0, 0", {200, served(usable)}, QString::fromStdString(panelUrl), ""},
        {"trailing line break", {200, served(usable) + "\r\n"}, QString::fromStdString(panelUrl), ""},
        {"file domain skipped", {200, served(domains(ojson::array({entry("f", "file:///etc/", 0), entry("a", panelUrl, 0)})))},
         QString::fromStdString(panelUrl), ""},
        {"empty list", {200, served(domains(ojson::array()))}, std::nullopt, network},
        {"none usable", {200, served(domains(ojson::array({entry("a", panelUrl, 1)})))}, std::nullopt, network},
        {"no list", {200, served(ojson{{"code_configs", ojson::object()}})}, std::nullopt, network},
        {"404", {404, "missing"}, kPrevious, network, true},
        {"bad Base64", {200, "%%%"}, kPrevious, network, true},
        {"white space inside", {200, served(usable).insert(8, ' ')}, kPrevious, network, true},
        {"bad UTF-8", {200, QByteArray("{\"a\":\"\xff\"}").toBase64()}, kPrevious, network, true},
        {"wrong member type", {200, served(domains(ojson::array({entry("a", panelUrl, 0), ojson{{"id", "b"}, {"domain", 1}, {"status", 0}}})))},
         kPrevious, R"(dynamic_domains[1]: "domain" must be a text)", true},
        {"missing status", {200, served(domains(ojson::array({entry("a", panelUrl, 0), ojson{{"id", "b"}, {"domain", panelUrl}}})))},
         kPrevious, R"(dynamic_domains[1]: missing "status")", true},
        {"not an object", {200, QByteArray("[]").toBase64()}, kPrevious, "the bootstrap document is not a JSON object", true},
    };
    f.server.redirect("/moved", f.server.url("/doc"));
    DomainNotifier *notifier = nullptr;
    int failures = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f.cache().setBaseUrl(kPrevious);
        f.cache().setCode("remote_dns", "kept");
        f.server.reply("/doc", c.reply);
        if (!notifier) {
            notifier = f.startDomainNotifier();
            QObject::connect(notifier, &DomainNotifier::failed, [&] { ++failures; });
            failures = notifier->state().hasError() ? 1 : 0;  // the first run ended before the connection
        } else {
            f.rerun(notifier);
        }
        const auto stored = f.stored(kBaseUrl) ? std::optional(f.cache().getBaseUrl()) : std::nullopt;
        EXPECT_EQ(stored, c.baseUrl);
        EXPECT_EQ(notifier->state().hasError(), !c.error.isEmpty());
        if (notifier->error())
            EXPECT_TRUE(notifier->error()->toString().contains(c.error)) << notifier->error()->toString().toStdString();
        EXPECT_EQ(f.cache().getCodeData("remote_dns"), c.codesKept ? "kept" : "");
    }
    EXPECT_EQ(failures, 10);

    // A run with no usable entry leaves no address: the next panel call is not sent.
    f.server.reply("/doc", {200, served(domains(ojson::array()))});
    f.rerun(notifier);
    ASSERT_FALSE(f.stored(kBaseUrl));
    const size_t before = panel.requests().size();
    LoginRequest signIn;
    signIn.addParam("email", DevPanel::kDemoEmail).addParam("password", DevPanel::kDemoPassword);
    EXPECT_EQ(runTask(f.api().request(signIn)), APIResponse(APIError{network}));
    EXPECT_EQ(panel.requests().size(), before);

    // Redirects are not followed.
    f.setEnvironment(f.server.url("/moved").toString(), QStringLiteral("false"));
    f.server.reply("/doc", {200, served(usable)});
    f.cache().setBaseUrl(kPrevious);
    f.rerun(notifier);
    EXPECT_TRUE(notifier->state().hasError());
    EXPECT_EQ(f.cache().getBaseUrl(), kPrevious);
    EXPECT_EQ(f.server.hits("/moved"), 1);

    // The address chosen is the one the sign-in goes to.
    f.setEnvironment(f.server.url("/doc").toString(), QStringLiteral("false"));
    f.rerun(notifier);
    ASSERT_TRUE(notifier->state().hasData());
    LoginRequest again;
    again.addParam("email", DevPanel::kDemoEmail).addParam("password", DevPanel::kDemoPassword);
    EXPECT_TRUE(runTask(f.api().request(again)).isSuccess());
    EXPECT_EQ(panel.requests().back().path, "/api/v1/passport/auth/login");
}

// The code settings overwrite three core options and are stored under their own names; one
// of the wrong kind stops the step before anything is stored.
TEST(DomainNotifier, CodeSettingsOverwriteOptionsAndAreStored) {
    DomainNotifierFixture f(QStringLiteral("false"));
    const ojson panelEntry = ojson::array({entry("a", "http://127.0.0.1:7/", 0)});
    auto run = [&](const ojson &codes) {
        f.logs->records.clear();
        ojson document{{"dynamic_domains", panelEntry}};
        if (!codes.is_null())
            document["code_configs"] = codes;
        f.server.reply("/doc", {200, served(document)});
        HolderLease lease = f.container.lease<DomainNotifier>();
        EXPECT_TRUE(waitUntil([&] { return !lease.as<DomainNotifier>()->loading(); }));
        EXPECT_TRUE(lease.as<DomainNotifier>()->state().hasData());
    };
    auto &options = f.options();
    const ojson codes{{"remote_dns", "udp://9.9.9.9"}, {"direct_dns", "udp://1.0.0.1"},
                      {"connection_test_url", "http://test.example/204"}, {"other", 5}, {"empty", nullptr},
                      {"StoreKey.baseUrl", "http://elsewhere.test/"}};
    run(codes);
    EXPECT_EQ(options.remoteDnsAddress.value(), "udp://9.9.9.9");
    EXPECT_EQ(options.directDnsAddress.value(), "udp://1.0.0.1");
    EXPECT_EQ(options.connectionTestUrl.value(), "http://test.example/204");
    EXPECT_EQ(f.cache().getCodeData("other"), "5");
    EXPECT_TRUE(f.stored("panel_code/empty"));
    EXPECT_EQ(f.cache().getCodeData("empty"), "");
    EXPECT_EQ(f.cache().getCodeData("StoreKey.baseUrl"), "http://elsewhere.test/");
    EXPECT_EQ(f.cache().getBaseUrl(), "http://127.0.0.1:7/");
    EXPECT_TRUE(f.logs->messages("DomainNotifier").contains(QStringLiteral("load all codes: ") +
                                                            QString::fromStdString(codes.dump())));
    EXPECT_TRUE(f.logs->messages("DomainNotifier").contains("update config: remote_dns, value: udp://9.9.9.9"));

    // A direct DNS that is a number: the remote DNS (first) is still updated, nothing after it.
    ASSERT_TRUE(options.directDnsAddress.update("udp://8.8.4.4"));
    run(ojson{{"remote_dns", "udp://1.1.1.1"}, {"direct_dns", 53}, {"connection_test_url", "http://other.example/"}, {"other", 6}});
    EXPECT_EQ(options.remoteDnsAddress.value(), "udp://1.1.1.1");
    EXPECT_EQ(options.directDnsAddress.value(), "udp://8.8.4.4");
    EXPECT_EQ(options.connectionTestUrl.value(), "http://test.example/204");
    EXPECT_EQ(f.cache().getCodeData("remote_dns"), "");
    EXPECT_EQ(f.cache().getCodeData("other"), "5");
    const QString error = "load all codes error: the code setting [direct_dns] must be a text";
    const auto logged = std::find_if(f.logs->records.begin(), f.logs->records.end(),
                                     [&](const LogRecord &r) { return r.message == error; });
    ASSERT_NE(logged, f.logs->records.end());
    EXPECT_EQ(logged->level, LogLevel::Debug);
    EXPECT_TRUE(f.logs->messages("app").contains(
        "PlatformDispatcher.onError: loading the panel's code settings: the code setting [direct_dns] must be a text"));

    // A value the option refuses is not stored; the others still are.
    run(ojson{{"remote_dns", "   "}, {"other", 7}});
    EXPECT_EQ(options.remoteDnsAddress.value(), "udp://1.1.1.1");
    EXPECT_EQ(f.cache().getCodeData("other"), "7");

    run(nullptr);
    EXPECT_TRUE(f.logs->messages("DomainNotifier").contains("code configs is null"));
}

// The route's profile: stored inactive from the document, a later run keeps an active mark,
// a malformed port marks the route unavailable and keeps the stored profile, and neither the
// credentials nor the document reach app.log.
TEST(DomainNotifier, EmergencyStepStoresTheRouteProfile) {
    DomainNotifierFixture f;
    QTemporaryDir logDir;
    const QString appLog = logDir.filePath("app.log");
    LoggerController::init(appLog);
    const ojson socks{{"id", "s1"}, {"domain", "https://127.0.0.1"}, {"port", "1080"},
                      {"username", "u"}, {"password", "secret-password"}, {"status", 0}};
    const ojson document{{"dynamic_domains", ojson::array({entry("a", "http://127.0.0.1:7/", 0)})},
                         {"socks_configs", ojson::array({socks})}};
    f.server.reply("/doc", {200, served(document)});
    DomainNotifier *notifier = f.startDomainNotifier();
    ASSERT_TRUE(notifier->state().hasData());
    ASSERT_TRUE(f.waitForSocksProfile());
    const auto row = f.row(kSocksProfileId);
    EXPECT_EQ(row->name, kSocksProfileId);
    EXPECT_FALSE(row->active);
    EXPECT_TRUE(f.configOf(kSocksProfileId).contains("secret-password"));
    EXPECT_TRUE(f.emergency()->isAvailable());

    // Active (the route was turned on): a new run keeps the mark.
    ASSERT_TRUE(runTask(f.ProfileFixture::repository().setAsActive(kSocksProfileId, true)));
    const QDateTime stamped = row->lastUpdate;
    f.rerun(notifier);
    ASSERT_TRUE(waitUntil([&] { return f.row(kSocksProfileId)->lastUpdate != stamped; }));
    EXPECT_EQ(f.activeIds(), QStringList{kSocksProfileId});

    // A port with a letter: the route is unavailable, the stored profile stays as it was.
    const QByteArray kept = f.configOf(kSocksProfileId);
    ojson broken = document;
    broken["socks_configs"][0]["port"] = "10a8";
    f.server.reply("/doc", {200, served(broken)});
    f.rerun(notifier);
    ASSERT_TRUE(waitUntil([&] { return !f.emergency()->isAvailable(); }));
    EXPECT_FALSE(f.emergency()->offered());
    EXPECT_EQ(f.configOf(kSocksProfileId), kept);
    EXPECT_TRUE(f.logs->messages("DomainNotifier").contains("failed to load socks config"));

    QFile file(appLog);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray logged = file.readAll();
    EXPECT_TRUE(logged.contains("bootstrap document read")) << logged.toStdString();
    EXPECT_FALSE(logged.contains("secret-password"));
    EXPECT_FALSE(logged.contains(served(document)));
    EXPECT_FALSE(logged.contains(served(document).left(40)));
}

// The route's profile keeps the mark it has when the repository writes it: the route turned
// on while the write waited for a download is not turned off again.
TEST(DomainNotifier, EmergencyStepKeepsAMarkSetWhileItWaited) {
    DomainNotifierFixture f;
    const ojson socks{{"id", "s1"}, {"domain", "127.0.0.1"}, {"port", "1080"}, {"status", 0}};
    const ojson document{{"dynamic_domains", ojson::array({entry("a", "http://127.0.0.1:7/", 0)})},
                         {"socks_configs", ojson::array({socks})}};
    f.server.reply("/doc", {200, served(document)});
    DomainNotifier *notifier = f.startDomainNotifier();
    ASSERT_TRUE(f.waitForSocksProfile());
    ASSERT_FALSE(f.row(kSocksProfileId)->active);

    HeldReplies sub(f.server, "/sub", 0, {200, shareLinks(), {}});
    auto adding = std::make_shared<TaskOutcome<Result<void, ProfileFailure>>>();
    collectOutcome<Result<void, ProfileFailure>>(
        [&] { return f.ProfileFixture::repository().addByUrl(f.subscription("/sub"), {}, false, false); }, adding);
    ASSERT_TRUE(waitUntil([&] { return sub.held.size() == 1; }));
    // A new port, so the route's write shows in its stored file whenever it lands. The write
    // waits for the core to check the new file; the route is turned on meanwhile.
    ojson moved = document;
    moved["socks_configs"][0]["port"] = "1081";
    f.server.reply("/doc", {200, served(moved)});
    f.rerun(notifier);
    ASSERT_TRUE(runTask(f.ProfileFixture::repository().setAsActive(kSocksProfileId, true)));
    sub.release();
    ASSERT_TRUE(waitUntil([&] { return adding->done && f.configOf(kSocksProfileId).contains("1081"); }));
    EXPECT_EQ(f.activeIds(), QStringList{kSocksProfileId});
}

// With the feature off the SOCKS list is ignored; with it on and no list the route goes.
TEST(DomainNotifier, EmergencyStepFollowsTheBuild) {
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on);
        DomainNotifierFixture f(QString::fromLatin1(on ? "TRUE" : "false"));
        const ojson socks{{"id", "s1"}, {"domain", "127.0.0.1"}, {"port", "1080"}, {"status", 0}};
        ojson document{{"dynamic_domains", ojson::array({entry("a", "http://127.0.0.1:7/", 0)})}};
        if (!on)
            document["socks_configs"] = ojson::array({socks});
        f.server.reply("/doc", {200, served(document)});
        DomainNotifier *notifier = f.startDomainNotifier();
        ASSERT_TRUE(notifier->state().hasData());
        if (on) {
            ASSERT_TRUE(waitUntil([&] { return !f.emergency()->isAvailable(); }));
            EXPECT_TRUE(f.logs->messages("DomainNotifier").contains("socks  list  does not exist"));
        } else {
            QTest::qWait(300);
            EXPECT_TRUE(f.emergency()->isAvailable());
            EXPECT_FALSE(f.emergency()->offered());
        }
        EXPECT_FALSE(f.row(kSocksProfileId));
    }
}
