// The main road in the root view, as a person walks it with the demo: against the local
// panel program over real HTTP with the demo's environment, the development core and a real
// SQLite file, nothing leaving the machine.

#include "views/panel_view_fixture.h"
#include "panel/auth/auth_notifier.h"

#include <QProcess>
#include <csignal>
#include <sys/prctl.h>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The local panel program as scripts/run starts it, on free ports; with v2ray installed its
// encrypted servers come first.
struct PanelProcess {
    PanelProcess() {
        QStringList args{QStringLiteral("--port=0"), QStringLiteral("--socks-port=0")};
        if (withV2ray)
            args << QStringLiteral("--v2ray");
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // Gone with this test process however it ends (its v2ray server goes with it).
        process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process.start(QStringLiteral(VARCEL_BINARY_DIR "/bin/dev_panel"), args);
        const QString prefix = QStringLiteral("Bootstrap document (API_BASE_URL): ");
        waitUntil(
            [&] {
                while (process.canReadLine()) {
                    const QString line = QString::fromUtf8(process.readLine()).trimmed();
                    if (line.startsWith(prefix))
                        bootstrap = QUrl(line.mid(prefix.size()));
                }
                return bootstrap.isValid() || process.state() == QProcess::NotRunning;
            },
            20000);
    }
    ~PanelProcess() {
        process.terminate();
        if (!process.waitForFinished(5000))
            process.kill();
        process.waitForFinished(2000);
    }
    QUrl url(const QString &path) const { return bootstrap.resolved(QUrl(path)); }
    // The e-mail code the panel printed last for the address, waiting for it.
    QString printedCode(const QString &email) {
        const QString prefix = QStringLiteral("E-mail code for %1: ").arg(email);
        waitUntil(
            [&] {
                while (process.canReadLine()) {
                    const QString line = QString::fromUtf8(process.readLine()).trimmed();
                    if (line.startsWith(prefix))
                        codes[email] = line.mid(prefix.size());
                }
                return codes.contains(email);
            },
            10000);
        return codes.take(email);
    }
    QHash<QString, QString> codes;

    const bool withV2ray = !QStandardPaths::findExecutable(QStringLiteral("v2ray")).isEmpty();
    QProcess process;
    QUrl bootstrap;
};

QByteArray demoEnvironment() {
    QFile file(QStringLiteral(VARCEL_SOURCE_DIR "/app/assets/demo.env"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

}  // namespace

// Sign in with the demo account through the form, start from the intro, see the plan, connect
// (through the plan's first server: the panel's Shadowsocks server when v2ray is installed,
// else its SOCKS5 server), watch a download raise the traffic,
// test the latencies and pick a server, and see the latency on the home screen.
TEST(MainRoad, SignInConnectWatchTrafficAndPickAServer) {
    PanelProcess panel;
    ASSERT_TRUE(panel.bootstrap.isValid()) << "dev_panel did not start";
    RootViewFixture f;
    f.usePanel(panel.bootstrap, panel.url(QStringLiteral("/")), demoEnvironment());
    f.load(QSize(860, 900));
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "loginPage"; }));
    ASSERT_TRUE(f.pagesInPlace());
    ASSERT_TRUE(f.one("emailField") && f.one("passwordField"));
    f.one("emailField")->setProperty("text", QString::fromLatin1(DevPanel::kDemoEmail));
    f.one("passwordField")->setProperty("text", QString::fromLatin1(DevPanel::kDemoPassword));
    f.click(f.one("loginButton"));

    ASSERT_TRUE(waitUntil([&] { return f.router().location() == QStringLiteral("/intro"); }, 10000))
        << f.router().location().toStdString();
    ASSERT_TRUE(f.pagesInPlace());
    f.click(f.one("agreementCheckbox"));
    f.click(f.one("introStartButton"));
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "indexPage"; }))
        << f.router().location().toStdString() << " " << f.topPageName("rootNavigator").toStdString();

    // The plan card names the demo account's plan once the record is in.
    ASSERT_TRUE(waitUntil([&] { return !f.textOf("planName").isEmpty(); }, 10000));
    EXPECT_NE(f.textOf("planName"), "--");

    ASSERT_TRUE(waitUntil([&] { return f.one("connectionButton") != nullptr; }, 15000));
    ASSERT_TRUE(f.pagesInPlace());
    f.click(f.one("connectionButton"));
    ASSERT_TRUE(f.waitFor(ConnectionStatus::Kind::connected, 10000));

    // The proxies page: test, pick the Shadowsocks server (with v2ray) or the first SOCKS5
    // server, back home.
    const QString server = panel.withV2ray ? QStringLiteral("ss-aes-128-gcm") : QStringLiteral("Local SOCKS 1");
    f.click(f.one("proxiesSelected"));
    QQuickItem *tile = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] {
            for (QQuickItem *each : itemsNamed(f.view->contentItem(), "proxyTile", true))
                if (auto *name = each->findChild<QQuickItem *>("proxyName"); name && name->property("text").toString() == server)
                    tile = each;
            return tile != nullptr;
        },
        5000));
    ASSERT_TRUE(f.pagesInPlace());
    f.click(f.one("testDelayButton"));
    ASSERT_TRUE(waitUntil([&] { return !f.core.trace("urlTest").empty(); }));
    f.click(tile);
    ASSERT_TRUE(waitUntil([&] { return !f.core.trace("selectOutbound").empty(); }));
    EXPECT_EQ(f.core.trace("selectOutbound").back()["args"][1], server.toStdString());
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "indexPage"; }));
    EXPECT_TRUE(waitUntil([&] { return f.textOf("selectedProxyName") == server; }, 5000));

    // A download from outside through the mixed port and that server: the panel's server answers
    // it, the card counts it.
    auto figure = [&](int index) {
        const auto cards = itemsNamed(f.one("flowStats"), QStringLiteral("figureCard"));
        QQuickItem *value = cards.value(index) ? cards[index]->findChild<QQuickItem *>("figureValue") : nullptr;
        return value ? value->property("text").toString() : QString();
    };
    const QString before = figure(0);
    auto reply = runTask(f.container.get<AppHttpClient>().get(QUrl(QStringLiteral("http://downloads.varcel.test/bytes/300000"))));
    ASSERT_TRUE(reply) << reply.error().toString().toStdString();
    EXPECT_EQ(reply->data.size(), 300000);
    ASSERT_TRUE(waitUntil([&] { return figure(0) != before; }, 5000)) << before.toStdString();

    // The latency of the server in use: a number of milliseconds.
    static const QRegularExpression ms(QStringLiteral("^[0-9]+ ms$"));
    EXPECT_TRUE(waitUntil([&] { return ms.match(figure(2)).hasMatch() && figure(2) != "0 ms"; }, 10000))
        << figure(2).toStdString();

    ASSERT_TRUE(f.pagesInPlace());
    f.view->grabWindow().save(QStringLiteral(VARCEL_BINARY_DIR "/Testing/main-road-home.png"));
}

// The way into an account with the demo: sign up a new address with the code the panel
// printed, sign in from the sign-up dialog, complete the intro, reach the home screen; sign
// out, reset the forgotten password with a new printed code, and sign in with it.
TEST(MainRoad, SignUpIntroAndPasswordReset) {
    PanelProcess panel;
    ASSERT_TRUE(panel.bootstrap.isValid()) << "dev_panel did not start";
    RootViewFixture f;
    // The demo's lookup address, at this panel's port.
    QByteArray environment = demoEnvironment();
    environment.replace("http://127.0.0.1:7001/ip-lookup", panel.url(QStringLiteral("/ip-lookup")).toEncoded());
    f.usePanel(panel.bootstrap, panel.url(QStringLiteral("/")), environment);
    f.load();
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "loginPage"; }));
    f.click(f.one("registerLink"));
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "registerPage" && f.one("sendCodeButton"); }));
    ASSERT_TRUE(f.pagesInPlace());

    const QString email = QStringLiteral("walker@varcel.test");
    f.one("emailField")->setProperty("text", email);
    f.click(f.one("sendCodeButton"));
    const QString code = panel.printedCode(email);
    ASSERT_FALSE(code.isEmpty());
    f.one("verificationCodeField")->setProperty("text", code);
    f.one("passwordField")->setProperty("text", QStringLiteral("walker-pass1"));
    f.one("confirmField")->setProperty("text", QStringLiteral("walker-pass1"));
    f.click(f.one("agreementCheckbox"));
    f.click(f.one("registerButton"));
    ASSERT_TRUE(waitUntil([&] { return f.one("okButton") != nullptr; }));
    QTest::qWait(300);
    f.click(f.one("okButton"));
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "introPage"; }, 10000))
        << f.router().location().toStdString();
    ASSERT_TRUE(f.pagesInPlace());
    f.click(f.one("agreementCheckbox"));
    f.click(f.one("introStartButton"));
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "indexPage"; }));
    EXPECT_TRUE(f.container.get<Preferences>().introCompleted().value());

    {
        HolderLease auth = f.container.lease<AuthNotifier>();
        runTask(auth.as<AuthNotifier>()->logout());
    }
    f.router().go(QStringLiteral("/login"));
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "loginPage"; }));
    ASSERT_TRUE(f.pagesInPlace());
    f.click(f.one("forgotLink"));
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "forgotPage"; }));
    ASSERT_TRUE(f.pagesInPlace());
    f.one("emailField")->setProperty("text", email);
    f.click(f.one("sendCodeButton"));
    const QString resetCode = panel.printedCode(email);
    ASSERT_FALSE(resetCode.isEmpty());
    f.one("verificationCodeField")->setProperty("text", resetCode);
    f.one("passwordField")->setProperty("text", QStringLiteral("walker-pass2"));
    f.one("confirmField")->setProperty("text", QStringLiteral("walker-pass2"));
    f.click(f.one("changePasswordButton"));
    ASSERT_TRUE(waitUntil([&] { return f.one("okButton") != nullptr; }));
    QTest::qWait(300);
    f.click(f.one("okButton"));
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "loginPage"; }));
    ASSERT_TRUE(f.pagesInPlace());

    f.one("emailField")->setProperty("text", email);
    f.one("passwordField")->setProperty("text", QStringLiteral("walker-pass2"));
    f.click(f.one("loginButton"));
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "indexPage"; }, 10000))
        << f.router().location().toStdString();
}
