// Orders: the record's JSON form, the repository over real HTTP (scripted replies for the
// shapes a panel should not send), the action holders' sequences and the followed details.

#include "panel/order/order_action_notifier.h"
#include "panel/order/order_notifier.h"
#include "panel/order/order_package_notifier.h"
#include "panel/order/order_list_notifier.h"
#include "panel/order/order_detail_notifier.h"
#include "panel/order/order_holders.h"
#include "panel/order/order_repository.h"
#include "panel/order/order_views.h"
#include "panel/plan/plan_repository.h"
#include "core/utils/uri_utils.h"
#include "panel/panel_fixture.h"

#include <QSignalSpy>
#include <QUrlQuery>
#include <gtest/gtest.h>

namespace {

using Reply = LocalHttpServer::Reply;
using ojson = nlohmann::ordered_json;

// These paths are the keys under which replies are scripted and requests are counted, so they
// carry no query; a test that cares about the query reads it from the received request.
const QByteArray kOrderFetch = "/api/v1/user/order/fetch";
const QByteArray kOrderDetail = "/api/v1/user/order/detail";
const QByteArray kOrderSave = "/api/v1/user/order/save";
const QByteArray kOrderCancel = "/api/v1/user/order/cancel";
const QByteArray kOrderCheckout = "/api/v1/user/order/checkout";
const QByteArray kOrderMethods = "/api/v1/user/order/getPaymentMethod";

// The status goes in as a bare number with no check, so a test can also send a code such as 5.
// Amounts are in hundredths: 3000 is shown as "30.00", and the plan's monthly price equals the
// total, so package price and total agree unless a test changes one of them.
ojson orderJson(const char *tradeNo, int status) {
    return ojson{{"trade_no", tradeNo}, {"status", status}, {"total_amount", 3000}, {"period", "month_price"},
                 {"plan_id", 1}, {"created_at", 1700000000},
                 {"plan", {{"id", 1}, {"name", "Starter"}, {"transfer_enable", 100}, {"month_price", 3000}}}};
}

// A braced list holding one pair whose first item is a text becomes a JSON object, so
// dataReply(nullptr) sends {"data":null}, with the key present and not left out.
Reply dataReply(const ojson &value) { return Reply{200, QByteArray::fromStdString(ojson{{"data", value}}.dump())}; }
// A refusal is a 500 whose body has a message and no data. What it leads to depends on the call:
// the order list reads as empty, while a detail or a checkout fails with this message.
Reply refusalReply(const char *message) { return Reply{500, QByteArray::fromStdString(ojson{{"message", message}}.dump())}; }

struct OrderFixture : PanelFixture {
    // The base fixture is complete before this body runs, so the container already has its
    // providers and the cache holds the local server's address when the login is made.
    OrderFixture() {
        container.provide<PlanRepository>([](AppContainer &c) {
            return std::make_unique<PlanRepositoryImpl>(c.get<ApiProvider>(), c.get<CacheManager>(), QString());
        });
        auth().login(QStringLiteral("tok"));
    }
    OrderRepository &repo() { return container.get<OrderRepository>(); }
    // The paths of the requests received, with the cancel and checkout queries.
    QStringList calls() const {
        QStringList out;
        // Entries follow the order in which the requests were received, so comparing the whole
        // list checks the sequence as well as the set. The "?" is added for a non-empty query
        // alone, which leaves "POST /api/v1/user/order/save" bare.
        for (const auto &hit : server.requests())
            out << QString::fromLatin1(hit.method + ' ' + hit.path + (hit.query.isEmpty() ? "" : "?" + hit.query));
        return out;
    }
    // Takes a failure through the presenter to the text a user would read. A failure without a
    // message becomes an empty text, so a comparison with an expected message fails instead of
    // reading a missing value.
    QString presented(const OrderFailure &failure) {
        return ErrorPresenter(container.get<TranslationsProvider>().translations())
            .errorToPair(ErrorObject(failure))
            .message.value_or(QString());
    }
};

}  // namespace

TEST(OrderRecordTest, WritesThirtyKeysInOrderAndReadsStrictly) {
    // The numbers carry fractions: 12.0 reads as 12, 3000.9 as 3000 and 2.5 as 2, the fraction
    // dropped and not rounded. The state name is read from its own member and is not derived from
    // status, which is why 12 and "cancelled" can stand side by side.
    UserOrderEntity record = UserOrderEntity::fromJson(nlohmann::json::parse(
        R"({"trade_no":"T1","status":12.0,"total_amount":3000.9,"surplus_order_ids":[1,2.5],"statusEnum":"cancelled",
            "plan":{"id":1,"name":"<b>Starter</b>"}})"));
    EXPECT_EQ(record.status, 12);
    EXPECT_EQ(record.totalAmount, 3000);
    EXPECT_EQ(record.surplusOrderIds, (QList<qint64>{1, 2}));
    EXPECT_EQ(record.statusEnum, OrderStateEnum::cancelled);
    const ojson written = record.toJson();
    std::vector<std::string> keys;
    for (const auto &[key, value] : written.items())
        keys.push_back(key);
    // The count has to hold before the lookups below, since keys[22] or front() on a shorter list
    // would read past its end.
    ASSERT_EQ(keys.size(), 30u);
    EXPECT_EQ(keys.front(), "invite_user_id");
    EXPECT_EQ(keys[22], "plan");
    EXPECT_EQ(keys.back(), "currencySymbol");
    EXPECT_EQ(written["statusEnum"], "cancelled");
    EXPECT_EQ(written["plan"]["name"], "<b>Starter</b>");
    // Parsing into the plain json type sorts the keys by name, so this comparison, in which order
    // counts, also shows that the key order comes from toJson and not from the text that was read.
    EXPECT_EQ(UserOrderEntity::fromJson(nlohmann::json::parse(written.dump())).toJson(), written);

    // A member of the wrong type fails the read rather than reading as "" or 0.
    for (const char *bad : {R"({"trade_no":5})", R"({"status":"0"})", R"({"plan":"Starter"})",
                            R"({"statusEnum":"gone"})", R"({"surplus_order_ids":["a"]})", R"({"created_at":true})"}) {
        EXPECT_THROW(UserOrderEntity::fromJson(nlohmann::json::parse(bad)), FormatError) << bad;
    }
}

TEST(OrderRepositoryTest, ListMapsStatusesAndFailsAsAWholeOnAnUnknownOne) {
    OrderFixture f;
    UserConfigEntity config;
    config.currencySymbol = QStringLiteral("$");
    // The list takes its currency symbol from the cached configuration, so it must be stored
    // before the orders are read. The detail test stores none and gets another symbol.
    f.cache().setConfigDat(config);
    // The codes 0 to 4 are sent in the order of the expected states below, so position i of the
    // result is checked against code i.
    f.server.reply(kOrderFetch, dataReply(ojson::array({orderJson("a", 0), orderJson("b", 1), orderJson("c", 2), orderJson("d", 3), orderJson("e", 4)})));
    auto orders = runTask(f.repo().watchAll());
    ASSERT_TRUE(orders) << orders.error().toString().toStdString();
    ASSERT_EQ(orders->size(), 5);
    const std::vector<OrderStateEnum> expected{OrderStateEnum::unpaid, OrderStateEnum::processing, OrderStateEnum::cancelled,
                                               OrderStateEnum::completed, OrderStateEnum::unknown};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ((*orders)[i].statusEnum, expected[size_t(i)]);
    EXPECT_EQ((*orders)[0].tradeNoText, QStringLiteral("a"));
    EXPECT_EQ((*orders)[0].totalAmountText, QStringLiteral("30.00"));
    EXPECT_EQ((*orders)[0].currencySymbol, QStringLiteral("$"));

    // Each reply has a single fault. In the first one a good order comes before the bad one, so a
    // read that kept the part it understood would succeed here and be noticed.
    const std::vector<std::pair<const char *, Reply>> failing{
        {"status 5", dataReply(ojson::array({orderJson("a", 0), orderJson("b", 5)}))},
        {"no status", dataReply(ojson::array({ojson{{"trade_no", "x"}}}))},
        {"not a list", dataReply(ojson{{"trade_no", "x"}})},
        {"wrong type", dataReply(ojson::array({ojson{{"trade_no", 7}, {"status", 0}}}))},
    };
    for (const auto &[what, reply] : failing) {
        f.server.reply(kOrderFetch, reply);
        EXPECT_FALSE(runTask(f.repo().watchAll())) << what;
    }

    // The screen then shows no orders; the log names the record that failed the list.
    f.server.reply(kOrderFetch, failing[0].second);
    // The notifier is made by hand after the direct repository calls, so the one message expected
    // under its name can come from nothing but its own selectAll.
    OrderListNotifier list(f.repo());
    EXPECT_FALSE(runTask(list.selectAll()));
    const QStringList logged = f.logs->messages(QStringLiteral("OrderListNotifier"));
    ASSERT_EQ(logged.size(), 1);
    // The log counts orders from 1: code 5 is on the second record, index 1, which is reported as
    // order 2.
    EXPECT_TRUE(logged.first().contains(QStringLiteral("order 2 of the list (trade number b)"))) << logged.first().toStdString();
    EXPECT_TRUE(logged.first().contains(QStringLiteral("code 5"))) << logged.first().toStdString();
    f.server.reply(kOrderFetch, failing[3].second);
    EXPECT_FALSE(runTask(list.selectAll()));
    // Here the trade number itself has the wrong type, so the position is what identifies the
    // record. value(1) gives an empty text when there is no second message, which fails the check
    // without reading past the list.
    EXPECT_TRUE(f.logs->messages(QStringLiteral("OrderListNotifier")).value(1).contains(QStringLiteral("order 1 of the list")));
    // A refusal by the panel differs from a malformed list: the read succeeds with no orders
    // instead of failing.
    f.server.reply(kOrderFetch, refusalReply("no"));
    auto refused = runTask(f.repo().watchAll());
    ASSERT_TRUE(refused);
    EXPECT_TRUE(refused->isEmpty());
}

TEST(OrderRepositoryTest, DetailFillsPricesAndCarriesThePanelsMessage) {
    OrderFixture f;
    ojson paid = orderJson("T1", 3);
    paid["period"] = "year_price";  // the plan has no yearly price
    paid["balance_amount"] = 250;
    ojson bare = orderJson("T1", 0);
    bare.erase("plan");
    bare.erase("period");
    // The four replies are handed out one per request in this order, so the reads below must keep
    // the same order; an extra read in between would shift all the later expectations.
    f.server.replies(kOrderDetail, {dataReply(orderJson("T1", 0)), dataReply(paid), dataReply(bare), refusalReply("订单不存在")});
    auto first = runTask(f.repo().selectOrderDetail(QStringLiteral("T1")));
    ASSERT_TRUE(first);
    // The package price is looked up in the plan by the order's period: month_price leads to 3000,
    // shown as "30.00". The reply has no discount member, and that reads as "0.00", not as a
    // missing text.
    EXPECT_EQ(first->packagePriceText, QStringLiteral("30.00"));
    EXPECT_EQ(first->discountAmountText, QStringLiteral("0.00"));
    // This test stores no configuration in the cache, and the symbol then falls back to the
    // full-width yen sign.
    EXPECT_EQ(first->currencySymbol, QStringLiteral("\uFFE5"));
    auto second = runTask(f.repo().selectOrderDetail(QStringLiteral("T1")));
    ASSERT_TRUE(second);
    // A plan that is present but has no price for the period gives "0.00". That is kept apart from
    // an order without a plan, whose price text is absent altogether.
    EXPECT_EQ(second->packagePriceText, QStringLiteral("0.00"));
    EXPECT_EQ(second->balancePriceText, QStringLiteral("2.50"));
    // Without its plan or period the price is unknown, the rest is there.
    auto withoutPlan = runTask(f.repo().selectOrderDetail(QStringLiteral("T1")));
    ASSERT_TRUE(withoutPlan) << withoutPlan.error().toString().toStdString();
    EXPECT_FALSE(withoutPlan->packagePriceText);
    EXPECT_EQ(withoutPlan->statusEnum, OrderStateEnum::unpaid);
    EXPECT_EQ(withoutPlan->totalAmountText, QStringLiteral("30.00"));
    EXPECT_EQ(withoutPlan->discountAmountText, QStringLiteral("0.00"));
    auto refused = runTask(f.repo().selectOrderDetail(QStringLiteral("T1")));
    ASSERT_FALSE(refused);
    EXPECT_EQ(f.presented(refused.error()), QStringLiteral("订单不存在"));
    EXPECT_EQ(f.server.requests(kOrderDetail).front().query, "trade_no=T1");
}

// A save answered with anything but a trade number text reads "The operation failed".
TEST(OrderRepositoryTest, ASaveWhoseDataIsNoTextFailsAsTheOperation) {
    OrderFixture f;
    // Five replies without a text as data come first, and the loop bound of 5 has to match their
    // number. The fifth has no data member at all; the sixth is the good one.
    f.server.replies(kOrderSave, {dataReply(5), dataReply(ojson::object()), dataReply(nullptr), dataReply(true),
                                  Reply{200, R"({"type":1})"}, dataReply("T9")});
    for (int i = 0; i < 5; ++i) {
        auto saved = runTask(f.repo().saveOrder(QString(), 1, QStringLiteral("month_price")));
        ASSERT_FALSE(saved) << i;
        EXPECT_EQ(f.presented(saved.error()), QStringLiteral("The operation failed")) << i;
    }
    // The same call with the same arguments now succeeds, so the failures above came from the
    // answers and not from the request.
    EXPECT_EQ(runTask(f.repo().saveOrder(QString(), 1, QStringLiteral("month_price"))), QStringLiteral("T9"));
}

// The mapping is a static function of the answer alone, so it is checked without a server or a
// holder: a text leads to Payment, true to Success. False, null, a number, an object and an array
// each lead to Error.
TEST(OrderActionTest, CheckoutOutcomeTakesOnlyATextOrTrue) {
    EXPECT_EQ(OrderNotifier::checkoutOutcome(CheckoutAnswer::read(nlohmann::json("https://pay.example/p"))).kind, OrderActionNotifier::Payment);
    EXPECT_EQ(OrderNotifier::checkoutOutcome(CheckoutAnswer::read(nlohmann::json(true))).kind, OrderActionNotifier::Success);
    for (const nlohmann::json &other : {nlohmann::json(false), nlohmann::json(nullptr), nlohmann::json(5),
                                        nlohmann::json::parse(R"({"type":-1})"), nlohmann::json::array()}) {
        const OrderState state = OrderNotifier::checkoutOutcome(CheckoutAnswer::read(other));
        EXPECT_EQ(state.kind, OrderActionNotifier::Error) << other.dump();
    }
}

TEST(OrderActionTest, PlacementCancelsUnpaidOrdersUntilOneIsConfirmedThenSavesAndChecksOut) {
    OrderFixture f;
    // A and B are unpaid and C is completed, so cancel requests are expected for A and B and none
    // for C.
    f.server.reply(kOrderFetch, dataReply(ojson::array({orderJson("A", 0), orderJson("B", 0), orderJson("C", 3)})));
    // The reply depends on the query: the cancel of A is answered with false and that of B with
    // true. The false does not end the placement; it goes on to the next unpaid order.
    f.server.raw(kOrderCancel, [](const LocalHttpServer::Hit &hit, QHttpServerResponder &&responder) {
        LocalHttpServer::write(responder, 200, hit.query == "trade_no=A" ? R"({"data":false})" : R"({"data":true})");
    });
    f.server.reply(kOrderSave, dataReply("NEW1"));
    f.server.reply(kOrderCheckout, dataReply("http://127.0.0.1:9/pay?x=1"));
    OrderPackageNotifier placing(f.repo(), f.container.get<TranslationsProvider>().translations());
    QStringList seen;
    // The connection is made before the placement starts, so the first Loading is recorded too.
    QObject::connect(&placing, &OrderActionNotifier::published, [&] { seen << placing.state().toString(); });
    placing.attemptOrderPlacement(1, QStringLiteral("month_price"));
    // The wait depends on the holder being in Loading when it begins; in any other state the
    // condition would hold at the first check and the comparisons would run too early.
    ASSERT_TRUE(waitUntil([&] { return placing.kind() != OrderActionNotifier::Loading; }));
    // Loading is published twice before the save. Listeners are told of a repeated state as well,
    // so a listener must not count on each signal being a change.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("OrderState.loading()"), QStringLiteral("OrderState.loading()"),
                                 QStringLiteral("OrderState.save(tradeNo: NEW1)")}));

    // The two steps belong to separate holders, and the trade number is what passes between them:
    // the first ends with NEW1 saved, the second starts its checkout from it.
    OrderNotifier paying(f.repo(), f.container.get<PlanRepository>(), f.container.get<TranslationsProvider>().translations());
    paying.userOrderCheckout(placing.tradeNo(), 1);
    ASSERT_TRUE(waitUntil([&] { return paying.kind() != OrderActionNotifier::Loading; }));
    EXPECT_EQ(paying.kind(), OrderActionNotifier::Payment);
    EXPECT_EQ(paying.url(), QStringLiteral("http://127.0.0.1:9/pay?x=1"));
    // The list covers both holders and must match completely, so a sixth request, such as a cancel
    // of C or a second save, would fail it.
    EXPECT_EQ(f.calls(), (QStringList{QStringLiteral("GET /api/v1/user/order/fetch"),
                                      QStringLiteral("POST /api/v1/user/order/cancel?trade_no=A"),
                                      QStringLiteral("POST /api/v1/user/order/cancel?trade_no=B"),
                                      QStringLiteral("POST /api/v1/user/order/save"),
                                      QStringLiteral("POST /api/v1/user/order/checkout?trade_no=NEW1&method=1")}));
    // The bodies are compared as text, so the order of their keys counts. The checkout sends its
    // trade number and method twice, in the query and in the body.
    EXPECT_EQ(f.server.requests(kOrderSave).front().body, R"({"period":"month_price","plan_id":1})");
    EXPECT_EQ(f.server.requests(kOrderCheckout).front().body, R"({"trade_no":"NEW1","method":1})");
    // A line is written for each cancel that was answered, A's false included, so the log does not
    // tell which of them was confirmed.
    EXPECT_EQ(f.logs->messages(QStringLiteral("OrderPackageNotifier")),
              (QStringList{QStringLiteral("Order A deleted before placing a new one."),
                           QStringLiteral("Order B deleted before placing a new one.")}));
}

TEST(OrderActionTest, ARefusedCancelStopsThePlacementWithNothingSaved) {
    OrderFixture f;
    f.server.reply(kOrderFetch, dataReply(ojson::array({orderJson("A", 0)})));
    f.server.reply(kOrderCancel, refusalReply("只可以取消待支付订单"));
    OrderPackageNotifier placing(f.repo(), f.container.get<TranslationsProvider>().translations());
    // The spy has to exist before the placement starts, or an early signal would be missed.
    QSignalSpy failed(&placing, &OrderPackageNotifier::placementFailed);
    placing.attemptOrderPlacement(1, QStringLiteral("month_price"));
    // The signal is waited for because the holder's own kind stays at Loading after this failure.
    // The failure shows in the signal and in the state of action(); code that watches the kind
    // alone would see no end.
    ASSERT_TRUE(waitUntil([&] { return failed.size() == 1; }));
    EXPECT_EQ(placing.kind(), OrderActionNotifier::Loading);
    EXPECT_EQ(placing.action()->state().kind, AsyncMutation::Kind::Fail);
    EXPECT_EQ(f.server.hits(kOrderSave), 0);
}

TEST(OrderActionTest, CancelPublishesCancelledWhateverTheVerdictAndCheckoutErrorsCarryTheirText) {
    OrderFixture f;
    f.server.reply(kOrderCancel, dataReply(false));
    f.server.reply(kOrderMethods, dataReply(ojson::array()));
    // Two replies serve three cases: method 0 is turned down before a request is sent, so the
    // refusal goes to the second case and the object without data to the third.
    f.server.replies(kOrderCheckout, {refusalReply("订单已支付"), Reply{200, R"({"type":1})"}});
    OrderNotifier action(f.repo(), f.container.get<PlanRepository>(), f.container.get<TranslationsProvider>().translations());
    action.orderCancel(QStringLiteral("A"));
    // The panel answered false, yet the holder ends in Cancelled: the published state follows from
    // the answer having arrived, not from what it says.
    ASSERT_TRUE(waitUntil([&] { return action.kind() == OrderActionNotifier::Cancelled; }));

    const std::vector<std::pair<qint64, QString>> cases{{0, QStringLiteral("Payment channel is empty")},
                                                        {1, QStringLiteral("订单已支付")},
                                                        {1, QStringLiteral("The operation failed")}};
    for (const auto &[method, message] : cases) {
        action.userOrderCheckout(QStringLiteral("A"), method);
        // From the second case on, the holder already comes from an Error. The three messages
        // differ, so one left over from the case before would fail the comparison below.
        ASSERT_TRUE(waitUntil([&] { return action.kind() == OrderActionNotifier::Error; }));
        EXPECT_EQ(action.errorMessage(), message);
    }
    EXPECT_EQ(f.server.hits(kOrderCheckout), 2);  // none without a method
}

TEST(OrderDetailTest, AnUnpaidOrderIsReadAgainUntilItIsPaidAndNotAfterItsHolderIsGone) {
    OrderFixture f;
    f.server.replies(kOrderDetail, {dataReply(orderJson("T1", 0)), dataReply(orderJson("T1", 0)), dataReply(orderJson("T1", 3))});
    // The holders are registered before the first lease is taken. Both times, 300 and 200 ms, are
    // well below the 600 ms waits further down, so one more read would fall inside such a wait.
    registerOrderHolders(f.container, std::chrono::milliseconds(300), std::chrono::milliseconds(200));
    {
        HolderLease lease = f.container.lease<OrderDetailNotifier>(QStringLiteral("T1"));
        auto *detail = lease.as<OrderDetailNotifier>();
        ASSERT_TRUE(detail);
        // Status 3 is in the third reply alone, so this is reached only after the unpaid order has
        // been read again twice.
        ASSERT_TRUE(waitUntil([&] { return detail->hasOrder() && detail->value().status == 3; }));
        QTest::qWait(600);
        // Exactly three: the first read and two repeats. The quiet 600 ms before this line would
        // have let a fourth one in.
        EXPECT_EQ(f.server.hits(kOrderDetail), 3);
        EXPECT_FALSE(detail->refetchPending());
    }
    // Gone with its lease (after the linger): an unpaid order's timer goes with it.
    f.server.reply(kOrderDetail, dataReply(orderJson("T2", 0)));
    {
        HolderLease lease = f.container.lease<OrderDetailNotifier>(QStringLiteral("T2"));
        ASSERT_TRUE(waitUntil([&] { return lease.as<OrderDetailNotifier>()->hasOrder(); }));
    }
    // peek looks for the holder without leasing it; taking a lease here would hand out a holder
    // again and the wait could not end.
    ASSERT_TRUE(waitUntil([&] { return !f.container.peek<OrderDetailNotifier>(QStringLiteral("T2")); }));
    // The count is taken once the holder is gone, because an unpaid order may still be read while
    // the holder lingers.
    const int hits = f.server.hits(kOrderDetail);
    QTest::qWait(600);
    EXPECT_EQ(f.server.hits(kOrderDetail), hits);
}

// Only an unpaid order is followed: one that is processing, or in any other state, is read once.
TEST(OrderDetailTest, OnlyAnUnpaidOrderIsReadAgain) {
    OrderFixture f;
    registerOrderHolders(f.container, std::chrono::milliseconds(0), std::chrono::milliseconds(100));
    for (int status : {1, 2, 3, 4}) {
        const QString tradeNo = QStringLiteral("S%1").arg(status);
        // The bytes made by toUtf8() live until the end of this statement, which is long enough
        // because orderJson copies the text into its JSON value. The trade numbers S1 to S4
        // differ, so each status gets a holder of its own.
        f.server.reply(kOrderDetail, dataReply(orderJson(tradeNo.toUtf8().constData(), status)));
        // The server counts hits across the whole test, so each status is judged by the difference
        // from this number.
        const int before = f.server.hits(kOrderDetail);
        HolderLease lease = f.container.lease<OrderDetailNotifier>(tradeNo);
        auto *detail = lease.as<OrderDetailNotifier>();
        ASSERT_TRUE(waitUntil([&] { return detail->hasOrder(); })) << status;
        // The wait is four times the longer of the two registered times (100 ms), enough for a
        // repeated read to show up.
        QTest::qWait(400);
        EXPECT_EQ(f.server.hits(kOrderDetail) - before, 1) << status;
        EXPECT_FALSE(detail->refetchPending()) << status;
    }
}

TEST(OrderFormatTest, MissingValuesReadAsDashes) {
    const OrderFormat format(nullptr);
    EXPECT_EQ(format.periodName(QVariant()), QStringLiteral("--"));
    EXPECT_EQ(format.date(QVariant()), QStringLiteral("--"));
    // 5 lies outside the known codes 0 to 4, and it reads like a missing value instead of raising
    // an error.
    EXPECT_EQ(format.stateText(QVariant(5)), QStringLiteral("--"));
    EXPECT_EQ(OrderFormat::stateTextColor(QVariant(1)), QStringLiteral("#00A9FF"));
}

TEST(UriUtilsTest, OnlyWebAddressesAreOpened) {
    ScopedLogCapture logs;
    QStringList opened;
    // The launcher is shared by the whole process and this one refers to the local list of opened
    // addresses, so the previous one is kept and put back at the end.
    const UriUtils::Launcher before = UriUtils::setLauncher([&](const QUrl &url) {
        opened << url.toString();
        return true;
    });
    // The address is well formed apart from its length: 20 characters and 65536 more. Its size is
    // what gets it refused.
    const QString longAddress = QStringLiteral("https://pay.example/") + QString(64 * 1024, u'a');
    // Letter case in the scheme makes no difference, a web address needs a host and a mail address
    // a recipient. Schemes that belong to apps, local files and scripts are refused, as are
    // addresses with a line break or a character that reverses the reading direction.
    const std::vector<std::pair<QString, bool>> cases{
        {QStringLiteral("https://pay.example/order?token=1"), true},
        {QStringLiteral("HTTP://pay.example/"), true},
        {QStringLiteral("mailto:support@varcel.test"), true},
        {QStringLiteral("MAILTO:support@varcel.test?subject=Order"), true},
        {QStringLiteral("mailto:"), false},
        {QStringLiteral("file:///etc/passwd"), false},
        {QStringLiteral("javascript:alert(1)"), false},
        {QStringLiteral("varcel://install-config?url=http://x"), false},
        {QStringLiteral("clash://install-config?url=http://x"), false},
        {QStringLiteral("alipays://platformapi/startapp?x=1"), false},
        {QStringLiteral("https:///no-host"), false},
        {QStringLiteral("https://pay.example/\nInjected log line"), false},
        {QStringLiteral("https://pay.example/\u202Eevil"), false},
        {longAddress, false},
        {QString(), false},
    };
    for (const auto &[address, opens] : cases)
        EXPECT_EQ(UriUtils::tryLaunchText(address, UriUtils::linkSchemes()), opens) << address.left(60).toStdString();
    // Two web and two mail addresses got through. The refused ones must not have reached the
    // launcher at all, which the return values alone would not show.
    EXPECT_EQ(opened.size(), 4);

    // Each caller names what it allows: a payment page or a download is a web address only.
    EXPECT_EQ(UriUtils::launch(QStringLiteral("mailto:support@varcel.test"), UriUtils::webSchemes()), UriUtils::Launch::refused);
    EXPECT_EQ(UriUtils::launch(QStringLiteral("https://pay.example/p"), UriUtils::webSchemes()), UriUtils::Launch::opened);
    EXPECT_EQ(opened.size(), 5);
    // An allowed address the desktop could not open is told apart from a refused one.
    UriUtils::setLauncher([](const QUrl &) { return false; });
    EXPECT_EQ(UriUtils::launch(QStringLiteral("https://pay.example/p"), UriUtils::webSchemes()), UriUtils::Launch::failed);
    // Addresses also end up in the log, so its lines are held to one row and under 300 characters,
    // even for the address of 65556 characters, and must not contain the token from the query.
    for (const QString &line : logs->messages(QStringLiteral("UriUtils"))) {
        EXPECT_FALSE(line.contains(u'\n'));
        EXPECT_LT(line.size(), 300);
        EXPECT_FALSE(line.contains(QStringLiteral("token=1")));
    }
    // The checks above are EXPECT and not ASSERT, so a failing one does not leave the function
    // before the launcher is restored.
    UriUtils::setLauncher(before);
}
