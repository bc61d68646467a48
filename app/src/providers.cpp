/*
 * Fills the container: the layer wiring comes first, then the factories for the connection, the
 * database schema and two stored flags, then the holders of the features. The connection's factory
 * also links it to the HTTP client, which takes its proxy port from the mixed-port option and asks
 * the connection whether it is up.
 */
#include "providers.h"

#include <QPointer>

#include "app_schema.h"
#include "layers_wiring.h"
#include "core/container/app_container.h"
#include "core/http_client/app_http_client.h"
#include "core/preferences/auto_dispose_preference.h"
#include "engine/config_option/config_options.h"
#include "engine/connection/connection_notifier.h"
#include "engine/profile/profile_holders.h"
#include "engine/proxy/proxy_holders.h"
#include "engine/stats/stats_notifier.h"
#include "engine/profile/profiles_update_notifier.h"
#include "panel/domain/domain_notifier.h"
#include "panel/emergency/emergency_notifier.h"
#include "panel/plan/plan_holders.h"
#include "panel/order/order_holders.h"
#include "panel/subscribe/subscribe_holders.h"
#include "panel/account/account_holders.h"
#include "panel/auth/auth_notifier.h"
#include "panel/recommend/recommend_holders.h"
#include "panel/notice/notice_list_notifier.h"
#include "panel/support/customer_service_notifier.h"
#include "panel/forgot/forgot_notifier.h"
#include "panel/register/register_notifier.h"
#include "panel/user/gust_config_notifier.h"
#include "shell/intro/intro_notifier.h"

void routeDownloadsThroughTheConnection(AppContainer &c) {
    // The body runs when the connection is made, so until then the client has neither a port nor a
    // connected source from this function.
    c.provide<ConnectionNotifier>([](AppContainer &c) {
        auto connection = ConnectionNotifier::create(c);
        auto &http = c.get<AppHttpClient>();
        auto &mixedPort = c.get<ConfigOptions>().mixedPort;
        // The signal below reports only later changes, so the current port is handed over once
        // here.
        http.setProxyPort(int(mixedPort.value()));
        // The client is the context object, so the slot is dropped when the client is destroyed.
        QObject::connect(&mixedPort, &PreferenceHolder::changed, &http,
                         [&http, &mixedPort] { http.setProxyPort(int(mixedPort.value())); });
        // The client keeps the closure below and could outlive the connection; the guarded pointer
        // then turns null and the answer becomes false instead of reading a destroyed object.
        QPointer<ConnectionNotifier> made(connection.get());
        http.setConnectedSource([made] { return made && made->isConnected(); });
        return connection;
    });
}

void registerProviders(AppContainer &c) {
    wireLayers();
    routeDownloadsThroughTheConnection(c);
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
