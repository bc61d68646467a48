/*
 * Checks how the panel's records turn JSON into typed values and back, without a server. Sample
 * replies are read with fromJson, some of them after a change to one member, and the results are
 * compared as fields, as written JSON or as text. Reading is strict about kinds: a missing or null
 * member becomes an absent value, while a wrong kind throws an error naming the member. Writing
 * keeps a fixed key order with nulls for absent values, and the text forms hide secrets.
 */
#include "core/utils/format_error.h"
#include "panel/account/account_entity.h"
#include "panel/account/subscribe_entity.h"
#include "panel/order/order_state.h"
#include "panel/plan/plan_pack_name.h"
#include "panel/plan/user_plan_entity.h"
#include "panel/user/gust_config_entity.h"
#include "panel/user/user_config_entity.h"

#include <gtest/gtest.h>
#include <functional>

using nlohmann::json;

namespace {

// A plan as a real panel sends it, with members the records do not know.
json panelPlan() {
    // The content member is a text that itself contains JSON. Reading leaves it as text;
    // contentList, the parsed form, is a separate member that the panel does not send. The tags
    // and device_limit members at the end have no place in the record and are dropped.
    return json::parse(R"({
        "id": 3, "group_id": 1, "transfer_enable": 100, "name": "Standard", "speed_limit": null,
        "show": 1, "sort": 2, "renew": 1, "content": "[{\"feature\":\"Fast\",\"support\":true}]",
        "month_price": 1500, "quarter_price": 4200, "half_year_price": null, "year_price": 9210,
        "two_year_price": null, "three_year_price": null, "onetime_price": null, "reset_price": 500,
        "reset_traffic_method": null, "capacity_limit": null, "created_at": 1700000000, "updated_at": 1700000100,
        "tags": null, "device_limit": null
    })");
}

json panelSubscribe() {
    // The token stands here twice, by itself and inside the subscribe address, so hiding the token
    // member alone would still give it away.
    json reply = json::parse(R"({
        "plan_id": 3, "token": "tok-5e1f9a", "expired_at": 1767225600, "u": 1024, "d": 2048,
        "transfer_enable": 107374182400, "email": "user@example.com", "uuid": "uuid-7c2d",
        "subscribe_url": "https://panel.example/api/v1/client/subscribe?token=tok-5e1f9a",
        "reset_day": 12, "alive_ip": 0, "device_limit": null
    })");
    reply["plan"] = panelPlan();
    return reply;
}

json panelAccount() {
    return json::parse(R"({
        "email": "user@example.com", "transfer_enable": 107374182400, "device_limit": null,
        "last_login_at": 1700000000, "created_at": 1690000000, "banned": 0, "remind_expire": 1,
        "remind_traffic": 1, "expired_at": null, "balance": 1250, "commission_balance": 0,
        "plan_id": 3, "discount": null, "commission_rate": null, "telegram_id": 123456789,
        "uuid": "uuid-7c2d", "avatar_url": "https://cdn.example/avatar/abc.png"
    })");
}

json panelUserConfig() {
    // The three distribution levels arrive as an integer, a text and a decimal number; the record
    // holds all three as text.
    return json::parse(R"({
        "is_telegram": 0, "telegram_discuss_link": null, "stripe_pk": null,
        "withdraw_methods": ["Alipay", "USDT"], "withdraw_close": 0, "currency": "CNY",
        "currency_symbol": "¥", "commission_distribution_enable": 1,
        "commission_distribution_l1": 10, "commission_distribution_l2": "5", "commission_distribution_l3": 2.5
    })");
}

json panelGuestConfig() {
    return json::parse(R"({
        "tos_url": "https://panel.example/tos", "is_email_verify": 1, "is_invite_force": 0,
        "email_whitelist_enable": 0, "email_whitelist_suffix": 0, "is_recaptcha": 0,
        "recaptcha_site_key": null, "app_description": "A panel", "app_url": "https://panel.example", "logo": null
    })");
}

// An ordered_json is walked in the order its keys were written. The plain json type would give
// them sorted by name and hide a wrong order.
std::vector<std::string> keysOf(const nlohmann::ordered_json &object) {
    std::vector<std::string> keys;
    for (auto it = object.begin(); it != object.end(); ++it)
        keys.push_back(it.key());
    return keys;
}

}  // namespace

TEST(PanelRecords, ReadWhatARealPanelSends) {
    const SubscribeEntity subscribe = SubscribeEntity::fromJson(panelSubscribe());
    EXPECT_EQ(subscribe.planId, 3);
    EXPECT_EQ(subscribe.expiredAt, 1767225600);
    EXPECT_EQ(subscribe.d, 2048);
    // 107374182400 is 100 times 2 to the power of 30 and does not fit into 32 bits, so the field
    // has to be a 64-bit one.
    EXPECT_EQ(subscribe.transferEnable, 107374182400LL);
    EXPECT_EQ(subscribe.subscribeUrl, "https://panel.example/api/v1/client/subscribe?token=tok-5e1f9a");
    // Stops the test here when there is no plan, since the lines below reach through it.
    ASSERT_TRUE(subscribe.plan);
    EXPECT_EQ(subscribe.plan->name, "Standard");
    EXPECT_EQ(subscribe.plan->yearPrice, 9210);
    EXPECT_EQ(subscribe.plan->halfYearPrice, std::nullopt);
    EXPECT_EQ(subscribe.plan->contentList, std::nullopt);  // the client's fields stay null
    EXPECT_EQ(subscribe.plan->currentPlanId, std::nullopt);
    // The display fields are not in the panel's reply, and reading does not work them out from the
    // figures beside them.
    for (const auto &display : {subscribe.packageName, subscribe.expiredDate, subscribe.trafficUseAage})
        EXPECT_EQ(display, std::nullopt);
    EXPECT_EQ(subscribe.usedTraffic, std::nullopt);
    EXPECT_EQ(subscribe.isExpired, std::nullopt);

    json noPlan = panelSubscribe();
    // An explicit null is accepted and reads as an absent value, in the same way as a member that
    // is not there.
    noPlan["plan"] = nullptr;
    noPlan["expired_at"] = nullptr;
    const SubscribeEntity withoutPlan = SubscribeEntity::fromJson(noPlan);
    EXPECT_FALSE(withoutPlan.plan);
    EXPECT_EQ(withoutPlan.expiredAt, std::nullopt);

    const AccountEntity account = AccountEntity::fromJson(panelAccount());
    EXPECT_EQ(account.email, "user@example.com");
    // The balance stays the number the panel sent, 1250; reading does not turn it into 12.50.
    EXPECT_EQ(account.balance, 1250.0);
    EXPECT_EQ(account.telegramId, "123456789");  // a number, kept as its text
    EXPECT_EQ(account.expiredAt, std::nullopt);
    EXPECT_EQ(account.uuid, "uuid-7c2d");

    const UserConfigEntity config = UserConfigEntity::fromJson(panelUserConfig());
    EXPECT_EQ(config.withdrawMethods, QStringList({"Alipay", "USDT"}));
    EXPECT_EQ(config.currencySymbol, "¥");
    // Whole numbers become text without a decimal part, 10 to "10", while 2.5 keeps its fraction.
    EXPECT_EQ(config.commissionDistributionL1, "10");
    EXPECT_EQ(config.commissionDistributionL2, "5");
    EXPECT_EQ(config.commissionDistributionL3, "2.5");

    const GustConfigEntity guest = GustConfigEntity::fromJson(panelGuestConfig());
    EXPECT_EQ(guest.isEmailVerify, 1);
    // The suffix member is kept as the JSON it came as, because it may be a list or a plain 0. The
    // whitelist is not filled by reading; withSuffixWhitelist does that.
    EXPECT_EQ(guest.emailWhitelistSuffix, json(0));
    EXPECT_EQ(guest.whitelist, std::nullopt);
}

TEST(PanelRecords, IntegersKeepTheWholePartOfAnyNumber) {
    json plan = panelPlan();
    plan["id"] = 12.0;
    plan["month_price"] = 1499.99;
    // The negative value tells dropping the fraction from rounding down: -3.7 reads as -3, where
    // rounding down would give -4.
    plan["sort"] = -3.7;
    const UserPlanEntity read = UserPlanEntity::fromJson(plan);
    EXPECT_EQ(read.id, 12);
    EXPECT_EQ(read.monthPrice, 1499);
    EXPECT_EQ(read.sort, -3);
}

// Each case: a reply, broken in one member; the read fails naming that member.
TEST(PanelRecords, AMemberOfTheWrongKindFailsTheReadNamingIt) {
    struct Case {
        const char *record;
        // A function and not a stored value, so each case starts from a new, intact reply and
        // carries one fault only.
        std::function<json()> reply;
        const char *key;
        json bad;
        std::function<void(const json &)> read;
    };
    // The readers throw their result away, because all that counts here is whether the read
    // throws.
    const auto subscribe = [](const json &j) { SubscribeEntity::fromJson(j); };
    const auto account = [](const json &j) { AccountEntity::fromJson(j); };
    const auto config = [](const json &j) { UserConfigEntity::fromJson(j); };
    const auto guest = [](const json &j) { GustConfigEntity::fromJson(j); };
    const auto plan = [](const json &j) { UserPlanEntity::fromJson(j); };
    // Nothing is converted to make it fit: "3" is no number, 1 is no truth value and a lone text
    // is no list of one. The two large numbers are beyond a signed 64-bit field, which ends at
    // 9223372036854775807. Faults inside a list count too, such as a number among texts.
    const std::vector<Case> cases{
        {"subscribe", panelSubscribe, "plan_id", "3", subscribe},
        {"subscribe", panelSubscribe, "token", 5, subscribe},
        {"subscribe", panelSubscribe, "plan", "Standard", subscribe},
        {"subscribe", panelSubscribe, "isExpired", 1, subscribe},
        {"subscribe", panelSubscribe, "usedTraffic", "12", subscribe},
        {"subscribe", panelSubscribe, "d", json::parse("1e19"), subscribe},             // past 64 bits
        {"subscribe", panelSubscribe, "u", json::parse("18446744073709551615"), subscribe},
        {"subscribe", panelSubscribe, "expired_at", true, subscribe},
        {"account", panelAccount, "email", 5, account},
        {"account", panelAccount, "balance", "12.50", account},
        {"account", panelAccount, "telegram_id", true, account},
        {"account", panelAccount, "uuid", json::array(), account},
        {"config", panelUserConfig, "withdraw_methods", json::parse(R"(["Alipay", 1])"), config},
        {"config", panelUserConfig, "withdraw_methods", "Alipay", config},
        {"config", panelUserConfig, "commission_distribution_l1", json::object(), config},
        {"config", panelUserConfig, "withdraw_close", "0", config},
        {"guest", panelGuestConfig, "whitelist", json::parse("[1]"), guest},
        {"guest", panelGuestConfig, "is_email_verify", "1", guest},
        {"guest", panelGuestConfig, "logo", 0, guest},
        {"plan", panelPlan, "name", 3, plan},
        {"plan", panelPlan, "content", json::array(), plan},
        {"plan", panelPlan, "contentList", json::parse("[1]"), plan},
        {"plan", panelPlan, "contentList", json::parse(R"([{"feature": "Fast", "support": "yes"}])"), plan},
        {"plan", panelPlan, "currentPlanId", "3", plan},
    };
    for (const Case &c : cases) {
        json reply = c.reply();
        // This replaces the member, or adds it when the panel's reply lacks it, as with isExpired
        // or contentList.
        reply[c.key] = c.bad;
        try {
            c.read(reply);
            // Reached only when the read did not throw, which is the failure this test looks for.
            ADD_FAILURE() << c.record << " read with " << c.key << " = " << c.bad.dump();
        } catch (const FormatError &e) {
            // FormatError is the one type caught here; another exception would leave the loop and
            // fail the test without running the remaining cases.
            EXPECT_NE(std::string(e.what()).find(c.key), std::string::npos) << e.what();
        }
    }
    // A nested plan's fault fails the subscription too, naming both; so does a reply that is
    // not an object.
    json nested = panelSubscribe();
    nested["plan"]["month_price"] = "15.00";
    try {
        SubscribeEntity::fromJson(nested);
        ADD_FAILURE() << "read with a text price";
    } catch (const FormatError &e) {
        // The outer member comes first and the inner one after it, so the message gives the path
        // to the fault. The comparison is by characters, not by pointer.
        EXPECT_STREQ(e.what(), R"("plan": "month_price" must be a number)");
    }
    EXPECT_THROW(AccountEntity::fromJson(json::array()), FormatError);
}

TEST(PanelRecords, WriteEveryKeyInTableOrderWithNulls) {
    // These lists fix both the names and the order of the written keys. A new field in a record
    // needs its key added at the matching place here.
    const std::vector<std::string> subscribeKeys{
        "plan_id", "token", "expired_at", "u", "d", "transfer_enable", "email", "uuid", "plan", "subscribe_url",
        "reset_day", "packageName", "expiredDate", "trafficUseAage", "usedTraffic", "allTraffic",
        "daysUntilExpiration", "daysUnit", "renewal", "isExpired"};
    const std::vector<std::string> accountKeys{
        "email", "transfer_enable", "banned", "remind_expire", "remind_traffic", "expired_at", "balance",
        "commission_balance", "plan_id", "discount", "commission_rate", "telegram_id", "uuid", "avatar_url"};
    const std::vector<std::string> configKeys{
        "is_telegram", "telegram_discuss_link", "stripe_pk", "withdraw_methods", "withdraw_close", "currency",
        "currency_symbol", "commission_distribution_enable", "commission_distribution_l1",
        "commission_distribution_l2", "commission_distribution_l3"};
    const std::vector<std::string> guestKeys{
        "tos_url", "is_email_verify", "email_whitelist_enable", "email_whitelist_suffix", "is_recaptcha",
        "recaptcha_site_key", "app_url", "app_description", "logo", "whitelist"};
    const std::vector<std::string> planKeys{
        "id", "group_id", "transfer_enable", "name", "speed_limit", "show", "sort", "renew", "content",
        "month_price", "quarter_price", "half_year_price", "year_price", "two_year_price", "three_year_price",
        "onetime_price", "reset_price", "reset_traffic_method", "capacity_limit", "created_at", "updated_at",
        "contentList", "currencySymbol", "currency", "currentPlanId"};

    // An empty object is a valid input for all five records: no member is required, and each one
    // is written back as a null and not left out.
    const json nothing = json::object();
    // The pairs point at the key lists above instead of copying them; the lists live as long as
    // this function, so the pointers stay valid.
    const std::vector<std::pair<nlohmann::ordered_json, const std::vector<std::string> *>> written{
        {SubscribeEntity::fromJson(nothing).toJson(), &subscribeKeys},
        {AccountEntity::fromJson(nothing).toJson(), &accountKeys},
        {UserConfigEntity::fromJson(nothing).toJson(), &configKeys},
        {GustConfigEntity::fromJson(nothing).toJson(), &guestKeys},
        {UserPlanEntity::fromJson(nothing).toJson(), &planKeys},
    };
    for (const auto &[object, keys] : written) {
        EXPECT_EQ(keysOf(object), *keys);
        for (const auto &value : object)
            EXPECT_TRUE(value.is_null()) << object.dump();
    }

    // A subscription reply keeps its order and writes its nine display keys as null.
    const nlohmann::ordered_json subscribe = SubscribeEntity::fromJson(panelSubscribe()).toJson();
    EXPECT_EQ(keysOf(subscribe), subscribeKeys);
    EXPECT_EQ(keysOf(subscribe["plan"]), planKeys);
    // Indexes 0 to 10 are the eleven members the panel sends, from plan_id to reset_day. The
    // display keys follow at 11 to 19, starting with packageName.
    for (std::size_t i = 11; i < subscribeKeys.size(); ++i)
        EXPECT_TRUE(subscribe[subscribeKeys[i]].is_null()) << subscribeKeys[i];
    EXPECT_EQ(subscribe["token"], "tok-5e1f9a");  // the cache keeps what the panel sent
    // The number sent by the panel has become a text in the written form, so a later read has to
    // accept both kinds.
    EXPECT_EQ(AccountEntity::fromJson(panelAccount()).toJson()["telegram_id"], "123456789");
    EXPECT_EQ(GustConfigEntity::fromJson(panelGuestConfig()).toJson()["email_whitelist_suffix"], 0);
}

TEST(PanelRecords, ARoundTripThroughTheWrittenTextKeepsEveryValue) {
    SubscribeEntity subscribe = SubscribeEntity::fromJson(panelSubscribe());
    // One item has both members and the other has no feature, so the round trip also has to keep
    // an absent value inside a list.
    PlanContentEntity fast, slow;
    fast.feature = QStringLiteral("Fast <b>lines</b>");
    fast.support = true;
    slow.support = false;
    subscribe.plan->contentList = QList<PlanContentEntity>{fast, slow};
    subscribe.plan->currencySymbol = QStringLiteral("¥");
    subscribe.plan->currency = QStringLiteral("CNY");
    subscribe.plan->currentPlanId = 3;
    subscribe.usedTraffic = 2048.0;
    subscribe.daysUnit = 2;
    // False is set on purpose to be told apart from absent: a writer that dropped false would
    // bring it back as null.
    subscribe.isExpired = false;
    const std::string text = subscribe.toJson().dump();

    const SubscribeEntity again = SubscribeEntity::fromJson(json::parse(text));
    // Comparing the two texts covers each written key at once, the nested plan included; the lines
    // below name the fields that are easiest to lose.
    EXPECT_EQ(again.toJson().dump(), text);
    ASSERT_TRUE(again.plan && again.plan->contentList);
    EXPECT_EQ(*again.plan->contentList, *subscribe.plan->contentList);
    EXPECT_EQ(again.plan->currencySymbol, "¥");
    EXPECT_EQ(again.plan->currentPlanId, 3);
    EXPECT_EQ(again.isExpired, false);

    // A reply never filled in reads back with the same nulls.
    const std::string bare = SubscribeEntity::fromJson(panelSubscribe()).toJson().dump();
    EXPECT_EQ(SubscribeEntity::fromJson(json::parse(bare)).toJson().dump(), bare);

    const AccountEntity account = AccountEntity::fromJson(panelAccount());
    EXPECT_EQ(AccountEntity::fromJson(json::parse(account.toJson().dump())), account);
    const UserConfigEntity config = UserConfigEntity::fromJson(panelUserConfig());
    EXPECT_EQ(UserConfigEntity::fromJson(json::parse(config.toJson().dump())), config);
    // The sample's suffix is 0, which gives an empty whitelist. The round trip must bring it back
    // as an empty list and not as an absent one, or the records would differ.
    const GustConfigEntity guest = GustConfigEntity::fromJson(panelGuestConfig()).withSuffixWhitelist();
    EXPECT_EQ(GustConfigEntity::fromJson(json::parse(guest.toJson().dump())), guest);
}

TEST(PanelRecords, TextFormsNameEveryFieldButNeverTheSecrets) {
    const SubscribeEntity subscribe = SubscribeEntity::fromJson(panelSubscribe());
    const AccountEntity account = AccountEntity::fromJson(panelAccount());
    for (const QString &text : {subscribe.toString(), account.toString()}) {
        EXPECT_FALSE(text.contains(QLatin1String("tok-5e1f9a"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QLatin1String("uuid-7c2d"))) << text.toStdString();
        // This piece of text occurs only in the subscribe address, so its absence shows that the
        // address is hidden and not merely its token.
        EXPECT_FALSE(text.contains(QLatin1String("subscribe?"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String("[redacted]"))) << text.toStdString();
    }
    EXPECT_TRUE(subscribe.toString().startsWith(QLatin1String("SubscribeEntity(planId: 3, token: [redacted], expiredAt: 1767225600, u: 1024")));
    EXPECT_TRUE(subscribe.toString().contains(QLatin1String("plan: UserPlanEntity(id: 3, groupId: 1, transferEnable: 100, name: Standard")));
    EXPECT_TRUE(subscribe.toString().endsWith(QLatin1String("renewal: null, isExpired: null)")));
    // The whole text is compared, so a field added to the record changes it. Amounts print with a
    // decimal part even when they are whole, 1250.0 and 0.0, while the counts print without one.
    EXPECT_EQ(account.toString(),
              "AccountEntity(email: user@example.com, transfer_enable: 107374182400, banned: 0, remind_expire: 1, "
              "remind_traffic: 1, expired_at: null, balance: 1250.0, commission_balance: 0.0, plan_id: 3, discount: null, "
              "commission_rate: null, telegram_id: 123456789, uuid: [redacted], avatar_url: https://cdn.example/avatar/abc.png)");
    EXPECT_EQ(GustConfigEntity::empty().toString(),
              "GustConfigEntity(tos_url: null, is_email_verify: 0, email_whitelist_enable: null, email_whitelist_suffix: [], "
              "is_recaptcha: null, recaptcha_site_key: null, app_url: null, app_description: null, logo: null, whitelist: null)");
    EXPECT_TRUE(UserConfigEntity::fromJson(panelUserConfig()).toString().contains(QLatin1String("withdrawMethods: [Alipay, USDT]")));
}

TEST(PanelRecords, TheGuestWhitelistComesFromTheSuffixMemberAlone) {
    // Items of a list are turned into text, so 7 becomes "7". Whatever is not a list, be it a
    // number, a text, an object or null, gives an empty whitelist and no error.
    const std::vector<std::pair<json, QStringList>> cases{
        {json::parse(R"(["example.com", "mail.example"])"), {"example.com", "mail.example"}},
        {json::parse(R"(["example.com", 7])"), {"example.com", "7"}},
        {json(0), {}},
        {json("example.com"), {}},
        {json::object(), {}},
        {json(), {}},
    };
    for (const auto &[suffix, whitelist] : cases) {
        json reply = panelGuestConfig();
        reply["email_whitelist_suffix"] = suffix;
        // A whitelist is planted in the reply to show that it is replaced: none of the expected
        // results contains this entry.
        reply["whitelist"] = json::array({"stale.example"});
        EXPECT_EQ(GustConfigEntity::fromJson(reply).withSuffixWhitelist().whitelist, whitelist) << suffix.dump();
    }
    json missing = panelGuestConfig();
    missing.erase("email_whitelist_suffix");
    // A missing member gives an empty list as well, so after this call the whitelist has a value
    // in all the cases tried here.
    EXPECT_EQ(GustConfigEntity::fromJson(missing).withSuffixWhitelist().whitelist, QStringList());
}

TEST(PanelRecords, NeutralRecords) {
    // empty() is not the same as reading an empty object: that leaves the fields null, while this
    // record has zeros, empty texts and dashes ready for display.
    const SubscribeEntity empty = SubscribeEntity::empty();
    EXPECT_EQ(empty.planId, 0);
    EXPECT_EQ(empty.token, QString());
    EXPECT_EQ(empty.packageName, "--");
    EXPECT_EQ(empty.trafficUseAage, "-/-GB");
    EXPECT_EQ(empty.daysUnit, 1);
    EXPECT_EQ(empty.isExpired, false);
    ASSERT_TRUE(empty.plan);
    EXPECT_EQ(empty.plan->resetPrice, 0);
    EXPECT_EQ(empty.plan->name, QString());
    // Some fields of the neutral plan stay absent, so code that uses it still has to allow for
    // missing values.
    EXPECT_EQ(empty.plan->resetTrafficMethod, std::nullopt);
    EXPECT_EQ(empty.plan->contentList, std::nullopt);

    const GustConfigEntity guest = GustConfigEntity::empty();
    EXPECT_EQ(guest.isEmailVerify, 0);
    EXPECT_EQ(guest.emailWhitelistSuffix, json::array());
    EXPECT_EQ(guest.whitelist, std::nullopt);
}

TEST(PanelRecords, PeriodKeysAndOrderStatesHaveNoFallback) {
    ASSERT_TRUE(plan_pack_name::getByType("year_price"));
    // The number is the member's position in the enumeration, so moving the members around would
    // fail here.
    EXPECT_EQ(int(*plan_pack_name::getByType("year_price")), 3);
    // Keys are matched character by character: a capital letter, a shortened name or a space at
    // the end finds nothing, and there is no default to fall back on.
    for (const char *unknown : {"", "Year_price", "yearly", "month_price "})
        EXPECT_FALSE(plan_pack_name::getByType(QString::fromLatin1(unknown))) << unknown;
    // Takes each member to its key and back. Two members with the same key would fail, since the
    // lookup could return just one of them.
    for (const PlanPackNameInfo &member : plan_pack_name::all())
        EXPECT_EQ(plan_pack_name::getByType(plan_pack_name::type(member.member)), member.member);

    // Code 4 is a state of its own that happens to be called unknown. It does not collect
    // unrecognised codes, which give no state at all.
    EXPECT_EQ(order_state::getByType(4), OrderStateEnum::unknown);
    EXPECT_EQ(order_state::getByType(0), OrderStateEnum::unpaid);
    // The last code, 2 to the power of 40, has only zeros in its lower 32 bits. If it were cut
    // down to an int it would become 0 and pass for an unpaid order.
    for (const qint64 code : {5LL, -1LL, 1LL << 40})
        EXPECT_FALSE(order_state::getByType(code)) << code;
    EXPECT_EQ(order_state::fromName("cancelled"), OrderStateEnum::cancelled);
    EXPECT_FALSE(order_state::fromName("Cancelled"));
}
