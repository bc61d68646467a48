// Plans, payment methods and the plan-expiry flag: against the local panel over real HTTP,
// and against scripted replies for the shapes a panel should not send.

#include "core/failure/error_presenter.h"
#include "panel/plan/payment_method_notifier.h"
#include "panel/plan/plan_detail_notifier.h"
#include "panel/plan/plan_expired_notifier.h"
#include "panel/plan/plan_list_notifier.h"
#include "panel/plan/plan_repository.h"
#include "panel/user/user_repository.h"
#include "panel/panel_fixture.h"
#include "support/dev_panel.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

using Reply = LocalHttpServer::Reply;
using ojson = nlohmann::ordered_json;

const QByteArray kPlans = "/api/v1/user/plan/fetch";
const QByteArray kMethods = "/api/v1/user/order/getPaymentMethod";
const QByteArray kSubscribe = "/api/v1/user/getSubscribe";

// The container with a plan repository whose mobile-payment code is "mobile_payment", signed in.
struct PlanFixture : PanelFixture {
    PlanFixture() {
        container.provide<PlanRepository>([](AppContainer &c) {
            return std::make_unique<PlanRepositoryImpl>(c.get<ApiProvider>(), c.get<CacheManager>(),
                                                        QStringLiteral("mobile_payment"));
        });
        auth().login(QStringLiteral("tok"));
    }
    PlanRepository &repo() { return container.get<PlanRepository>(); }
    void replyData(const QByteArray &path, const ojson &data) {
        server.reply(path, Reply{200, QByteArray::fromStdString(ojson{{"data", data}}.dump())});
    }
    void cacheConfig(std::optional<QString> currency, std::optional<QString> symbol) {
        UserConfigEntity config;
        config.currency = std::move(currency);
        config.currencySymbol = std::move(symbol);
        cache().setConfigDat(config);
    }
    void cacheSubscription(qint64 planId) {
        SubscribeEntity record;
        record.planId = planId;
        record.token = QStringLiteral("sub-token-secret");
        record.subscribeUrl = QStringLiteral("https://panel.example/s/link-secret");
        runTask(cache().setSubscriptionData(record));
    }
    // A holder's value once it settled (data or error).
    template <class Holder>
    Holder *settled(HolderLease &lease) {
        auto *holder = lease.as<Holder>();
        EXPECT_TRUE(holder);
        EXPECT_TRUE(waitUntil([&] { return holder && !holder->state().isLoading(); }));
        return holder;
    }
};

// The call's failure, when it failed.
template <class T>
std::optional<PlanFailure> planFailureOf(QCoro::Task<Result<T, PlanFailure>> task) {
    const Result<T, PlanFailure> result = runTask(std::move(task));
    if (result)
        return std::nullopt;
    return result.error();
}

template <class T>
bool fails(QCoro::Task<Result<T, PlanFailure>> task) {
    return !runTask(std::move(task));
}

// The call's value; a failure fails the test.
template <class T>
T valueOf(QCoro::Task<Result<T, PlanFailure>> task) {
    Result<T, PlanFailure> result = runTask(std::move(task));
    EXPECT_TRUE(result) << (result ? "" : result.error().toString().toStdString());
    return result ? std::move(*result) : T();
}

ojson plan(int id) {
    return ojson{{"id", id}, {"name", "Plan " + std::to_string(id)}};
}

PresentationPair presented(const ErrorObject &error) {
    const Translations t = Translations::build(AppLocale::en);
    return ErrorPresenter(t).errorToPair(error);
}

std::vector<LocalHttpServer::Hit> hitsOf(const DevPanel &panel, const QByteArray &path) {
    std::vector<LocalHttpServer::Hit> out;
    for (const auto &hit : panel.requests())
        if (hit.path == path)
            out.push_back(hit);
    return out;
}

// Signed in to the local panel as the demo account, its user settings and code settings
// kept as sign-in and the bootstrap document keep them.
QString signInToDevPanel(PlanFixture &f, DevPanel &panel) {
    f.cache().setBaseUrl(panel.url().toString());
    const auto token = runTask(f.container.get<UserRepository>()
                                   .login(QString::fromLatin1(DevPanel::kDemoEmail), QString::fromLatin1(DevPanel::kDemoPassword)));
    EXPECT_TRUE(token) << (token ? "" : token.error().toString().toStdString());
    if (!token)
        return {};
    f.auth().login(token->authData);
    EXPECT_TRUE(runTask(f.container.get<UserRepository>().getUserConfig()));
    f.cache().setCodeData(ojson::parse(panel.bootstrapDocument().toStdString())["code_configs"]);
    return token->authData;
}

}  // namespace

// The local panel's plans and payment methods over real HTTP: one GET without query and
// with the raw token, the user's currency, the current plan marked, feature lines parsed,
// "handling_fee_percent": "2.50" read and kept, the mobile channel left out; one plan by id,
// and the panel's refusal as the plan failure's message.
TEST(PlanRepository, ReadsPlansAndPaymentMethodsFromTheLocalPanel) {
    DevPanel panel;
    PlanFixture f;
    const QString token = signInToDevPanel(f, panel);
    ASSERT_FALSE(token.isEmpty());
    f.cacheSubscription(1);

    const QList<UserPlanEntity> plans = valueOf(f.repo().selectAll());
    const auto sent = hitsOf(panel, kPlans);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "GET");
    EXPECT_TRUE(sent[0].query.isEmpty());
    EXPECT_EQ(sent[0].header("Authorization"), token.toUtf8());
    ASSERT_EQ(plans.size(), 4);
    EXPECT_EQ(plans[0].name, "Starter");
    EXPECT_EQ(plans[0].currentPlanId, 1);
    EXPECT_EQ(plans[1].currentPlanId, std::nullopt);
    EXPECT_EQ(plans[2].currentPlanId, std::nullopt);
    for (const auto &p : plans) {
        EXPECT_EQ(p.currency, "CNY");
        EXPECT_EQ(p.currencySymbol, QStringLiteral("¥"));
    }
    ASSERT_TRUE(plans[0].contentList);
    ASSERT_EQ(plans[0].contentList->size(), 3);
    EXPECT_EQ(plans[0].contentList->at(2).feature, "Streaming");
    EXPECT_EQ(plans[0].contentList->at(2).support, false);
    EXPECT_FALSE(plans[2].contentList);  // "content": ""
    EXPECT_TRUE(f.logs->messages("PlanRepositoryImpl").contains("currentPlanId get 1"));
    EXPECT_FALSE(f.allLogText().contains("secret"));

    const QList<OrderPaymentMethodEntity> methods = valueOf(f.repo().selectOrderPaymentMethodList());
    ASSERT_EQ(methods.size(), 2);  // "mobile_payment_wallet" is a mobile channel
    EXPECT_EQ(methods[0].payment, "AlipayF2F");
    EXPECT_EQ(methods[0].handlingFeePercent, nlohmann::json("2.50"));
    EXPECT_EQ(methods[0].toJson()["handling_fee_percent"], "2.50");
    EXPECT_EQ(methods[1].handlingFeeFixed, 100);
    EXPECT_TRUE(methods[1].handlingFeePercent.is_null());

    const UserPlanEntity pro = valueOf(f.repo().getById(2));
    const auto one = hitsOf(panel, kPlans);
    ASSERT_EQ(one.size(), 2u);
    EXPECT_EQ(one[1].query, "id=2");
    EXPECT_EQ(pro.name, "Pro");
    EXPECT_EQ(pro.currencySymbol, QStringLiteral("¥"));
    EXPECT_FALSE(pro.contentList);  // not parsed for one plan

    const auto refused = planFailureOf(f.repo().getById(99));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->toString(), "PlanFailure.error(message: Subscription plan does not exist)");
    EXPECT_EQ(presented(ErrorObject(*refused)), (PresentationPair{"Unexpected Error", QStringLiteral("Subscription plan does not exist")}));
}

// "getSubscriptions error " followed by the error's text form.
static bool loggedWithItsText(const QStringList &lines) {
    const QString prefix = QStringLiteral("getSubscriptions error ");
    for (const QString &line : lines)
        if (line.startsWith(prefix) && line.size() > prefix.size())
            return true;
    return false;
}

// The expiry flag against the local panel: a current plan without expiry is not expired; no
// plan, or a plan past its expiry, is; a panel that fails counts as not expired and is
// logged. Each holder asks once.
TEST(PlanExpiredNotifier, FollowsTheLocalPanelsSubscription) {
    DevPanel panel;
    PlanFixture f;
    ASSERT_FALSE(signInToDevPanel(f, panel).isEmpty());
    struct Case {
        const char *name;
        bool noPlan, expired, failAll;
        bool want;
    };
    const Case cases[] = {{"current", false, false, false, false},
                          {"no plan", true, false, false, true},
                          {"expired", false, true, false, true},
                          {"panel fails", false, false, true, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panel.options().noPlan = c.noPlan;
        panel.options().expired = c.expired;
        panel.options().failAll = c.failAll;
        const size_t before = hitsOf(panel, kSubscribe).size();
        HolderLease lease = f.container.lease<PlanExpiredNotifier>();
        auto *holder = f.settled<PlanExpiredNotifier>(lease);
        ASSERT_TRUE(holder->state().hasData());
        EXPECT_EQ(holder->expired(), c.want);
        EXPECT_EQ(hitsOf(panel, kSubscribe).size(), before + 1);
        EXPECT_EQ(loggedWithItsText(f.logs->messages("PlanExpiredNotifier")), c.failAll);
    }
}

// Feature lines, currency and the current plan by what is cached: HTML, empty, missing or
// non-list content, or a list of anything but feature lines, gives none; without cached
// settings the currency stays unset; settings without a symbol give "￥".
TEST(PlanRepository, PlanListFillsItsClientFieldsFromTheCache) {
    PlanFixture f;
    ojson all = ojson::array();
    const std::vector<std::pair<int, ojson>> contents{
        {1, "<p>100 GB</p><ul><li>fast</li></ul>"}, {2, ""}, {3, R"([{"feature":"<b>A</b>","support":true}])"},
        {4, nullptr}, {5, R"({"feature":"x"})"}, {6, R"(["a","b"])"}, {7, R"([{"feature":5}])"}};
    for (const auto &[id, content] : contents) {
        ojson p = plan(id);
        if (!content.is_null())
            p["content"] = content;
        all.push_back(p);
    }
    f.replyData(kPlans, all);

    QList<UserPlanEntity> plans = valueOf(f.repo().selectAll());
    ASSERT_EQ(plans.size(), 7);
    for (const auto &p : plans) {
        SCOPED_TRACE(*p.id);
        EXPECT_EQ(p.contentList.has_value(), p.id == 3);
        EXPECT_FALSE(p.currency || p.currencySymbol || p.currentPlanId);
    }
    EXPECT_EQ(plans[2].contentList->value(0).feature, "<b>A</b>");
    EXPECT_TRUE(f.logs->messages("PlanRepositoryImpl").contains("currentPlanId get null"));

    f.cacheConfig(QStringLiteral("USD"), std::nullopt);
    f.cacheSubscription(3);
    plans = valueOf(f.repo().selectAll());
    for (const auto &p : plans) {
        EXPECT_EQ(p.currency, "USD");
        EXPECT_EQ(p.currencySymbol, QStringLiteral("\uFFE5"));
        EXPECT_EQ(p.currentPlanId, p.id == 3 ? std::optional<qint64>(3) : std::nullopt);
    }

    // A cached subscription that does not read fails the list.
    runTask(f.memorySecrets()->write(storeKeyText(StoreKey::subscribe), QStringLiteral(R"({"plan_id":"three"})")));
    const Result<QList<UserPlanEntity>, PlanFailure> unreadable = runTask(f.repo().selectAll());
    ASSERT_FALSE(unreadable);
    EXPECT_TRUE(unreadable.error().isUnexpected()) << unreadable.error().toString().toStdString();
}

// An error answer is an empty list; data of another shape fail the call and the holder
// shows the error; the reader keeps 12 of 12.0.
TEST(PlanRepository, ListsOfTheWrongShapeFail) {
    struct Case {
        const char *name;
        Reply reply;
        bool fails;
    };
    const std::vector<Case> cases{
        {"refused", {500, R"({"message":"no"})"}, false},
        {"not signed in", {403, R"({"message":"未登录或登陆已过期"})"}, false},
        {"object", {200, R"({"data":{"id":1}})"}, true},
        {"number in list", {200, R"({"data":[1]})"}, true},
        {"name a number", {200, R"({"data":[{"id":1,"name":5}]})"}, true},
        {"percent a list", {200, R"({"data":[{"id":1,"handling_fee_percent":[1]}]})"}, true},
        {"fixed fee a text", {200, R"({"data":[{"id":1,"handling_fee_fixed":"1"}]})"}, true},
        {"html page", {200, "<html><body>maintenance</body></html>"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PlanFixture f;
        f.server.reply(kPlans, c.reply);
        f.server.reply(kMethods, c.reply);
        const bool planFields = QByteArray(c.name) != "percent a list" && QByteArray(c.name) != "fixed fee a text";
        const bool methodFields = QByteArray(c.name) != "name a number";
        if (planFields) {
            EXPECT_EQ(fails(f.repo().selectAll()), c.fails);
            HolderLease lease = f.container.lease<PlanListNotifier>();
            auto *holder = f.settled<PlanListNotifier>(lease);
            EXPECT_EQ(holder->state().hasError(), c.fails);
            if (!c.fails)
                EXPECT_TRUE(holder->value().isEmpty());
        }
        if (methodFields) {
            EXPECT_EQ(fails(f.repo().selectOrderPaymentMethodList()), c.fails);
            HolderLease lease = f.container.lease<PaymentMethodNotifier>();
            auto *holder = f.settled<PaymentMethodNotifier>(lease);
            EXPECT_EQ(holder->state().hasError(), c.fails);
        }
    }
    PlanFixture f;
    f.server.reply(kPlans, Reply{200, R"({"data":[{"id":12.0,"month_price":1500.0}]})"});
    const auto plans = valueOf(f.repo().selectAll());
    ASSERT_EQ(plans.size(), 1);
    EXPECT_EQ(plans[0].id, 12);
    EXPECT_EQ(plans[0].monthPrice, 1500);
}

// The mobile channels by the stored code value: a payment that begins with it goes (case
// matters), one that holds it further on stays, one without payment stays; with no value
// stored, or an empty one, nothing goes. The fee percentage is kept as it came.
TEST(PlanRepository, MobileChannelsAreLeftOutByPrefix) {
    const ojson methods = ojson::array({
        {{"id", 1}, {"payment", "mobile_wallet"}},
        {{"id", 2}, {"payment", "wallet_mobile"}},
        {{"id", 3}, {"payment", "Mobile_card"}},
        {{"id", 4}, {"name", "no channel"}},
        {{"id", 5}, {"payment", "mobile"}, {"handling_fee_percent", 2.5}},
        {{"id", 6}, {"payment", "card"}, {"handling_fee_percent", 3}},
    });
    struct Case {
        const char *name;
        std::optional<QString> code;
        QList<qint64> ids;
    };
    const std::vector<Case> cases{{"prefix stored", QStringLiteral("mobile"), {2, 3, 4, 6}},
                                  {"empty value", QString(), {1, 2, 3, 4, 5, 6}},
                                  {"nothing stored", std::nullopt, {1, 2, 3, 4, 5, 6}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PlanFixture f;
        f.replyData(kMethods, methods);
        if (c.code)
            f.cache().setCode(QStringLiteral("mobile_payment"), *c.code);
        const auto got = valueOf(f.repo().selectOrderPaymentMethodList());
        QList<qint64> ids;
        for (const auto &m : got)
            ids << *m.id;
        EXPECT_EQ(ids, c.ids);
        for (const auto &m : got) {
            if (m.id == 5)
                EXPECT_EQ(m.toJson()["handling_fee_percent"], 2.5);
            if (m.id == 6)
                EXPECT_EQ(m.toJson()["handling_fee_percent"], 3);
        }
    }
    PlanFixture f;
    f.replyData(kMethods, ojson::array());
    f.cache().setCode(QStringLiteral("mobile_payment"), QStringLiteral("mobile"));
    EXPECT_TRUE(valueOf(f.repo().selectOrderPaymentMethodList()).isEmpty());
}

// The periods a plan is sold for: prices present (0 too) from month to one time in order,
// never the traffic reset; the symbol of the cached settings, else "￥".
TEST(PlanDetailNotifier, OffersThePeriodsWithAPrice) {
    auto periods = [](const ojson &json, const std::optional<UserConfigEntity> &config = std::nullopt) {
        QStringList out;
        for (const auto &entry : PlanDetailNotifier::planPackageItem(UserPlanEntity::fromJson(json), config))
            out << *entry.period + u' ' + *entry.priceText + u' ' + *entry.currencySymbol + u' ' +
                       QString::number(*entry.planId);
        return out;
    };
    ojson yearly = plan(4);
    yearly["year_price"] = 15000;
    yearly["onetime_price"] = 2000;
    yearly["month_price"] = nullptr;
    EXPECT_EQ(periods(yearly), (QStringList{"year_price 150.00 \uFFE5 4", "onetime_price 20.00 \uFFE5 4"}));
    ojson reset = plan(5);
    reset["reset_price"] = 1000;
    EXPECT_TRUE(periods(reset).isEmpty());
    ojson free = plan(6);
    free["month_price"] = 0;
    UserConfigEntity dollars;
    dollars.currencySymbol = QStringLiteral("$");
    EXPECT_EQ(periods(free, dollars), (QStringList{"month_price 0.00 $ 6"}));
    ojson nameless = ojson{{"id", 7}, {"month_price", 100}};
    EXPECT_THROW(periods(nameless), std::exception);
    EXPECT_TRUE(periods(ojson{{"id", 8}}).isEmpty());  // nothing on sale needs no name
    ojson negative = plan(9);
    negative["month_price"] = -1500;
    negative["year_price"] = 15000;
    EXPECT_EQ(periods(negative), (QStringList{"year_price 150.00 \uFFE5 9"}));
}

// One plan's holder asks for it by id; a failure ends in the error state with the panel's
// message (not in loading), and fetch() reads it again.
TEST(PlanDetailNotifier, ReadsOnePlanAndEndsAFailureInError) {
    PlanFixture f;
    f.server.replies(kPlans, {Reply{500, R"({"message":"计划已下架"})"}});
    HolderLease lease = f.container.lease<PlanDetailNotifier>(qint64(7));
    auto *holder = f.settled<PlanDetailNotifier>(lease);
    ASSERT_TRUE(holder->state().hasError());
    EXPECT_EQ(holder->state().errorType(), "Unexpected Error");
    EXPECT_EQ(holder->state().errorMessage(), QStringLiteral("计划已下架"));
    EXPECT_EQ(f.server.requests(kPlans).at(0).query, "id=7");

    ojson pro = plan(7);
    pro["content"] = R"([{"feature":"Five devices","support":true}])";
    pro["month_price"] = 3000;
    pro["reset_price"] = 1000;
    f.replyData(kPlans, pro);
    f.cacheConfig(QStringLiteral("CNY"), QStringLiteral("¥"));
    holder->fetch();
    EXPECT_TRUE(holder->state().isLoading());
    ASSERT_TRUE(waitUntil([&] { return holder->state().hasData(); }));
    EXPECT_EQ(holder->value().name, "Plan 7");
    ASSERT_TRUE(holder->value().contentList);
    EXPECT_EQ(holder->value().contentList->size(), 1);
    ASSERT_EQ(holder->value().packages.size(), 1);
    EXPECT_EQ(holder->value().packages[0].currencySymbol, QStringLiteral("¥"));
    EXPECT_FALSE(holder->value().packages[0].cycleName);

    // One holder per id; none lingers, so a new lease asks the panel again.
    HolderLease same = f.container.lease<PlanDetailNotifier>(qint64(7));
    EXPECT_EQ(same.object(), lease.object());
    const int asked = f.server.hits(kPlans);
    lease.release();
    same.release();
    EXPECT_EQ(f.container.peek<PlanDetailNotifier>(qint64(7)), nullptr);
    HolderLease again = f.container.lease<PlanDetailNotifier>(qint64(7));
    EXPECT_TRUE(waitUntil([&] { return f.server.hits(kPlans) == asked + 1; }));
}

// The expiry flag by the subscription record: no plan (id 0 or absent) or a past expiry is
// expired; a future expiry or none (0 or absent) is not; any failure is not, and logged.
TEST(PlanExpiredNotifier, ExpiryByPlanAndDate) {
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    struct Case {
        const char *name;
        Reply reply;
        bool want;
        bool logged = false;
    };
    auto record = [](const ojson &fields) { return QByteArray::fromStdString(ojson{{"data", fields}}.dump()); };
    const std::vector<Case> cases{
        {"plan id 0", {200, record({{"plan_id", 0}, {"expired_at", now + 86400}})}, true},
        {"no plan id", {200, record({{"expired_at", nullptr}})}, true},
        {"expired", {200, record({{"plan_id", 1}, {"expired_at", now - 60}})}, true},
        {"expires later", {200, record({{"plan_id", 1}, {"expired_at", now + 3600}})}, false},
        {"expiry 0", {200, record({{"plan_id", 1}, {"expired_at", 0}})}, false},
        {"no expiry", {200, record({{"plan_id", 1}})}, false},
        {"refused", {500, R"({"message":"服务器错误"})"}, false, true},
        {"not a record", {200, R"({"data":"x"})"}, false, true},
        {"html page", {200, "<html></html>"}, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PlanFixture f;
        f.server.reply(kSubscribe, c.reply);
        HolderLease lease = f.container.lease<PlanExpiredNotifier>();
        auto *holder = f.settled<PlanExpiredNotifier>(lease);
        ASSERT_TRUE(holder->state().hasData());
        EXPECT_EQ(holder->expired(), c.want);
        EXPECT_EQ(f.server.hits(kSubscribe), 1);
        EXPECT_EQ(loggedWithItsText(f.logs->messages("PlanExpiredNotifier")), c.logged);
    }
}
