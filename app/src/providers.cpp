#include "providers.h"

#include "app_schema.h"
#include "core/container/app_container.h"
#include "core/preferences/auto_dispose_preference.h"
#include "features/profile/profile_holders.h"
#include "features/proxy/proxy_holders.h"
#include "features/stats/stats_notifier.h"
#include "features/profile/profiles_update_notifier.h"
#include "features/panel/domain/domain_notifier.h"
#include "features/panel/emergency/emergency_notifier.h"
#include "features/panel/plan/plan_holders.h"
#include "features/panel/order/order_notifiers.h"
#include "features/panel/subscribe/subscribe_holders.h"
#include "features/panel/account/account_notifiers.h"
#include "features/panel/auth/auth_notifier.h"
#include "features/panel/recommend/recommend_notifiers.h"
#include "features/panel/notice/notice_list_notifier.h"
#include "features/panel/support/customer_service_notifier.h"
#include "features/panel/forgot/forgot_notifier.h"
#include "features/panel/register/register_notifier.h"
#include "features/panel/user/gust_config_notifier.h"
#include "features/intro/intro_notifier.h"

void registerProviders(AppContainer &c) {
    // The tables of the features that keep rows in the local database (AppDatabase::create).
    c.provide<DatabaseSchema>([](AppContainer &) { return std::make_unique<DatabaseSchema>(appSchema()); });
    // Read by the connect button before it shows the experimental-feature notice.
    registerAutoDisposePreference<bool>(c, QStringLiteral("disable_experimental_feature_notice"), false);
    // Completed by the intro's start button.
    registerAutoDisposePreference<bool>(c, QStringLiteral("intro_completed"), false);
    registerProfileHolders(c);
    registerProfilesUpdateHolder(c);
    registerProxyHolders(c);
    registerStatsHolder(c);
    registerDomainHolder(c);
    registerEmergencyHolder(c);
    registerPlanHolders(c);
    registerOrderHolders(c);
    registerSubscribeHolders(c);
    registerAccountHolders(c);
    registerAuthHolder(c);
    registerRecommendHolders(c);
    registerNoticeHolders(c);
    registerCustomerServiceHolder(c);
    registerIntroHolder(c);
    registerGustConfigHolder(c);
    registerRegisterHolder(c);
    registerForgotHolder(c);
}
