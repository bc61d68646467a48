#include "core/container/holders.h"
#include "core/preferences/preferences_notifier.h"
#include "shell/intro/intro_notifier.h"
#include "panel/account/account_notifiers.h"
#include "panel/auth/auth_notifier.h"
#include "panel/domain/domain_notifier.h"
#include "panel/emergency/emergency_notifier.h"
#include "panel/forgot/forgot_notifier.h"
#include "panel/notice/notice_list_notifier.h"
#include "panel/order/order_notifiers.h"
#include "panel/plan/payment_method_notifier.h"
#include "panel/plan/plan_detail_notifier.h"
#include "panel/plan/plan_expired_notifier.h"
#include "panel/plan/plan_list_notifier.h"
#include "panel/recommend/recommend_notifiers.h"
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
    Holders::Holder holder;
    const char *name;
    const QMetaObject *type;
    QVariant key;
};

template <class T>
HolderRow rowOf(Holders::Holder holder, QVariant key = {}) {
    return {holder, T::kHolder, &T::staticMetaObject, std::move(key)};
}

const QList<HolderRow> &holderRows() {
    static const QList<HolderRow> rows = {
        rowOf<AccountInfoNotifier>(Holders::AccountInfo),
        rowOf<ActiveProxyNotifier>(Holders::ActiveProxy),
        rowOf<AddProfile>(Holders::AddProfile),
        rowOf<AddUserInvite>(Holders::AddUserInvite),
        rowOf<AuthNotifier>(Holders::Auth),
        rowOf<CustomerServiceNotifier>(Holders::CustomerService),
        {Holders::DisableExperimentalFeatureNotice, "disable_experimental_feature_notice",
         &PreferenceHolder::staticMetaObject, {}},
        rowOf<DomainNotifier>(Holders::Domain),
        rowOf<EmergencyNotifier>(Holders::Emergency),
        rowOf<ForegroundProfilesUpdateNotifier>(Holders::ForegroundProfilesUpdate),
        rowOf<ForgotSendEmailNotifier>(Holders::ForgotSendEmail),
        rowOf<GustConfigNotifier>(Holders::GustConfig),
        rowOf<IntroNotifier>(Holders::Intro),
        {Holders::IntroCompleted, "intro_completed", &PreferenceHolder::staticMetaObject, {}},
        rowOf<NoticeListNotifier>(Holders::NoticeList),
        rowOf<OrderNotifier>(Holders::Order),
        rowOf<OrderDetailNotifier>(Holders::OrderDetail, QStringLiteral("T1")),
        rowOf<OrderListNotifier>(Holders::OrderList),
        rowOf<OrderPackageNotifier>(Holders::OrderPackage),
        rowOf<PaymentMethodNotifier>(Holders::PaymentMethod),
        rowOf<PlanDetailNotifier>(Holders::PlanDetail, 1),
        rowOf<PlanExpiredNotifier>(Holders::PlanExpired),
        rowOf<PlanListNotifier>(Holders::PlanList),
        rowOf<PollingSubscribeNotifier>(Holders::PollingSubscribe),
        rowOf<ProfilesOverviewNotifier>(Holders::ProfilesOverview),
        rowOf<ProxiesOverviewNotifier>(Holders::ProxiesOverview),
        rowOf<RecommendNotifier>(Holders::Recommend),
        rowOf<RegisterNotifier>(Holders::Register),
        rowOf<StatsNotifier>(Holders::Stats),
        rowOf<SubscribeNotifier>(Holders::Subscribe),
        rowOf<UpdatePasswordNotifier>(Holders::UpdatePassword),
    };
    return rows;
}

// The app's container as start-up builds it, against the local panel; no view is loaded.
struct HoldersTest : PanelViewFixture, ::testing::Test {};

TEST_F(HoldersTest, EachValueStandsForItsHoldersRegisteredNameAndNoneForNothing) {
    const QMetaEnum values = QMetaEnum::fromType<Holders::Holder>();
    QSet<int> covered;
    for (const HolderRow &row : holderRows()) {
        SCOPED_TRACE(values.valueToKey(row.holder));
        EXPECT_EQ(Holders::name(row.holder), QString::fromLatin1(row.name));
        EXPECT_FALSE(covered.contains(row.holder));
        covered << row.holder;
    }
    EXPECT_EQ(Holders::name(Holders::None), QString());
    EXPECT_EQ(Holders::name(Holders::Holder(values.keyCount() + 100)), QString());
    // A value added to the enumeration needs its row above.
    for (int i = 0; i < values.keyCount(); ++i)
        if (values.value(i) != Holders::None)
            EXPECT_TRUE(covered.contains(values.value(i))) << values.key(i);
}

TEST_F(HoldersTest, EachValueLeasesItsHolderFromTheAppsContainer) {
    const QMetaEnum values = QMetaEnum::fromType<Holders::Holder>();
    for (const HolderRow &row : holderRows()) {
        SCOPED_TRACE(values.valueToKey(row.holder));
        HolderLease lease;
        try {
            lease = container.lease(Holders::name(row.holder), row.key);
        } catch (const std::exception &e) {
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
