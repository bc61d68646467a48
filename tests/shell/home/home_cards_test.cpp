// The plan card and the account card offscreen, against the local panel over real HTTP,
// signed in as the demo account, with the development core behind the subscription sync.

#include "core/app_info/app_info_entity.h"
#include "panel/panel_routes.h"
#include "core/container/app_container.h"
#include "core/env/app_config.h"
#include "core/preferences/preferences.h"
#include "core/router/app_router.h"
#include "core/widget/custom_toast.h"
#include "engine/connection/connection_fixture.h"
#include "panel/plan/plan_expired_notifier.h"
#include "core/session/auth_state_provider.h"
#include "panel/http/network_status.h"
#include "panel/panel_fixture.h"
#include "panel/subscribe/polling_subscribe_notifier.h"
#include "panel/subscribe/subscribe_notifier.h"
#include "panel/subscribe/subscribe_sync.h"
#include "panel/user/user_repository.h"
#include "support/dev_panel.h"
#include "support/shown_view.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <gtest/gtest.h>
#include <optional>

namespace {

constexpr const char *kSubscribePath = "/api/v1/user/getSubscribe";
constexpr qint64 kGiB = 1024LL * 1024 * 1024;

struct CardsFixture : ConnectionFixture {
    CardsFixture() : ConnectionFixture(AppInfoEntity::current(Environment::dev).userAgent()) {
        registerProviders(container);
        AppConfig::resetForTesting();
        AppConfig::loadEnvironmentVariables();
        container.provide<NetworkStatus>([this](AppContainer &) { return std::make_unique<FakeNetworkStatus>(offline); });
        container.get<PreferencesStore>().set(QStringLiteral("locale"), QStringLiteral("en"));
        container.get<JsonPreferences>().open(container.get<PreferencesStore>());
        container.get<CacheManager>().setBaseUrl(panel.url().toString());
        const auto token = runTask(container.get<UserRepository>()
                                       .login(QString::fromLatin1(DevPanel::kDemoEmail), QString::fromLatin1(DevPanel::kDemoPassword)));
        EXPECT_TRUE(token);
        if (token)
            container.get<AuthStateProvider>().login(token->authData);
        EXPECT_TRUE(container.get<Preferences>().introCompleted().update(true));
        AppContainer::setRoot(&container);
    }
    ~CardsFixture() {
        close();
        AppContainer::setRoot(nullptr);
        AppConfig::resetForTesting();
    }

    QQuickItem *show(const QByteArray &card) {
        view.emplace("import Varcel\n" + card);
        return view->root;
    }
    // Closes the card and waits for the subscription sync it started, so nothing runs on.
    void close() {
        view.reset();
        waitUntil([&] { return !container.get<SubscribeSync>().busy(); }, 20000);
    }
    QString text(const char *name) const {
        QObject *item = view->find(name);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    // Whether it is on the card: made (the status line's parts come and go with the state) and visible.
    bool shown(const char *name) const {
        auto *item = qobject_cast<QQuickItem *>(view->find(name));
        return item && item->isVisible();
    }
    PollingSubscribeNotifier *polling() const {
        return qobject_cast<PollingSubscribeNotifier *>(container.peek<PollingSubscribeNotifier>());
    }
    bool settled() const { return polling() && !polling()->state().isLoading(); }
    int fetches() const {
        int n = 0;
        for (const auto &hit : panel.requests())
            n += hit.path == kSubscribePath;
        return n;
    }

    DevPanel panel;
    std::shared_ptr<bool> offline = std::make_shared<bool>(false);
    std::optional<ShownView> view;
};

QString date(qint64 seconds) { return QDateTime::fromSecsSinceEpoch(seconds).toString(QStringLiteral("yyyy-MM-dd")); }

}  // namespace

// Each row of the plan card as the panel's record drives it: plan name, expiry, status line
// and whether "Renew Now" shows; a failed fetch shows its short text and "Retry", no expiry.
// "Renew Now" opens the plan's details page.
TEST(HomeCards, PlanCardRows) {
    CardsFixture f;
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 inFiveDays = now + 5 * 86400 + 3600, inThirtyDays = now + 30 * 86400 + 3600, inFiveHours = now + 5 * 3600 + 120;
    struct Case {
        const char *name;
        std::function<void(DevPanel::Options &)> set;
        QString plan, expiry, status;
        bool renew;
    };
    const std::vector<Case> cases{
        {"failed fetch", [](auto &o) { o.failAll = true; }, "", "", "Unexpected Error", false},
        {"no plan", [](auto &o) { o.noPlan = true; }, "--", "--", "0/0 GB", false},
        {"expiry in 5 days",
         [&](auto &o) { o.subscribeMembers[QStringLiteral("expired_at")] = QByteArray::number(inFiveDays); },
         "Starter", date(inFiveDays), "Package Expires In 5 Days Left", true},
        {"expiry in 30 days",
         [&](auto &o) { o.subscribeMembers[QStringLiteral("expired_at")] = QByteArray::number(inThirtyDays); },
         "Starter", date(inThirtyDays), "Package Expires In 30 Days Left", false},
        {"expiry in 5 hours",
         [&](auto &o) { o.subscribeMembers[QStringLiteral("expired_at")] = QByteArray::number(inFiveHours); },
         "Starter", date(inFiveHours), "Package Expires In 5 Hours Left", true},
        {"expired", [](auto &o) { o.expired = true; }, "Starter", "Expired", "Package Expired,", true},
        {"long-term, 3 of 100 GB used", [](auto &) {}, "Starter", "Valid Long-Term", "3.00GB/100.00GB", false},
        {"long-term, 81 of 100 GB used",
         [](auto &o) { o.subscribeMembers[QStringLiteral("d")] = QByteArray::number(81 * kGiB); },
         "Starter", "Valid Long-Term", "81.00GB/100.00GB", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DevPanel::Options &o = f.panel.options();
        o.failAll = o.expired = o.noPlan = false;
        o.subscribeMembers.clear();
        c.set(o);
        QQuickItem *card = f.show("Subscribe {}");
        ASSERT_TRUE(card);
        EXPECT_EQ(card->width(), 420);
        ASSERT_TRUE(waitUntil([&] { return f.settled(); }));
        ASSERT_TRUE(waitUntil([&] { return f.text("statusLine") == c.status; })) << f.text("statusLine").toStdString();
        EXPECT_EQ(f.text("planName"), c.plan);
        EXPECT_EQ(f.text("expiredDate"), c.expiry);
        EXPECT_EQ(f.shown("renewNow"), c.renew);
        EXPECT_EQ(f.shown("retrySubscription"), o.failAll);
        EXPECT_TRUE(f.view->find("trafficBar"));
        // The card starts the subscription sync after its first frame.
        EXPECT_TRUE(waitUntil([&] { return f.container.peek<SubscribeNotifier>() != nullptr; }));
        if (QString::fromLatin1(c.name) == QStringLiteral("expiry in 5 days")) {
            f.view->click("renewNow");
            EXPECT_TRUE(waitUntil([&] { return f.container.get<AppRouter>().location() == SubscriptionDetailsRoute{1}.location(); }))
                << f.container.get<AppRouter>().location().toStdString();
        }
        f.close();
        EXPECT_TRUE(waitUntil([&] { return !f.polling() && !f.container.peek<SubscribeNotifier>(); }));
    }
}

// A failed fetch after a record keeps the record shown; without one, "Retry" fetches again.
// The expiry check's log line carries the failure's text form.
TEST(HomeCards, PlanCardKeepsItsLastRecordAndRetries) {
    CardsFixture f;
    f.show("Subscribe {}");
    ASSERT_TRUE(waitUntil([&] { return f.text("planName") == QStringLiteral("Starter"); }));
    const QString status = f.text("statusLine");
    f.panel.options().failAll = true;
    f.polling()->refresh();
    ASSERT_TRUE(waitUntil([&] { return f.polling()->state().hasError(); }));
    QTest::qWait(50);
    EXPECT_EQ(f.text("planName"), QStringLiteral("Starter"));
    EXPECT_EQ(f.text("expiredDate"), QStringLiteral("Valid Long-Term"));
    EXPECT_EQ(f.text("statusLine"), status);
    EXPECT_FALSE(f.shown("retrySubscription"));
    f.close();

    f.show("Subscribe {}");
    ASSERT_TRUE(waitUntil([&] { return f.settled(); }));
    ASSERT_TRUE(waitUntil([&] { return f.shown("retrySubscription"); }));
    EXPECT_EQ(f.text("expiredDate"), QString());
    EXPECT_EQ(f.text("retrySubscription"), QStringLiteral("Retry"));
    f.view->view.grabWindow().save(QStringLiteral(VARCEL_BINARY_DIR "/Testing/plan-card-failed.png"));
    f.panel.options().failAll = false;
    f.view->click("retrySubscription");
    EXPECT_TRUE(waitUntil([&] { return f.text("planName") == QStringLiteral("Starter"); }));
    EXPECT_FALSE(f.shown("retrySubscription"));
    f.close();

    f.panel.options().failAll = true;
    {
        HolderLease expiry = f.container.lease<PlanExpiredNotifier>();
        ASSERT_TRUE(waitUntil([&] { return !expiry.object()->property("state").value<AsyncState>().isLoading(); }));
    }
    const QStringList lines = f.logs->messages(QStringLiteral("PlanExpiredNotifier")).filter(QStringLiteral("getSubscriptions error "));
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("getSubscriptions error UserFailure."))) << lines[0].toStdString();
}

// The account card: without an account or subscription, an empty e-mail and "0/0G"; signed
// in, the e-mail and the plan's name; the copy button puts the e-mail on the clipboard with an
// info toast; the subscription is fetched again once per interval (10 s unless set) and never
// after the card is gone.
TEST(HomeCards, AccountCardCopiesAndPolls) {
    CardsFixture f;
    f.panel.options().failAll = true;
    f.show("IdCard {}");
    ASSERT_TRUE(waitUntil([&] { return f.settled(); }));
    QTest::qWait(100);
    EXPECT_EQ(f.text("accountEmail"), QString());
    EXPECT_EQ(f.text("accountPlanName"), QStringLiteral("0/0G"));
    EXPECT_EQ(f.view->root->property("pollInterval").toInt(), 10000);
    f.close();

    f.panel.options().failAll = false;
    const int before = f.fetches();
    f.show("IdCard {}");
    ASSERT_TRUE(waitUntil([&] { return f.text("accountEmail") == QString::fromLatin1(DevPanel::kDemoEmail); }));
    ASSERT_TRUE(waitUntil([&] { return f.text("accountPlanName") == QStringLiteral("Starter"); }));
    EXPECT_EQ(f.fetches(), before + 1);  // the holder's own fetch, no extra one at creation

    auto &toasts = f.container.get<ToastOverlay>();
    QGuiApplication::clipboard()->clear();
    f.view->click("copyEmailButton");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromLatin1(DevPanel::kDemoEmail));
    ASSERT_EQ(toasts.count(), 1);
    EXPECT_EQ(toasts.toastAt(0), CustomToast::info(QStringLiteral("Copied to Clipboard")));

    // A shorter interval restarts the timer: ticks at 600 and 1200 ms, the next at 1800.
    f.view->root->setProperty("pollInterval", 600);
    QTest::qWait(1500);
    EXPECT_EQ(f.fetches(), before + 3);

    f.close();
    QTest::qWait(300);  // a request sent just before lands
    const int atClose = f.fetches();
    QTest::qWait(1500);
    EXPECT_EQ(f.fetches(), atClose);
    EXPECT_EQ(f.polling(), nullptr);
}
