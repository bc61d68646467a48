// The support chat window through the web engine, against the local panel's chat script.
// Needs a display (run under xvfb-run, see tests/CMakeLists.txt); skipped offscreen.

#include "panel/account/account_entity.h"
#include "panel/account/subscribe_entity.h"
#include "panel/support/customer_service_notifier.h"
#include "support/local_http_server.h"
#include "views/panel_view_fixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

QStringList g_messages;
QtMessageHandler g_previous = nullptr;
void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    g_messages << text;
    if (g_previous)
        g_previous(type, context, text);
}

struct SupportWindowTest : ::testing::Test, PanelViewFixture {
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the web engine needs a display: run under xvfb-run";
        if (!CustomerServiceNotifier::platformWebViewAvailable())
            GTEST_SKIP() << "Qt WebEngine's QML module is not installed";
        g_previous = qInstallMessageHandler(keepMessage);
    }
    void TearDown() override {
        if (g_previous)
            qInstallMessageHandler(g_previous);
        g_previous = nullptr;
        for (QWindow *window : supportWindows())
            window->close();
        QTest::qWait(100);
    }
    static QList<QWindow *> supportWindows() {
        QList<QWindow *> found;
        for (QWindow *window : QGuiApplication::topLevelWindows())
            if (window->title() == QLatin1String("Support") && window->isVisible())
                found << window;
        return found;
    }
    static QString webTitle(QWindow *window) {
        QObject *web = window->findChild<QObject *>(QStringLiteral("supportWebView"));
        return web ? web->property("title").toString() : QString();
    }
    // Signed in as `email` with a page for the chat script at `script` (the page's bound on
    // it: `bound`), on the support route with the chat button ready.
    void openSupportRoute(const QUrl &script, std::chrono::milliseconds bound = WebOnlineEntity::kLoaderBound,
                          const QString &email = QStringLiteral("a@x")) {
        usePanel(panel.bootstrapUrl(), panel.url(),
                 "EMERGENCY_ENABLED=true\nCHAT_WEBSITE_ID=site-1\nCHAT_SCRIPT_URL=" + script.toEncoded() + "\n");
        registerCustomerServiceHolder(container, bound);
        signIn();
        AccountEntity account;
        account.email = email;
        account.uuid = QStringLiteral("u-1");
        runTask(container.get<CacheManager>().setUserData(account));
        runTask(container.get<CacheManager>().setSubscriptionData(SubscribeEntity{}));
        load();
        ASSERT_TRUE(waitUntil([&] { return router().location() == QStringLiteral("/index"); }));
        router().go(QStringLiteral("/online-customer-support"));
        ASSERT_TRUE(waitUntil([&] { return topPageName("shellNavigator") == "customerServicePage"; }));
        auto *service = qobject_cast<CustomerServiceNotifier *>(container.peek<CustomerServiceNotifier>());
        ASSERT_TRUE(service);
        ASSERT_TRUE(waitUntil([&] { return service->canOpen(); }, 10000));
        ASSERT_TRUE(pagesInPlace());
    }
    // The web engine's renderer processes below this one: the helpers its zygotes fork (they
    // keep the zygote's command line), not the zygotes this process started itself.
    static int renderers() {
        int count = 0;
        for (const QString &pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
            const int parent = parentOf(pid.toInt());
            if (parent > 1 && parent != int(::getpid()) && isEngineHelper(pid.toInt()) && isEngineHelper(parent) &&
                parentOf(parent) == int(::getpid()))
                ++count;
        }
        return count;
    }
    static bool isEngineHelper(int pid) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
        return cmdline.open(QIODevice::ReadOnly) && cmdline.readAll().contains("QtWebEngineProcess");
    }
    static int parentOf(int pid) {
        QFile status(QStringLiteral("/proc/%1/stat").arg(pid));
        if (pid <= 0 || !status.open(QIODevice::ReadOnly))
            return 0;
        const QByteArray stat = status.readAll();
        return stat.mid(stat.lastIndexOf(')') + 2).split(' ').value(1).toInt();
    }
};

}  // namespace

TEST_F(SupportWindowTest, TwoPressesOpenTwoChatWindowsThatLoadTheChatScript) {
    const QString email = QStringLiteral("a\"b\\c</script>@x");
    openSupportRoute(panel.url(QString::fromLatin1(DevPanel::kChatScriptPath)), WebOnlineEntity::kLoaderBound, email);

    click(one("customerServiceButton"));
    click(one("customerServiceButton"));
    ASSERT_TRUE(waitUntil([&] { return supportWindows().size() == 2; }, 20000)) << g_messages.join(u'\n').toStdString();
    // 400 x 600 where the screen has room; never past its edges.
    for (QWindow *window : supportWindows()) {
        EXPECT_TRUE(window->screen()->availableGeometry().contains(window->frameGeometry()));
        EXPECT_EQ(window->width(), 400);
        EXPECT_EQ(window->height(), std::min(600, window->screen()->availableGeometry().height() -
                                                       window->frameMargins().top() - window->frameMargins().bottom()));
    }

    const QByteArray loader = DevPanel::kChatScriptPath;
    ASSERT_TRUE(waitUntil([&] { return requestsTo(DevPanel::kChatScriptPath) >= 1; }, 30000));
    for (const auto &hit : panel.requests())
        if (hit.path == loader)
            EXPECT_TRUE(hit.header("User-Agent").endsWith(" WebviewExample/1.0.0")) << hit.header("User-Agent").toStdString();

    // The stand-in chat box names the page's e-mail in the document's title.
    const auto chatTitles = [&] {
        QStringList titles;
        for (QWindow *window : supportWindows())
            if (QObject *web = window->findChild<QObject *>(QStringLiteral("supportWebView")))
                titles << web->property("title").toString();
        return titles;
    };
    ASSERT_TRUE(waitUntil([&] { return chatTitles().count(QStringLiteral("chat:") + email) == 2; }, 30000))
        << chatTitles().join(u'|').toStdString();
    EXPECT_FALSE(g_messages.join(u'\n').contains(QStringLiteral("initialized from a plugin")));

    // The windows outlive the button's page.
    router().go(QStringLiteral("/notice"));
    ASSERT_TRUE(pagesInPlace());
    EXPECT_EQ(supportWindows().size(), 2);
}

// A chat script that tries to take the window elsewhere: a new window, a download, the top
// frame sent to another address twice. The window stays on its page, alone, and none of
// those addresses is even asked for.
TEST_F(SupportWindowTest, TheChatStaysOnItsPage) {
    LocalHttpServer elsewhere;
    const QByteArray origin = elsewhere.url().toEncoded().chopped(1);
    elsewhere.reply("/hostile.js",
                    {200,
                     "window.open('" + origin + "/popup');\n"
                     "var a = document.createElement('a'); a.href = '" + origin + "/file.bin'; a.download = 'file.bin';\n"
                     "document.body.appendChild(a); a.click();\n"
                     "setTimeout(function () { location.href = '" + origin + "/elsewhere'; }, 100);\n"
                     "setTimeout(function () { window.top.location.replace('" + origin + "/replaced'); }, 300);\n"
                     "setTimeout(function () { document.title = 'still here'; }, 1500);\n",
                     {{"Content-Type", "text/javascript"}}});
    openSupportRoute(elsewhere.url(QStringLiteral("/hostile.js")));
    click(one("customerServiceButton"));
    ASSERT_TRUE(waitUntil([&] { return supportWindows().size() == 1; }, 20000)) << g_messages.join(u'\n').toStdString();
    QWindow *window = supportWindows().value(0);
    ASSERT_TRUE(waitUntil([&] { return webTitle(window) == QStringLiteral("still here"); }, 30000))
        << webTitle(window).toStdString() << "\n" << g_messages.join(u'\n').toStdString();
    QTest::qWait(300);
    EXPECT_EQ(supportWindows().size(), 1);
    QObject *web = window->findChild<QObject *>(QStringLiteral("supportWebView"));
    EXPECT_EQ(web->property("url").toUrl().scheme(), QStringLiteral("file"));
    for (const char *path : {"/popup", "/file.bin", "/elsewhere", "/replaced"})
        EXPECT_EQ(elsewhere.hits(path), 0) << path;
}

// A chat script that never comes: after the page's bound the window says so, instead of its
// animation going on for ever. The window opens beside the main window within the screen,
// Escape closes it, and with the last one closed the engine's renderer is gone.
TEST_F(SupportWindowTest, ADeadScriptSaysSoAndEscapeClosesTheWindow) {
    LocalHttpServer silent;
    silent.reply("/never.js", {200, {}, {}, 0, true});
    openSupportRoute(silent.url(QStringLiteral("/never.js")), std::chrono::milliseconds(1500));
    click(one("customerServiceButton"));
    ASSERT_TRUE(waitUntil([&] { return supportWindows().size() == 1; }, 20000)) << g_messages.join(u'\n').toStdString();
    QWindow *window = supportWindows().value(0);
    const QRect screen = window->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window->frameGeometry())) << window->frameGeometry().x() << "," << window->frameGeometry().y();
    const QString note = QStringLiteral(
        "The support chat could not be loaded. Check your connection, then close this window and try again.");
    ASSERT_TRUE(waitUntil([&] { return webTitle(window) == note; }, 30000)) << webTitle(window).toStdString();
    EXPECT_GE(silent.hits("/never.js"), 1);
    EXPECT_GE(renderers(), 1);

    window->requestActivate();
    QTest::qWait(200);
    QTest::keyClick(window, Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return supportWindows().isEmpty(); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return renderers() == 0; }, 10000)) << renderers() << " renderers left";
}
