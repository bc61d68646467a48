/*
 * Builds the Engine layer's two route rows; only the proxies list is given `home`, while
 * "/proxies" leaves that argument out.
 */
#include "engine/engine_routes.h"

QList<RouteDefinition> EngineRoutes::pages(const char *home) {
    return {
        Routes::inShell(ProxiesPageRoute::key, "/index/proxies-list", "Proxies page", PageKind::fullScreen,
                        "engine/proxy/ProxiesPage.qml", home),
        Routes::inShell(ProxiesRoute::key, "/proxies", "Proxies", PageKind::noTransition,
                        "engine/proxy/ProxiesOverviewPage.qml"),
    };
}
