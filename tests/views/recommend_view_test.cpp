// The invitations screen in the root view as the demo account sees it, against the local
// panel over real HTTP: its figures, codes and records, and the transfer dialog. The grabs
// land in the build's Testing folder.

#include "panel/user/user_repository.h"
#include "views/panel_view_fixture.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(RecommendView, DemoAccountSeesItsInvitations) {
    PanelViewFixture f;
    f.signIn();
    // The settings the sign-in caches.
    ASSERT_TRUE(runTask(f.container.get<UserRepository>().getUserConfig()));
    f.load(QSize(860, 760));
    f.router().go(QStringLiteral("/recommend"));
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "recommendPage"; }));
    ASSERT_TRUE(f.pagesInPlace());
    ASSERT_TRUE(waitUntil([&] { return f.countOf("commissionCell") >= 40 && f.countOf("codeButton") == 2; }, 10000));
    QQuickItem *tiers = f.one("tiersBox");
    ASSERT_TRUE(tiers);
    EXPECT_EQ(itemsNamed(tiers, QStringLiteral("boxValue")).value(0)->property("text").toString(), "10%,6%,4%");
    // In the four narrow boxes every title and caption shows whole, in either language.
    const auto expectWholeTexts = [&](const char *language) {
        for (const char *box : {"registrationsBox", "tiersBox", "pendingBox", "availableBox"}) {
            for (const char *part : {"boxTitle", "boxCaption"}) {
                QQuickItem *label = itemsNamed(f.one(box), QString::fromLatin1(part)).value(0);
                ASSERT_TRUE(label) << box << " " << part;
                EXPECT_FALSE(label->property("truncated").toBool())
                    << language << " " << box << " " << part << ": " << label->property("text").toString().toStdString();
                EXPECT_LE(label->property("contentWidth").toReal(), label->width() + 2) << language << " " << box << " " << part;
                EXPECT_LE(label->mapRectToItem(f.one(box), QRectF(0, 0, label->width(), label->height())).bottom(),
                          f.one(box)->height()) << language << " " << box << " " << part;
            }
        }
    };
    expectWholeTexts("en");
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(VARCEL_BINARY_DIR "/Testing")));
    EXPECT_TRUE(f.view->grabWindow().save(QStringLiteral(VARCEL_BINARY_DIR "/Testing/recommend-page.png")));

    f.click(f.one("transferButton"));
    ASSERT_TRUE(waitUntil([&] { return f.one("amountField") != nullptr; }));
    EXPECT_EQ(f.textOf("balanceField"), "123.45");
    f.one("amountField")->forceActiveFocus();
    for (const char key : {'2', '0', '.', '5'})
        QTest::keyClick(f.view.get(), key);
    QTest::qWait(1000);  // the dialog's opening transition
    EXPECT_TRUE(f.view->grabWindow().save(QStringLiteral(VARCEL_BINARY_DIR "/Testing/recommend-transfer.png")));
    f.click(f.one("dialogConfirmButton"));
    EXPECT_TRUE(waitUntil([&] { return f.requestsTo("/api/v1/user/transfer") == 1; }));
    // The overview read again shows what is left.
    const auto available = [&] {
        QQuickItem *box = f.one("availableBox");
        QQuickItem *value = box ? itemsNamed(box, QStringLiteral("boxValue")).value(0) : nullptr;
        return value ? value->property("text").toString() : QString();
    };
    EXPECT_TRUE(waitUntil([&] { return available() == "102.95"; })) << available().toStdString();

    // The withdrawal form offers the panel's methods, the first one chosen.
    ASSERT_TRUE(waitUntil([&] { return f.one("withdrawButton") != nullptr; }));
    // Once the transfer form has gone (its dim takes clicks while it fades).
    QObject *dialog = f.topPage("shellNavigator")->findChild<QObject *>(QStringLiteral("recommendDialog"));
    ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    f.click(f.one("withdrawButton"));
    ASSERT_TRUE(waitUntil([&] { return f.one("methodDropdown") != nullptr; }));
    EXPECT_EQ(f.one("methodDropdown")->property("displayText").toString(), QStringLiteral("支付宝"));
    QTest::qWait(1000);
    EXPECT_TRUE(f.view->grabWindow().save(QStringLiteral(VARCEL_BINARY_DIR "/Testing/recommend-withdrawal.png")));

    f.click(f.one("dialogCancelButton"));
    f.container.get<TranslationsProvider>().changeLocale(QStringLiteral("zhCn"));
    ASSERT_TRUE(waitUntil([&] { return f.textOf("transferButton") != QStringLiteral("Transfer"); }));
    expectWholeTexts("zh_CN");
}
