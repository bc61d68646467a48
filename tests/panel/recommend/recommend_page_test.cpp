// The invitations screen offscreen, against the local panel over real HTTP with its record
// of each request: the figures, the transfer and withdrawal dialogs, new codes, copying a
// sign-up link and paging through the commission records.

#include "core/widget/custom_toast.h"
#include "panel/panel_fixture.h"
#include "panel/user/user_config_entity.h"
#include "panel/user/user_repository.h"
#include "support/dev_panel.h"
#include "support/quick_items.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

#include "qml_modules.h"

namespace {

const QByteArray kInviteOverview = R"({"data":{"codes":[{"code":"abc","created_at":1700000000}],"stat":[3,0,1234,20,1234]}})";
const char *const kInviteFetchPath = "/api/v1/user/invite/fetch";
const char *const kInviteDetailsPath = "/api/v1/user/invite/details";

nlohmann::json inviteSettings(nlohmann::json changes = nlohmann::json::object()) {
    nlohmann::json config{{"currency", "CNY"},
                          {"commission_distribution_enable", 1},
                          {"commission_distribution_l1", "50"},
                          {"commission_distribution_l2", "35"},
                          {"commission_distribution_l3", ""},
                          {"withdraw_methods", {"alipay"}},
                          {"withdraw_close", 0}};
    config.update(changes);
    return config;
}

struct RecommendPageTest : ::testing::Test {
    RecommendPageTest() {
        static bool registered = false;
        if (!registered) {
            registerQmlModules();
            registered = true;
        }
        panel.options().answers[QString::fromLatin1(kInviteFetchPath)] = {200, kInviteOverview};
        f.cache().setBaseUrl(panel.url().toString());
        const auto token = runTask(f.container.get<UserRepository>()
                                       .login(QString::fromLatin1(DevPanel::kDemoEmail), QString::fromLatin1(DevPanel::kDemoPassword)));
        EXPECT_TRUE(token);
        authData = token ? token->authData.toUtf8() : QByteArray();
        f.auth().login(QString::fromUtf8(authData));
        AppContainer::setRoot(&f.container);
        auto &overlay = f.container.get<ToastOverlay>();
        QObject::connect(&overlay, &QAbstractItemModel::rowsInserted, &overlay, [this, &overlay](const QModelIndex &, int first, int) {
            shown << overlay.toastAt(first).message;
        });
    }
    ~RecommendPageTest() override {
        view.reset();
        AppContainer::setRoot(nullptr);
    }

    // Caches the settings (or none) and shows the page once its overview arrived.
    void open(std::optional<nlohmann::json> config = inviteSettings(), bool waitForData = true) {
        if (config)
            f.cache().setConfigDat(UserConfigEntity::fromJson(*config));
        from = panel.requests().size();
        view = std::make_unique<QQuickView>();
        view->engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        f.container.get<TranslationsProvider>().attachEngine(view->engine());
        QQmlComponent component(view->engine());
        component.setData("import QtQuick\nimport Varcel\n"
                          "Item { RecommendPage { anchors.fill: parent } FailureHost {} ToastHost {} }",
                          QUrl(QStringLiteral("recommend.qml")));
        auto *root = qobject_cast<QQuickItem *>(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        view->setContent(QUrl(), &component, root);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        view->resize(860, 1100);  // the whole page without scrolling
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        if (waitForData) {
            ASSERT_TRUE(waitUntil([&] { return one("recommendScroll") != nullptr && requestsTo(kInviteDetailsPath) > 0; }));
            ASSERT_TRUE(waitUntil([&] { return !table()->property("loading").toBool(); }));
        }
    }

    QQuickItem *one(const char *name) { return itemsNamed(view->contentItem(), QString::fromLatin1(name), true).value(0); }
    QString text(QQuickItem *item) { return item ? item->property("text").toString() : QStringLiteral("<none>"); }
    // A figure box: title, value, unit (empty when hidden) and caption.
    QStringList box(const char *name) {
        QQuickItem *b = one(name);
        if (!b)
            return {};
        auto part = [&](const char *p) { return text(itemsNamed(b, QString::fromLatin1(p), true).value(0)); };
        QQuickItem *unit = itemsNamed(b, QStringLiteral("boxUnit")).value(0);
        return {part("boxTitle"), part("boxValue"), unit && unit->isVisible() ? text(unit) : QString(), part("boxCaption")};
    }
    QObject *table() { return one("commissionTable")->property("model").value<QObject *>(); }
    void click(QQuickItem *item) {
        ASSERT_TRUE(item);
        QTest::mouseClick(view.get(), Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    // Once it shows (the figures hide while the overview is read again).
    void click(const char *name) {
        SCOPED_TRACE(name);
        waitUntil([&] { return one(name) != nullptr; });
        click(one(name));
    }
    void type(const char *field, const QString &keys) {
        QQuickItem *item = one(field);
        ASSERT_TRUE(item) << field;
        item->forceActiveFocus();
        for (const QChar key : keys)
            QTest::keyClick(view.get(), key.toLatin1());
    }
    // The requests to `path` since the page opened.
    std::vector<LocalHttpServer::Hit> hits(const char *path) const {
        std::vector<LocalHttpServer::Hit> out;
        for (size_t i = from; i < panel.requests().size(); ++i)
            if (panel.requests()[i].path == path)
                out.push_back(panel.requests()[i]);
        return out;
    }
    int requestsTo(const char *path) const { return int(hits(path).size()); }
    // Every toast shown so far, in order.
    const QStringList &toasts() const { return shown; }
    // The dialog is a popup: a child of the page, shown in the window's overlay. Open once its
    // opening transition ended, and until its closing one ended (it takes input till then).
    QObject *dialog() { return view->rootObject()->findChild<QObject *>(QStringLiteral("recommendDialog")); }
    bool dialogOpen() { return dialog() && dialog()->property("opened").toBool(); }
    bool dialogShown() { return dialog() && dialog()->property("visible").toBool(); }

    PanelFixture f;
    DevPanel panel;
    QByteArray authData;
    size_t from = 0;
    std::unique_ptr<QQuickView> view;
    QStringList shown;
};

}  // namespace

// Opening reads the overview and the first page, with the token; the band shows the figures
// in the settings' currency, the tier rates from shares given as texts or as numbers.
TEST_F(RecommendPageTest, OpeningShowsTheFigures) {
    for (const auto &config : {inviteSettings(), inviteSettings({{"commission_distribution_l1", 50}, {"commission_distribution_l2", 35}})}) {
        SCOPED_TRACE(config.dump());
        open(config);
        ASSERT_EQ(hits(kInviteFetchPath).size(), 1u);
        ASSERT_EQ(hits(kInviteDetailsPath).size(), 1u);
        EXPECT_EQ(hits(kInviteFetchPath)[0].method, "GET");
        EXPECT_EQ(hits(kInviteDetailsPath)[0].method, "GET");
        EXPECT_EQ(hits(kInviteDetailsPath)[0].query, "pageSize=6&current=1");
        EXPECT_EQ(hits(kInviteFetchPath)[0].header("Authorization"), authData);
        EXPECT_EQ(hits(kInviteDetailsPath)[0].header("Authorization"), authData);

        EXPECT_EQ(box("registrationsBox"), (QStringList{"Registrations", "3", "People", "Successful Invites"}));
        EXPECT_EQ(box("tiersBox"), (QStringList{"Tier-3", "10%,7%,0%", "", "Dividend Payout Ratio"}));
        EXPECT_EQ(box("pendingBox"), (QStringList{"Pending", "12.34", "CNY", "Under Review"}));
        EXPECT_EQ(box("availableBox"), (QStringList{"Avail", "12.34", "CNY", "Available Funds"}));
        EXPECT_EQ(text(one("codeText")), "abc");
        EXPECT_EQ(text(one("codeDate")), QDateTime::fromSecsSinceEpoch(1700000000).toString(QStringLiteral("yyyy-MM-dd")));

        click("transferButton");
        ASSERT_TRUE(waitUntil([&] { return dialogOpen(); }));
        EXPECT_EQ(text(one("balanceField")), "12.34");
        click("dialogCancelButton");
        ASSERT_TRUE(waitUntil([&] { return !dialogShown(); }));
    }
}

// Without cached settings the currency is empty, the tier box shows its fixed form and the
// dropdown offers no method; an odd "stat" reads what it can; a failed overview shows the
// empty view.
TEST_F(RecommendPageTest, MissingSettingsOddFiguresAndAFailedOverview) {
    panel.options().answers[QString::fromLatin1(kInviteFetchPath)] = {200, R"({"data":{"codes":[{"code":"<b>x</b>"}],"stat":[5,"x"]}})"};
    open(std::nullopt);
    EXPECT_EQ(box("registrationsBox").value(1), "5");
    EXPECT_EQ(box("tiersBox"), (QStringList{"分红比例", "0", "%", "按此比例分红"}));
    EXPECT_EQ(box("pendingBox"), (QStringList{"Pending", "0.00", "", "Under Review"}));
    EXPECT_EQ(box("availableBox").value(1), "0.00");
    EXPECT_EQ(text(one("codeText")), "<b>x</b>");
    EXPECT_EQ(one("codeText")->property("textFormat").toInt(), int(Qt::PlainText));
    EXPECT_EQ(text(one("codeDate")), "--");
    click("transferButton");
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(); }));
    EXPECT_EQ(text(one("balanceField")), "0");
    click("dialogCancelButton");

    panel.options().answers[QString::fromLatin1(kInviteFetchPath)] = {500, R"({"message":"boom"})"};
    open(std::nullopt, false);
    ASSERT_TRUE(waitUntil([&] { return one("recommendEmpty") != nullptr; }));
    EXPECT_FALSE(one("recommendScroll"));
}

// Transfers send the amount read from the typed text as a JSON number of fen, with no query;
// letters never enter the field; the outcome shows as a toast.
TEST_F(RecommendPageTest, TransfersSendFen) {
    open();
    const std::pair<const char *, QByteArray> cases[] = {
        {"19.99", R"({"transfer_amount":1999})"},
        {"12.345", R"({"transfer_amount":1234})"},
        {".", R"({"transfer_amount":0})"},
    };
    size_t sent = 0;
    for (const auto &[amount, body] : cases) {
        SCOPED_TRACE(amount);
        click("transferButton");
        ASSERT_TRUE(waitUntil([&] { return dialogOpen() && one("amountField"); }))
            << (one("transferButton") ? "button shown" : "no button") << " " << toasts().join(u'|').toStdString();
        type("amountField", QString::fromLatin1(amount));
        EXPECT_EQ(text(one("amountField")), QString::fromLatin1(amount));
        click("dialogConfirmButton");
        ASSERT_TRUE(waitUntil([&] { return hits("/api/v1/user/transfer").size() > sent; }));
        const auto hit = hits("/api/v1/user/transfer").back();
        EXPECT_EQ(hit.method, "POST");
        EXPECT_EQ(hit.query, "");
        EXPECT_EQ(hit.body, body);
        ++sent;
        ASSERT_TRUE(waitUntil([&] { return !dialogShown(); }));
        ASSERT_TRUE(waitUntil([&] { return toasts().size() == qsizetype(sent); }));
    }
    // 19.99 and 12.34 moved; 0 is refused by the panel with its own text.
    EXPECT_EQ(toasts(), (QStringList{"Operation successful", "Operation successful", "The transfer amount parameter is wrong"}));

    click("transferButton");
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(); }));
    type("amountField", QStringLiteral("1a2b.c3-+e4.5"));
    EXPECT_EQ(text(one("amountField")), "12.345");
    // Too long for a count of fen: refused under the field, nothing sent.
    one("amountField")->setProperty("text", QStringLiteral("99999999999999999999"));
    click("dialogConfirmButton");
    EXPECT_TRUE(dialogOpen());
    EXPECT_EQ(text(one("fieldError")), "Enter Transfer Amount");
    one("amountField")->setProperty("text", QString());
    click("dialogConfirmButton");
    EXPECT_TRUE(dialogOpen());
    QTest::qWait(100);
    EXPECT_EQ(hits("/api/v1/user/transfer").size(), sent);
}

// A withdrawal sends the chosen method and the account in that order; closed withdrawals and
// a missing method send nothing.
TEST_F(RecommendPageTest, Withdrawals) {
    open();
    click("withdrawButton");
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(); }));
    EXPECT_EQ(one("methodDropdown")->property("displayText").toString(), "alipay");
    click("dialogConfirmButton");
    EXPECT_TRUE(dialogOpen());
    EXPECT_EQ(text(one("fieldError")), "Enter Withdrawal Account");
    type("accountField", QStringLiteral("me@x.y"));
    click("dialogConfirmButton");
    ASSERT_TRUE(waitUntil([&] { return hits("/api/v1/user/ticket/withdraw").size() == 1; }));
    EXPECT_EQ(hits("/api/v1/user/ticket/withdraw")[0].body, R"({"withdraw_method":"alipay","withdraw_account":"me@x.y"})");
    EXPECT_FALSE(dialogOpen());
    // The local panel knows no "alipay": its refusal shows as it came.
    EXPECT_TRUE(waitUntil([&] { return toasts().contains(QStringLiteral("Unsupported withdrawal method")); }));

    open(inviteSettings({{"withdraw_close", 1}}));
    click("withdrawButton");
    EXPECT_TRUE(waitUntil([&] { return toasts().contains(QStringLiteral("Feature Suspended")); }));
    EXPECT_FALSE(dialogOpen());

    open(inviteSettings({{"withdraw_methods", nlohmann::json::array()}}));
    click("withdrawButton");
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(); }));
    EXPECT_EQ(one("methodDropdown")->property("displayText").toString(), "选择提现方式");
    type("accountField", QStringLiteral("me@x.y"));
    click("dialogConfirmButton");
    EXPECT_TRUE(dialogOpen());
    EXPECT_EQ(text(one("dropdownError")), "请选择提现方式");
    QTest::qWait(100);
    EXPECT_EQ(hits("/api/v1/user/ticket/withdraw").size(), 0u);
}

// A new code reads the overview and the first page again; a refusal shows the panel's text.
TEST_F(RecommendPageTest, CreatingCodes) {
    open();
    click("createCodeButton");
    ASSERT_TRUE(waitUntil([&] { return toasts().contains(QStringLiteral("Operation successful")); }));
    ASSERT_EQ(hits("/api/v1/user/invite/save").size(), 1u);
    EXPECT_EQ(hits("/api/v1/user/invite/save")[0].method, "GET");
    ASSERT_TRUE(waitUntil([&] { return hits(kInviteFetchPath).size() == 2 && hits(kInviteDetailsPath).size() == 2; }));
    EXPECT_EQ(hits(kInviteDetailsPath)[1].query, "pageSize=6&current=1");

    panel.options().answers[QStringLiteral("/api/v1/user/invite/save")] = {500, R"({"message":"已达到创建数量上限"})"};
    ASSERT_TRUE(waitUntil([&] { return one("createCodeButton") != nullptr; }));
    click("createCodeButton");
    EXPECT_TRUE(waitUntil([&] { return toasts().contains(QStringLiteral("已达到创建数量上限")); }));
    EXPECT_EQ(hits(kInviteFetchPath).size(), 2u);
}

// A tap on a code copies its sign-up link on the stored panel's scheme, host and port.
TEST_F(RecommendPageTest, CopyingASignUpLink) {
    open();
    const QString port = QString::number(panel.port());
    f.cache().setBaseUrl(QStringLiteral("http://u:p@127.0.0.1:") + port);
    click("codeButton");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("http://127.0.0.1:") + port + "/#/register?code=abc");
    EXPECT_TRUE(toasts().contains(QStringLiteral("Copied to Clipboard")));
    f.cache().setBaseUrl(QString());
    click("codeButton");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "/#/register?code=abc");
}

// The local panel pages by 10 whatever is asked: every record a page returned shows, and the
// next page is offered while a page holds at least 6.
TEST_F(RecommendPageTest, PagingThroughCommission) {
    open();
    EXPECT_EQ(table()->property("count").toInt(), 10);
    EXPECT_EQ(text(one("pageLabel")), "1");
    EXPECT_FALSE(one("previousPageButton")->isEnabled());
    EXPECT_TRUE(waitUntil([&] { return text(one("commissionCell")) == "friend23@example.com"; }));
    click("nextPageButton");
    ASSERT_TRUE(waitUntil([&] { return hits(kInviteDetailsPath).size() == 2 && !table()->property("loading").toBool(); }));
    EXPECT_EQ(hits(kInviteDetailsPath)[1].query, "pageSize=6&current=2");
    EXPECT_EQ(table()->property("count").toInt(), 10);
    EXPECT_EQ(text(one("pageLabel")), "2");
    click("nextPageButton");
    ASSERT_TRUE(waitUntil([&] { return hits(kInviteDetailsPath).size() == 3 && !table()->property("loading").toBool(); }));
    EXPECT_EQ(table()->property("count").toInt(), 3);
    EXPECT_FALSE(one("nextPageButton")->isEnabled());
    click("previousPageButton");
    ASSERT_TRUE(waitUntil([&] { return hits(kInviteDetailsPath).size() == 4; }));
    EXPECT_EQ(hits(kInviteDetailsPath)[3].query, "pageSize=6&current=2");

    panel.options().answers[QString::fromLatin1(kInviteDetailsPath)] = {500, R"({"message":"boom"})"};
    open();
    EXPECT_EQ(table()->property("count").toInt(), 0);
    EXPECT_FALSE(one("commissionCell"));
}

// A page of 10,000 records makes only the rows in sight; every cell elides with a tooltip.
TEST_F(RecommendPageTest, AHugePageStaysResponsive) {
    nlohmann::json records = nlohmann::json::array();
    for (int i = 0; i < 10000; ++i)
        records.push_back({{"id", i}, {"email", "someone.with.a.very.long.address" + std::to_string(i) + "@example.com"},
                           {"order_amount", 1500}, {"get_amount", 300}, {"created_at", 1700000000}});
    panel.options().answers[QString::fromLatin1(kInviteDetailsPath)] = {200, QByteArray::fromStdString(nlohmann::json{{"data", records}}.dump())};
    QElapsedTimer clock;
    clock.start();
    open();
    EXPECT_EQ(table()->property("count").toInt(), 10000);
    EXPECT_LT(clock.elapsed(), 5000);
    const auto cells = itemsNamed(view->contentItem(), QStringLiteral("commissionCell"));
    EXPECT_LT(cells.size(), 100);
    QQuickItem *cell = one("commissionCell");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->height(), 40);
    EXPECT_EQ(cell->property("elide").toInt(), int(Qt::ElideRight));
    EXPECT_LT(cell->property("contentWidth").toReal(), cell->property("implicitWidth").toReal());
    EXPECT_TRUE(cell->property("truncated").toBool());
}

// Panel texts lose their bidi controls; a 10 KB code ends with an ellipsis inside its cell;
// the commission cells stop at 135 (account), 45 (each amount) and 200 (date).
TEST_F(RecommendPageTest, LongAndReversingPanelTextsStayInTheirCells) {
    const std::string code = "\u202E" + std::string(10 * 1024, 'c');
    panel.options().answers[QString::fromLatin1(kInviteFetchPath)] = {
        200, QByteArray::fromStdString(nlohmann::json{{"data", {{"codes", {{{"code", code}, {"created_at", 1700000000}}}}, {"stat", {1, 0, 0, 0, 0}}}}}.dump())};
    const nlohmann::json record{{"id", 1}, {"email", "\u202Elong.account.name.beyond.its.cell@example.com"},
                                {"order_amount", 123456789012}, {"get_amount", 98765432109}, {"created_at", 1700000000}};
    panel.options().answers[QString::fromLatin1(kInviteDetailsPath)] = {
        200, QByteArray::fromStdString(nlohmann::json{{"data", {record}}}.dump())};
    open();

    if (const QString dir = qEnvironmentVariable("VARCEL_SHOTS_DIR"); !dir.isEmpty())
        view->grabWindow().save(dir + QStringLiteral("/recommend-long-texts.png"));
    QQuickItem *codeText = one("codeText");
    ASSERT_TRUE(codeText);
    EXPECT_FALSE(text(codeText).contains(QChar(0x202E)));
    EXPECT_TRUE(codeText->property("truncated").toBool());
    QQuickItem *button = one("codeButton");
    const QRectF cell = button->parentItem()->mapRectToScene(QRectF(0, 0, button->parentItem()->width(), button->parentItem()->height()));
    const QRectF drawn = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    EXPECT_LE(drawn.right(), cell.right() + 0.5);
    EXPECT_LT(cell.width(), view->width());
    EXPECT_EQ(text(one("codeDate")), QDateTime::fromSecsSinceEpoch(1700000000).toString(QStringLiteral("yyyy-MM-dd")));

    ASSERT_TRUE(waitUntil([&] { return itemsNamed(view->contentItem(), QStringLiteral("commissionCell"), true).size() == 4; }));
    const QList<QQuickItem *> cells = itemsNamed(view->contentItem(), QStringLiteral("commissionCell"), true);
    EXPECT_EQ(text(cells[0]), QStringLiteral("long.account.name.beyond.its.cell@example.com"));
    const qreal caps[] = {135, 45, 45, 200};
    for (int i = 0; i < 4; ++i) {
        const qreal textWidth = cells[i]->width() - cells[i]->property("leftPadding").toReal() - cells[i]->property("rightPadding").toReal();
        EXPECT_LE(textWidth, caps[i] + 0.5) << i;
        EXPECT_LE(cells[i]->property("contentWidth").toReal(), caps[i] + 0.5) << i;
    }
    for (int i : {0, 1, 2})
        EXPECT_TRUE(cells[i]->property("truncated").toBool()) << i;
    EXPECT_FALSE(cells[3]->property("truncated").toBool());
}
