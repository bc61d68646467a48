// Records reach QML through their field tables: a single record's QML form, the list model
// whose roles come from the table, and every list model of the app under Qt's model tester.

#include "core/model/record_list_model.h"
#include "core/widget/custom_toast.h"
#include "panel/account/subscribe_entity.h"
#include "panel/domain/config_entity.h"
#include "panel/notice/notice_list_notifier.h"
#include "panel/order/user_order_entity.h"
#include "panel/recommend/commission_list_model.h"
#include "panel/plan/user_plan_entity.h"
#include "panel/user/token_entity.h"
#include "engine/proxy/proxy_member_model.h"
#include "engine/stats/stats_entity.h"

#include <QAbstractItemModelTester>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using nlohmann::json;

namespace {

// Without a price the JSON holds an explicit null under month_price; the key itself is not left
// out.
UserPlanEntity planNamed(qint64 id, const char *name, std::optional<qint64> monthPrice = 1500) {
    return UserPlanEntity::fromJson(json{{"id", id}, {"name", name}, {"month_price", monthPrice ? json(*monthPrice) : json()}});
}

// A delay of 0 is the default, so a test names a delay only where it matters.
ProxyItemEntity proxyMember(const char *tag, qint64 delay = 0) { return {tag, ProxyType::socks, delay, std::nullopt}; }

// A list model and the lists it is given one after the other, with the row counts after each.
struct ListModelCase {
    const char *name;
    // Builds a fresh, empty model for the case, so that no rows carry over from another one.
    std::function<std::unique_ptr<QAbstractItemModel>()> make;
    std::vector<std::function<void(QAbstractItemModel &)>> steps;
    // Entry i is the row count expected after step i. The test walks the steps and indexes this
    // list with the same number, so both must have the same length.
    std::vector<int> rows;
};

// The list is captured by value because the step runs long after the argument is gone. The cast is
// unchecked: such a step may only be put in a case whose make returns a RecordListModel.
std::function<void(QAbstractItemModel &)> plans(QList<UserPlanEntity> list) {
    return [list](QAbstractItemModel &model) { static_cast<RecordListModel &>(model).setRecords(list); };
}

// The trade number tells orders apart, while status and inviter are the values that change between
// steps. No inviter is written as null.
UserOrderEntity orderNumbered(const char *tradeNo, qint64 status, std::optional<qint64> inviter = std::nullopt) {
    return UserOrderEntity::fromJson(json{{"trade_no", tradeNo}, {"status", status}, {"invite_user_id", inviter ? json(*inviter) : json()}});
}

std::function<void(QAbstractItemModel &)> orders(QList<UserOrderEntity> list) {
    return [list](QAbstractItemModel &model) { static_cast<RecordListModel &>(model).setRecords(list); };
}

// Names the extra roles and also fixes the order of the values in a row: value i of the row
// belongs to role i. Both sides read this one list, so they cannot drift apart.
const QByteArrayList kNoticeCardRoles{"excerpt", "date", "firstTag", "detailsLocation"};

UserNoticeEntity noticeNumbered(qint64 id, const char *title, const char *body = "<p>hi</p>") {
    return UserNoticeEntity::fromJson(json{{"id", id}, {"title", title}, {"content", body}, {"tags", {"a"}}, {"created_at", 1700000000}});
}

std::function<void(QAbstractItemModel &)> notices(QList<UserNoticeEntity> list) {
    return [list](QAbstractItemModel &model) {
        // Called for a record to supply the values of its extra roles, which the record's own
        // table does not have.
        static_cast<RecordListModel &>(model).setRecords(list, [](const UserNoticeEntity &notice) {
            const QVariantMap texts = noticeCardTexts(notice);
            QVariantList row;
            // Looks the texts up by role name, because a map's own order is alphabetical and would
            // put "date" before "excerpt". A name the map lacks gives an invalid value and still
            // keeps its place.
            for (const QByteArray &role : kNoticeCardRoles)
                row << texts.value(QString::fromLatin1(role));
            return row;
        });
    };
}

UserInviteInfoListEntity::Code inviteCode(qint64 id, const char *code) {
    return UserInviteInfoListEntity::Code::fromJson(json{{"id", id}, {"code", code}, {"created_at", 1700000000}});
}

std::function<void(QAbstractItemModel &)> codes(QList<UserInviteInfoListEntity::Code> list) {
    return [list](QAbstractItemModel &model) {
        // One value, because the model of this case is made with one extra role, createdDate. The
        // text is the UTC day of 1700000000, the created_at that inviteCode writes.
        static_cast<RecordListModel &>(model).setRecords(list, [](const UserInviteInfoListEntity::Code &) {
            return QVariantList{QStringLiteral("2023-11-14")};
        });
    };
}

// Commission pages: 1 and 2 give the same seven records with other amounts, 3 two others,
// 4 none.
QCoro::Task<Result<QList<InviteDetailEntity>, AccountFailure>> commissionPage(int page) {
    QList<InviteDetailEntity> records;
    const int count = page <= 2 ? 7 : page == 3 ? 2 : 0;
    // Pages 1 and 2 both give ids 0 to 6, with order amounts of 1500 and 3000, so the second page
    // changes values under known keys. Page 3 gives ids 100 and 101, which replace them all.
    for (int i = 0; i < count; ++i)
        records << InviteDetailEntity::fromJson(json{{"id", page == 3 ? 100 + i : i}, {"email", "f@example.com"},
                                                     {"order_amount", 1500 * page}, {"get_amount", 300}, {"created_at", 1700000000}});
    // Nothing is awaited before this, so the page is ready without a turn of the event loop.
    co_return records;
}

// The row count is compared right after this step, so the fetch has to be finished when fetchData
// returns.
std::function<void(QAbstractItemModel &)> commission(int page) {
    return [page](QAbstractItemModel &model) { static_cast<CommissionListModel &>(model).fetchData(page); };
}

// An empty optional stands for no group at all and must leave the model without rows.
std::function<void(QAbstractItemModel &)> group(std::optional<ProxyGroupEntity> value) {
    return [value](QAbstractItemModel &model) { static_cast<ProxyMemberModel &>(model).setGroup(value); };
}

std::function<void(QAbstractItemModel &)> toast(CustomToast shown) {
    return [shown](QAbstractItemModel &model) { static_cast<ToastOverlay &>(model).show(shown); };
}

// Closes the toast in that row.
std::function<void(QAbstractItemModel &)> closeToast(int row) {
    return [row](QAbstractItemModel &model) {
        // close() takes an id, so the row is turned into one when the step runs, not when it is
        // made. Rows move up after a close: with two toasts, closing row 0 twice closes both.
        static_cast<ToastOverlay &>(model).close(model.data(model.index(row, 0), ToastOverlay::IdRole).toInt());
    };
}

}  // namespace

// Every list model of the app, through what it is given: for records, a first fill, new
// values under the same keys, other keys, and nothing; for toasts, some shown and closed.
TEST(ListModels, PassTheModelTesterThroughEveryKindOfChange) {
    const ProxyGroupEntity members{"select", ProxyType::selector, "A", {proxyMember("A", 300), proxyMember("B")}};
    // The same two tags in the same order, but B goes from a delay of 0 to 90 and the selection
    // moves from A to B. The model has to report changed values while the row count stays at 2.
    ProxyGroupEntity retested = members;
    retested.items[1].urlTestDelay = 90;
    retested.selected = "B";
    // The group's own tag stays "select" while its members differ, so a model that compared only
    // the group tag would keep the two old rows instead of showing three.
    const ProxyGroupEntity others{"select", ProxyType::selector, "C", {proxyMember("C"), proxyMember("D"), proxyMember("E")}};
    // In the order case the third step swaps A and B and adds C in one call, so moved and inserted
    // rows come together and the count goes from 2 to 3. The cases end at 0 rows, which also puts
    // the way back to an empty model under the tester.
    const std::vector<ListModelCase> cases{
        {"records of a panel table",
         [] { return std::make_unique<RecordListModel>(RecordListModel::rolesOf<UserPlanEntity>()); },
         {plans({planNamed(1, "Basic"), planNamed(2, "Standard", std::nullopt)}),
          plans({planNamed(1, "Basic", 900), planNamed(2, "Standard")}),
          plans({planNamed(3, "Pro")}),
          plans({})},
         {2, 2, 1, 0}},
        {"orders, keyed by a value that may repeat",
         [] { return std::make_unique<RecordListModel>(RecordListModel::rolesOf<UserOrderEntity>()); },
         {orders({orderNumbered("A", 0), orderNumbered("B", 3)}),
          orders({orderNumbered("A", 2, 1), orderNumbered("B", 3, 2)}),
          orders({orderNumbered("B", 3, 2), orderNumbered("A", 2, 1), orderNumbered("C", 4, 3)}),
          orders({})},
         {2, 2, 3, 0}},
        {"notice cards",
         [] { return std::make_unique<RecordListModel>(RecordListModel::rolesOf<UserNoticeEntity>(kNoticeCardRoles)); },
         {notices({noticeNumbered(1, "T1"), noticeNumbered(2, "T2")}),
          notices({noticeNumbered(1, "T1", "<p>changed</p>"), noticeNumbered(2, "T2")}),
          notices({noticeNumbered(3, "T3")}),
          notices({})},
         {2, 2, 1, 0}},
        {"invitation codes",
         [] { return std::make_unique<RecordListModel>(RecordListModel::rolesOf<UserInviteInfoListEntity::Code>({"createdDate"})); },
         {codes({inviteCode(1, "abc"), inviteCode(2, "def")}), codes({inviteCode(2, "def"), inviteCode(1, "abc")}),
          codes({inviteCode(3, "ghi")}), codes({})},
         {2, 2, 1, 0}},
        {"commission records page by page",
         [] { return std::make_unique<CommissionListModel>(commissionPage, QStringLiteral("en_US")); },
         {commission(1), commission(2), commission(3), commission(4)},
         {7, 7, 2, 0}},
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
        // Attached before the first step, so it sees the signals of every change, and declared
        // after the model, so it is destroyed first. Fatal mode ends the run at the first broken
        // model rule.
        QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Roles must be known while the model is still empty, since a view may ask for them before
        // any data arrives.
        EXPECT_FALSE(model->roleNames().isEmpty());
        for (size_t i = 0; i < c.steps.size(); ++i) {
            c.steps[i](*model);
            EXPECT_EQ(model->rowCount(), c.rows[i]) << "after step " << i;
            // The count property is a second way to read the number of rows and must agree with
            // rowCount() after each step.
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
    // The plan ids tell the two records apart. The email is not part of the key: changing it below
    // must count as new values in a known row.
    first.planId = 1;
    second.planId = 2;
    second.email = QStringLiteral("a@example.com");
    model.setRecords(QList<SubscribeEntity>{first, second});
    // roleNames() maps numbers to names, so key() searches it backwards. The test thus depends on
    // no fixed role number.
    const int emailRole = model.roleNames().key("email");
    const int planRole = model.roleNames().key("plan");
    EXPECT_EQ(model.data(model.index(1), emailRole).toString(), "a@example.com");
    EXPECT_EQ(model.data(model.index(0), planRole), QVariant(first.plan->toQml()));

    // The spies start after the first fill, so its signals are not counted.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset), changes(&model, &QAbstractItemModel::dataChanged);
    second.email = QStringLiteral("b@example.com");
    model.setRecords(QList<SubscribeEntity>{first, second});
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changes.count(), 1);
    // The first argument of dataChanged is the top left index. With one signal that starts at row
    // 1, the unchanged row 0 was left alone.
    EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>().row(), 1);
    EXPECT_EQ(model.data(model.index(1), emailRole).toString(), "b@example.com");
    // A new order moves the rows; a list that gives a key twice is made anew.
    QSignalSpy layouts(&model, &QAbstractItemModel::layoutChanged);
    // The email read from row 0 afterwards shows that the values moved along with their record.
    model.setRecords(QList<SubscribeEntity>{second, first});
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(layouts.count(), 1);
    EXPECT_EQ(model.data(model.index(0), emailRole).toString(), "b@example.com");
    // With the same key in both rows, old and new rows cannot be matched one to one, so the model
    // resets once.
    model.setRecords(QList<SubscribeEntity>{first, first});
    EXPECT_EQ(resets.count(), 1);
    // Neither a row past the two present nor an unknown role number is an error; both give an
    // invalid value.
    EXPECT_FALSE(model.data(model.index(5), emailRole).isValid());
    EXPECT_FALSE(model.data(model.index(0), Qt::UserRole + 500).isValid());
}

// A row reads back by role name and takes a record's QML form in place; rows outside the list
// read empty and take nothing.
TEST(ListModels, RowsReadAndTakeValuesByRoleName) {
    RecordListModel model(RecordListModel::rolesOf<UserOrderEntity>());
    model.setRecords(QList<UserOrderEntity>{orderNumbered("A", 0), orderNumbered("B", 0)});
    EXPECT_EQ(model.get(1).value("trade_no").toString(), "B");
    // With two rows, 2 is the first index past the end and -1 lies before the start, so both
    // bounds are tried.
    EXPECT_TRUE(model.get(2).isEmpty());
    EXPECT_TRUE(model.get(-1).isEmpty());

    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
    UserOrderEntity cancelled = orderNumbered("B", 2);
    // Set by hand to a text of its own, so that reading it back shows the replaced row took this
    // value from the given map.
    cancelled.tradeNoText = QStringLiteral("B-text");
    model.replace(1, cancelled.toQml());
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<QModelIndex>().row(), 1);
    const int statusRole = model.roleNames().key("status");
    EXPECT_EQ(model.data(model.index(1), statusRole).toInt(), 2);
    EXPECT_EQ(model.get(1).value("tradeNoText").toString(), "B-text");
    EXPECT_EQ(model.data(model.index(0), statusRole).toInt(), 0);
    // Three calls that must stay silent: values equal to those already there, a row past the end,
    // and a map whose only key is no role. The signal count therefore stays at 1.
    model.replace(1, cancelled.toQml());
    model.replace(2, cancelled.toQml());
    model.replace(0, QVariantMap{{"unknown", 1}});
    EXPECT_EQ(changes.count(), 1);
}

// A record's QML form holds what its JSON holds under the same keys (numbers, texts, nulls,
// the nested plan and its feature lines), without the secrets.
TEST(RecordQmlForm, HoldsTheJsonMembersButTheSecrets) {
    // transfer_enable is larger than a 32-bit integer can hold, so a narrowing on the way to QML
    // would show up below.
    json reply = json::parse(R"({
        "plan_id": 3, "token": "tok-5e1f9a", "expired_at": null, "u": 1024, "d": 2048,
        "transfer_enable": 107374182400, "email": "user@example.com", "uuid": "uuid-7c2d",
        "subscribe_url": "https://panel.example/api/v1/client/subscribe?token=tok-5e1f9a", "reset_day": 12
    })");
    reply["plan"] = json{{"id", 3}, {"name", "Standard"}, {"contentList", json::array({{{"feature", "Fast"}, {"support", true}}})}};
    SubscribeEntity record = SubscribeEntity::fromJson(reply);
    // The reply has neither of these two members; setting them puts a fraction and a boolean into
    // the comparison as well.
    record.usedTraffic = 0.5;
    record.isExpired = false;

    const QVariantMap form = record.toQml();
    // The expected form comes from the record's written JSON, read by Qt's own parser. A member
    // added to the record later is then compared without a change here.
    QVariantMap expected = QJsonDocument::fromJson(QByteArray::fromStdString(record.toJson().dump())).object().toVariantMap();
    for (const char *secret : {"token", "uuid", "subscribe_url"}) {
        EXPECT_FALSE(form.contains(secret)) << secret;
        expected.remove(secret);
    }
    // The loop below walks only the expected keys, so a surplus key in the form would be noticed
    // only here.
    EXPECT_EQ(form.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(form.value(it.key()), it.value()) << it.key().toStdString();
    // A missing key would read as null too; the comparison of the key lists above shows that this
    // one is present.
    EXPECT_TRUE(form.value("expired_at").isNull());
    const QVariantMap plan = form.value("plan").toMap();
    EXPECT_EQ(plan.value("name").toString(), "Standard");
    EXPECT_EQ(plan.value("contentList").toList().value(0).toMap().value("feature").toString(), "Fast");
    // A record without a plan holds an explicit null, which QML sees as null. A missing key would
    // give an invalid value, which QML sees as undefined.
    EXPECT_EQ(SubscribeEntity().toQml().value("plan"), QVariant::fromValue(nullptr));
}

// Records described by their tables keep their written JSON and text forms exactly; required
// members stay required, and a missing one is named.
TEST(RecordTables, KeepTheWrittenAndTextFormsOfTheirRecords) {
    const TokenEntity token{"tok", 0, "Bearer abc"};
    // Comparing the dumped text also fixes the key order, which is not alphabetical.
    EXPECT_EQ(token.toJson().dump(), R"({"token":"tok","is_admin":0,"auth_data":"Bearer abc"})");
    EXPECT_EQ(token.toString(), "TokenEntity(token: [redacted], is_admin: 0, auth_data: [redacted])");
    EXPECT_EQ(TokenEntity::fromJson(json::parse(token.toJson().dump())), token);

    const DomainEntity domain{"a", "https://x", 0};
    EXPECT_EQ(domain.toJson().dump(), R"({"id":"a","domain":"https://x","status":0})");
    // The two absent members are left out of the JSON but appear as null in the text form.
    const SocksEntity open{"s", "h", "1080", std::nullopt, std::nullopt, 0};
    EXPECT_EQ(open.toJson().dump(), R"({"id":"s","domain":"h","port":"1080","status":0})");
    EXPECT_EQ(open.toString(), "SocksEntity(id: s, domain: h, port: 1080, username: null, password: null, status: 0)");
    EXPECT_EQ(StatsEntity({1, 2, 3, 4}).toString(), "StatsEntity(uplink: 1, downlink: 2, uplinkTotal: 3, downlinkTotal: 4)");

    // Each reply is paired with a text its error message must contain: one is no object, one lacks
    // auth_data, and one gives is_admin as the string "0" where a number is required.
    const std::vector<std::pair<json, std::string>> refused{
        {json::array(), "a sign-in answer must be an object"},
        {json{{"token", "t"}, {"is_admin", 0}}, "auth_data"},
        {json{{"token", "t"}, {"is_admin", "0"}, {"auth_data", "a"}}, "is_admin"},
    };
    for (const auto &[reply, named] : refused) {
        try {
            TokenEntity::fromJson(reply);
            // Reached only if fromJson accepted the reply.
            ADD_FAILURE() << reply.dump();
        } catch (const FormatError &e) {
            EXPECT_NE(std::string(e.what()).find(named), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(DomainEntity::fromJson(json{{"id", "a"}, {"domain", "d"}}), FormatError);
}
