// The support chat window through the web engine, against the local panel's chat script.
// Needs a display (run under xvfb-run, see tests/CMakeLists.txt); skipped offscreen.

#include "features/panel/account/account_entity.h"
#include "features/panel/account/subscribe_entity.h"
#include "features/panel/support/customer_service_notifier.h"
#include "views/panel_view_fixture.h"

#include <QFile>
#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// These are globals because a Qt message handler is a plain function pointer and cannot carry
// state of its own.
QStringList g_messages;
QtMessageHandler g_previous = nullptr;
void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &text) {
    g_messages << text;
    // Passes each message on, so the normal output still appears while the test keeps a copy.
    if (g_previous)
        g_previous(type, context, text);
}

struct SupportWindowTest : ::testing::Test, PanelViewFixture {
    // A skip leaves this method at once. The handler is installed last, so a skipped test has not
    // touched it.
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the web engine needs a display: run under xvfb-run";
        if (!CustomerServiceNotifier::platformWebViewAvailable())
            GTEST_SKIP() << "Qt WebEngine's QML module is not installed";
        g_previous = qInstallMessageHandler(keepMessage);
    }
    void TearDown() override {
        // The tear-down also runs after a skip, when no handler was installed and this pointer is
        // still null.
        if (g_previous)
            qInstallMessageHandler(g_previous);
        g_previous = nullptr;
        for (QWindow *window : supportWindows())
            window->close();
        // Runs the event loop for a moment so that the closed windows can finish their work before
        // the fixture goes away.
        QTest::qWait(100);
    }
    static QList<QWindow *> supportWindows() {
        QList<QWindow *> found;
        // Searches the application's top-level windows by title, so a window counts only while it
        // is visible, and a closed one drops out.
        for (QWindow *window : QGuiApplication::topLevelWindows())
            if (window->title() == QLatin1String("Support") && window->isVisible())
                found << window;
        return found;
    }
};

}  // namespace

TEST_F(SupportWindowTest, TwoPressesOpenTwoChatWindowsThatLoadTheChatScript) {
    // The quote, the backslash and the </script> would each break the chat page if the address
    // were put into its script unescaped.
    const QString email = QStringLiteral("a\"b\\c</script>@x");
    usePanel(panel.bootstrapUrl(), panel.url(),
             "EMERGENCY_ENABLED=true\nCHAT_WEBSITE_ID=site-1\nCHAT_SCRIPT_URL=" +
                 panel.url(QString::fromLatin1(DevPanel::kChatScriptPath)).toEncoded() + "\n");
    signIn();
    AccountEntity account;
    account.email = email;
    account.uuid = QStringLiteral("u-1");
    account.balance = 1500;
    runTask(container.get<CacheManager>().setUserData(account));
    runTask(container.get<CacheManager>().setSubscriptionData(SubscribeEntity{}));
    load();
    ASSERT_TRUE(waitUntil([&] { return router().location() == QStringLiteral("/index"); }));
    router().go(QStringLiteral("/online-customer-support"));
    ASSERT_TRUE(waitUntil([&] { return topPageName("shellNavigator") == "customerServicePage"; }));
    auto *service = qobject_cast<CustomerServiceNotifier *>(container.peek<CustomerServiceNotifier>());
    ASSERT_TRUE(service);
    // The button is pressed only once the notifier reports that a chat can be opened.
    ASSERT_TRUE(waitUntil([&] { return service->canOpen(); }, 10000));
    ASSERT_TRUE(pagesInPlace());

    click(one("customerServiceButton"));
    // The second press comes without waiting for the first window, and must open another one
    // instead of raising the first.
    click(one("customerServiceButton"));
    ASSERT_TRUE(waitUntil([&] { return supportWindows().size() == 2; }, 20000)) << g_messages.join(u'\n').toStdString();
    for (QWindow *window : supportWindows())
        EXPECT_EQ(window->size(), QSize(400, 600));

    const QByteArray loader = DevPanel::kChatScriptPath;
    // At least one request is enough, so the test does not depend on both windows fetching the
    // script for themselves.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(DevPanel::kChatScriptPath) >= 1; }, 30000));
    for (const auto &hit : panel.requests())
        if (hit.path == loader)
            EXPECT_TRUE(hit.header("User-Agent").endsWith(" WebviewExample/1.0.0")) << hit.header("User-Agent").toStdString();

    // The stand-in chat box names the page's e-mail in the document's title.
    const auto chatTitles = [&] {
        QStringList titles;
        // A window whose web view is not there yet adds no title, so the wait below goes on until
        // both have one.
        for (QWindow *window : supportWindows())
            if (QObject *web = window->findChild<QObject *>(QStringLiteral("supportWebView")))
                titles << web->property("title").toString();
        return titles;
    };
    // The whole title must match in both windows, which proves that the address arrived with every
    // special character intact.
    ASSERT_TRUE(waitUntil([&] { return chatTitles().count(QStringLiteral("chat:") + email) == 2; }, 30000))
        << chatTitles().join(u'|').toStdString();
    // Qt prints this text when the web engine is set up too late, after the application object was
    // made.
    EXPECT_FALSE(g_messages.join(u'\n').contains(QStringLiteral("initialized from a plugin")));

    // The windows outlive the button's page.
    router().go(QStringLiteral("/notice"));
    ASSERT_TRUE(pagesInPlace());
    EXPECT_EQ(supportWindows().size(), 2);
}
