#pragma once

// The Engine layer's pages: their rows of the route table and their typed routes.

#include "core/router/app_routes.h"

VARCEL_PLAIN_ROUTE(ProxiesPageRoute, "proxiesPage")
VARCEL_PLAIN_ROUTE(ProxiesRoute, "proxies")

namespace EngineRoutes {
// `home` is the key of the page the proxies list opens over.
QList<RouteDefinition> pages(const char *home);
}  // namespace EngineRoutes
