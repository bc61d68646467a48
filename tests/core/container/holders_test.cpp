/*
 * Compares one table of holder values with two views of them: what Holders reports for a value,
 * and what the app's container hands out for that value's name. The first test goes from value to
 * name and family flag, then walks the enumerations of the three layers to prove the table is
 * complete. The second leases by the name Holders gives, so it depends on the lookup the first
 * test checks. Both tests read the same table, so a row added there is covered by both.
 */
#include "core/container/holders.h"
#include "engine/engine_holders.h"
#include "panel/panel_holders.h"
#include "shell/shell_holders.h"
#include "core/preferences/preferences_notifier.h"
#include "shell/intro/intro_notifier.h"
#include "panel/account/account_info_notifier.h"
#include "panel/account/update_password_notifier.h"
#include "panel/auth/auth_notifier.h"
#include "panel/domain/domain_notifier.h"
#include "panel/emergency/emergency_notifier.h"
#include "panel/forgot/forgot_notifier.h"
#include "panel/notice/notice_list_notifier.h"
#include "panel/order/order_notifier.h"
#include "panel/order/order_package_notifier.h"
#include "panel/order/order_list_notifier.h"
#include "panel/order/order_detail_notifier.h"
#include "panel/plan/payment_method_notifier.h"
#include "panel/plan/plan_detail_notifier.h"
#include "panel/plan/plan_expired_notifier.h"
#include "panel/plan/plan_list_notifier.h"
#include "panel/recommend/recommend_notifier.h"
#include "panel/recommend/add_user_invite.h"
#include "panel/register/register_notifier.h"
#include "panel/subscribe/polling_subscribe_notifier.h"
#include "panel/subscribe/subscribe_notifier.h"
#include "panel/support/customer_service_notifier.h"
#include "panel/user/gust_config_notifier.h"
#include "engine/profile/add_profile.h"
#include "engine/profile/profiles_overview_notifier.h"
#include "engine/profile/profiles_update_notifier.h"
#include "engine/proxy/active_proxy_notifier.h"
#include "engine/proxy/proxies_overview_notifier.h"
#include "engine/stats/stats_notifier.h"
#include "views/panel_view_fixture.h"

#include <QMetaEnum>
#include <gtest/gtest.h>

namespace {

// Every value views may lease: the registered name it must stand for, the type of holder
// that name gives, and the key the holder needs, if any.
struct HolderRow {
    int holder;
    const char *name;
    // The leased object must be of this class or of one derived from it.
    const QMetaObject *type;
    // An invalid QVariant means that the holder takes no key. The first test compares this with
    // Holders::isFamily(), so a key given or left out by mistake fails there.
    QVariant key;
};

// The expected name comes from the class's own kHolder, so the row checks that the enumeration
// value and the class agree. T needs a static meta-object, whose class name the lease test
// compares with.
template <class T>
HolderRow rowOf(int holder, QVariant key = {}) {
    return {holder, T::kHolder, &T::staticMetaObject, std::move(key)};
}

// Built once, on first use. The two preference rows are spelled out because they share the class
// PreferenceHolder under different names, so the name cannot come from the class as rowOf() takes
// it. The family rows differ in key type: order details take a string, plan details an integer.
const QList<HolderRow> &holderRows() {
    static const QList<HolderRow> rows = {
        rowOf<AccountInfoNotifier>(PanelHolders::AccountInfo),
        rowOf<ActiveProxyNotifier>(EngineHolders::ActiveProxy),
        rowOf<AddProfile>(EngineHolders::AddProfile),
        rowOf<AddUserInvite>(PanelHolders::AddUserInvite),
        rowOf<AuthNotifier>(PanelHolders::Auth),
        rowOf<CustomerServiceNotifier>(PanelHolders::CustomerService),
        {EngineHolders::DisableExperimentalFeatureNotice, "disable_experimental_feature_notice",
         &PreferenceHolder::staticMetaObject, {}},
        rowOf<DomainNotifier>(PanelHolders::Domain),
        rowOf<EmergencyNotifier>(PanelHolders::Emergency),
        rowOf<ForegroundProfilesUpdateNotifier>(EngineHolders::ForegroundProfilesUpdate),
        rowOf<ForgotSendEmailNotifier>(PanelHolders::ForgotSendEmail),
        rowOf<GustConfigNotifier>(PanelHolders::GustConfig),
        rowOf<IntroNotifier>(ShellHolders::Intro),
        {ShellHolders::IntroCompleted, "intro_completed", &PreferenceHolder::staticMetaObject, {}},
        rowOf<NoticeListNotifier>(PanelHolders::NoticeList),
        rowOf<OrderNotifier>(PanelHolders::Order),
        rowOf<OrderDetailNotifier>(PanelHolders::OrderDetail, QStringLiteral("T1")),
        rowOf<OrderListNotifier>(PanelHolders::OrderList),
        rowOf<OrderPackageNotifier>(PanelHolders::OrderPackage),
        rowOf<PaymentMethodNotifier>(PanelHolders::PaymentMethod),
        rowOf<PlanDetailNotifier>(PanelHolders::PlanDetail, 1),
        rowOf<PlanExpiredNotifier>(PanelHolders::PlanExpired),
        rowOf<PlanListNotifier>(PanelHolders::PlanList),
        rowOf<PollingSubscribeNotifier>(PanelHolders::PollingSubscribe),
        rowOf<ProfilesOverviewNotifier>(EngineHolders::ProfilesOverview),
        rowOf<ProxiesOverviewNotifier>(EngineHolders::ProxiesOverview),
        rowOf<RecommendNotifier>(PanelHolders::Recommend),
        rowOf<RegisterNotifier>(PanelHolders::Register),
        rowOf<StatsNotifier>(EngineHolders::Stats),
        rowOf<SubscribeNotifier>(PanelHolders::Subscribe),
        rowOf<UpdatePasswordNotifier>(PanelHolders::UpdatePassword),
    };
    return rows;
}

// The app's container as start-up builds it, against the local panel; no view is loaded.
struct HoldersTest : PanelViewFixture, ::testing::Test {};

// Every layer's holder values, by their keys.
QList<QMetaEnum> holderEnums() {
    return {QMetaEnum::fromType<EngineHolders::Holder>(), QMetaEnum::fromType<PanelHolders::Holder>(),
            QMetaEnum::fromType<ShellHolders::Holder>()};
}

// Gives failure messages a readable name. valueToKey() returns null for a value its enumeration
// lacks, so the layers are tried in turn and the first match wins. A value found in none is shown
// as its number: 99 would read "99".
QByteArray keyOf(int holder) {
    for (const QMetaEnum &values : holderEnums())
        if (const char *key = values.valueToKey(holder))
            return key;
    return QByteArray::number(holder);
}

TEST_F(HoldersTest, EachValueStandsForItsHoldersRegisteredNameAndNoneForNothing) {
    // Holds plain integers across the layers, so it catches both a row listed twice and two layers
    // that use the same number.
    QSet<int> covered;
    for (const HolderRow &row : holderRows()) {
        SCOPED_TRACE(keyOf(row.holder).constData());
        EXPECT_EQ(Holders::name(row.holder), QString::fromLatin1(row.name));
        // A family holder is leased with a key, and only a family's row gives one.
        EXPECT_EQ(Holders::isFamily(row.holder), row.key.isValid());
        EXPECT_FALSE(covered.contains(row.holder));
        covered << row.holder;
    }
    // A value without a holder gives an empty name and not an error. 99 stands here for a number
    // that no holder has.
    EXPECT_EQ(Holders::name(Holders::None), QString());
    EXPECT_EQ(Holders::name(99), QString());
    // A value added to a layer's enumeration needs its row above.
    for (const QMetaEnum &values : holderEnums())
        for (int i = 0; i < values.keyCount(); ++i)
            EXPECT_TRUE(covered.contains(values.value(i))) << values.key(i);
}

TEST_F(HoldersTest, EachValueLeasesItsHolderFromTheAppsContainer) {
    for (const HolderRow &row : holderRows()) {
        SCOPED_TRACE(keyOf(row.holder).constData());
        // Declared outside the try block so that the lease lasts through the checks below. It ends
        // with each round, before the next holder is leased.
        HolderLease lease;
        try {
            lease = container.lease(Holders::name(row.holder), row.key);
        } catch (const std::exception &e) {
            // An exception is recorded and the loop moves on, so one holder that cannot be built
            // does not hide the result of the others. A null object, in contrast, ends the test,
            // since the check after it would dereference it.
            ADD_FAILURE() << e.what();
            continue;
        }
        ASSERT_NE(lease.object(), nullptr);
        EXPECT_TRUE(lease.object()->inherits(row.type->className())) << lease.object()->metaObject()->className();
    }
    // A name that is no holder's fails as it did: the container knows no such holder.
    EXPECT_THROW(container.lease(QStringLiteral("nowhere")), std::logic_error);
}

}  // namespace
