// Records reach QML through their field tables: a single record's QML form, the list model
// whose roles come from the table, and every list model of the app under Qt's model tester.

#include "core/model/record_list_model.h"
#include "core/widget/custom_toast.h"
#include "features/panel/account/subscribe_entity.h"
#include "features/panel/domain/config_entity.h"
#include "features/panel/plan/user_plan_entity.h"
#include "features/panel/user/token_entity.h"
#include "features/proxy/proxy_member_model.h"
#include "features/stats/stats_entity.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using nlohmann::json;

namespace {

UserPlanEntity planNamed(qint64 id, const char *name, std::optional<qint64> monthPrice = 1500) {
    return UserPlanEntity::fromJson(json{{"id", id}, {"name", name}, {"month_price", monthPrice ? json(*monthPrice) : json()}});
}

ProxyItemEntity proxyMember(const char *tag, qint64 delay = 0) { return {tag, ProxyType::socks, delay, std::nullopt}; }

// A list model and the lists it is given one after the other, with the row counts after each.
struct ListModelCase {
    const char *name;
    std::function<std::unique_ptr<QAbstractItemModel>()> make;
    std::vector<std::function<void(QAbstractItemModel &)>> steps;
    std::vector<int> rows;
};

std::function<void(QAbstractItemModel &)> plans(QList<UserPlanEntity> list) {
    return [list](QAbstractItemModel &model) { static_cast<RecordListModel &>(model).setRecords(list); };
}

std::function<void(QAbstractItemModel &)> group(std::optional<ProxyGroupEntity> value) {
    return [value](QAbstractItemModel &model) { static_cast<ProxyMemberModel &>(model).setGroup(value); };
}

std::function<void(QAbstractItemModel &)> toast(CustomToast shown) {
    return [shown](QAbstractItemModel &model) { static_cast<ToastOverlay &>(model).show(shown); };
}

// Closes the toast in that row.
std::function<void(QAbstractItemModel &)> closeToast(int row) {
    return [row](QAbstractItemModel &model) {
        static_cast<ToastOverlay &>(model).close(model.data(model.index(row, 0), ToastOverlay::IdRole).toInt());
    };
}

}  // namespace

// Every list model of the app, through what it is given: for records, a first fill, new
// values under the same keys, other keys, and nothing; for toasts, some shown and closed.
TEST(ListModels, PassTheModelTesterThroughEveryKindOfChange) {
    const ProxyGroupEntity members{"select", ProxyType::selector, "A", {proxyMember("A", 300), proxyMember("B")}};
    ProxyGroupEntity retested = members;
    retested.items[1].urlTestDelay = 90;
    retested.selected = "B";
    const ProxyGroupEntity others{"select", ProxyType::selector, "C", {proxyMember("C"), proxyMember("D"), proxyMember("E")}};
    const std::vector<ListModelCase> cases{
        {"records of a panel table",
         [] { return std::make_unique<RecordListModel>(RecordListModel::rolesOf<UserPlanEntity>()); },
         {plans({planNamed(1, "Basic"), planNamed(2, "Standard", std::nullopt)}),
          plans({planNamed(1, "Basic", 900), planNamed(2, "Standard")}),
          plans({planNamed(3, "Pro")}),
          plans({})},
         {2, 2, 1, 0}},
        {"members of a proxy group",
         [] { return std::make_unique<ProxyMemberModel>(); },
         {group(members), group(retested), group(others), group(std::nullopt)},
         {2, 2, 3, 0}},
        {"toasts on screen",
         [] { return std::make_unique<ToastOverlay>(nullptr); },
         {toast(CustomToast::info("saved")), toast(CustomToast::error("refused")), closeToast(0), closeToast(0)},
         {1, 2, 1, 0}},
    };
    for (const ListModelCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QAbstractItemModel> model = c.make();
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        EXPECT_FALSE(model->roleNames().isEmpty());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            c.steps[i](*model);
            EXPECT_EQ(model->rowCount(), c.rows[i]) << "after step " << i;
            EXPECT_EQ(model->property("count").toInt(), c.rows[i]) << "after step " << i;
        }
    }
}

// The roles are the table's JSON keys without the secrets; a row reads as the record's QML
// form does; the same keys in the same order change only the rows whose values changed.
TEST(ListModels, RolesComeFromTheTableAndRowsFollowTheirKeys) {
    RecordListModel model(RecordListModel::rolesOf<SubscribeEntity>());
    QStringList roles;
    for (const QByteArray &role : model.roleNames())
        roles << QString::fromLatin1(role);
    EXPECT_TRUE(roles.contains("plan_id"));
    EXPECT_TRUE(roles.contains("expired_at"));
    for (const char *secret : {"token", "uuid", "subscribe_url"})
        EXPECT_FALSE(roles.contains(secret)) << secret;

    SubscribeEntity first = SubscribeEntity::empty(), second = SubscribeEntity::empty();
    first.planId = 1;
    second.planId = 2;
    second.email = QStringLiteral("a@example.com");
    model.setRecords(QList<SubscribeEntity>{first, second});
    const int emailRole = model.roleNames().key("email");
    const int planRole = model.roleNames().key("plan");
    EXPECT_EQ(model.data(model.index(1), emailRole).toString(), "a@example.com");
    EXPECT_EQ(model.data(model.index(0), planRole), QVariant(first.plan->toQml()));

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset), changes(&model, &QAbstractItemModel::dataChanged);
    second.email = QStringLiteral("b@example.com");
    model.setRecords(QList<SubscribeEntity>{first, second});
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(model.data(model.index(1), emailRole).toString(), "b@example.com");
    // A new order moves the rows; a list that gives a key twice is made anew.
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    model.setRecords(QList<SubscribeEntity>{second, first});
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_EQ(model.data(model.index(0), emailRole).toString(), "b@example.com");
    model.setRecords(QList<SubscribeEntity>{first, first});
    EXPECT_EQ(resets.count(), 1);
    EXPECT_FALSE(model.data(model.index(5), emailRole).isValid());
    EXPECT_FALSE(model.data(model.index(0), Qt::UserRole + 500).isValid());
}

// A record's QML form holds what its JSON holds under the same keys (numbers, texts, nulls,
// the nested plan and its feature lines), without the secrets.
TEST(RecordQmlForm, HoldsTheJsonMembersButTheSecrets) {
    json reply = json::parse(R"({
        "plan_id": 3, "token": "tok-5e1f9a", "expired_at": null, "u": 1024, "d": 2048,
        "transfer_enable": 107374182400, "email": "user@example.com", "uuid": "uuid-7c2d",
        "subscribe_url": "https://panel.example/api/v1/client/subscribe?token=tok-5e1f9a", "reset_day": 12
    })");
    reply["plan"] = json{{"id", 3}, {"name", "Standard"}, {"contentList", json::array({{{"feature", "Fast"}, {"support", true}}})}};
    SubscribeEntity record = SubscribeEntity::fromJson(reply);
    record.usedTraffic = 0.5;
    record.isExpired = false;

    const QVariantMap form = record.toQml();
    QVariantMap expected = QJsonDocument::fromJson(QByteArray::fromStdString(record.toJson().dump())).object().toVariantMap();
    for (const char *secret : {"token", "uuid", "subscribe_url"}) {
        EXPECT_FALSE(form.contains(secret)) << secret;
        expected.remove(secret);
    }
    EXPECT_EQ(form.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(form.value(it.key()), it.value()) << it.key().toStdString();
    EXPECT_TRUE(form.value("expired_at").isNull());
    const QVariantMap plan = form.value("plan").toMap();
    EXPECT_EQ(plan.value("name").toString(), "Standard");
    EXPECT_EQ(plan.value("contentList").toList().value(0).toMap().value("feature").toString(), "Fast");
    EXPECT_EQ(SubscribeEntity().toQml().value("plan"), QVariant::fromValue(nullptr));
}

// Records described by their tables keep their written JSON and text forms exactly; required
// members stay required, and a missing one is named.
TEST(RecordTables, KeepTheWrittenAndTextFormsOfTheirRecords) {
    const TokenEntity token{"tok", 0, "Bearer abc"};
    EXPECT_EQ(token.toJson().dump(), R"({"token":"tok","is_admin":0,"auth_data":"Bearer abc"})");
    EXPECT_EQ(token.toString(), "TokenEntity(token: [redacted], is_admin: 0, auth_data: [redacted])");
    EXPECT_EQ(TokenEntity::fromJson(json::parse(token.toJson().dump())), token);

    const DomainEntity domain{"a", "https://x", 0};
    EXPECT_EQ(domain.toJson().dump(), R"({"id":"a","domain":"https://x","status":0})");
    const SocksEntity open{"s", "h", "1080", std::nullopt, std::nullopt, 0};
    EXPECT_EQ(open.toJson().dump(), R"({"id":"s","domain":"h","port":"1080","status":0})");
    EXPECT_EQ(open.toString(), "SocksEntity(id: s, domain: h, port: 1080, username: null, password: null, status: 0)");
    EXPECT_EQ(StatsEntity({1, 2, 3, 4}).toString(), "StatsEntity(uplink: 1, downlink: 2, uplinkTotal: 3, downlinkTotal: 4)");

    const std::vector<std::pair<json, std::string>> refused{
        {json::array(), "a sign-in answer must be an object"},
        {json{{"token", "t"}, {"is_admin", 0}}, "auth_data"},
        {json{{"token", "t"}, {"is_admin", "0"}, {"auth_data", "a"}}, "is_admin"},
    };
    for (const auto &[reply, named] : refused) {
        try {
            TokenEntity::fromJson(reply);
            ADD_FAILURE() << reply.dump();
        } catch (const FormatError &e) {
            EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(DomainEntity::fromJson(json{{"id", "a"}, {"domain", "d"}}), FormatError);
}
