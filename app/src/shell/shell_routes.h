#pragma once

// The Shell layer's pages: the navigation shell, the home, settings and the intro, with their
// rows of the route table and their typed routes.

#include "core/router/app_routes.h"

VARCEL_PLAIN_ROUTE(IndexRoute, "index")
VARCEL_PLAIN_ROUTE(UserSettingRoute, "userSetting")
VARCEL_PLAIN_ROUTE(IntroRoute, "intro")

namespace ShellRoutes {
RouteDefinition shell();
// The home comes first: pages of other layers open over it.
QList<RouteDefinition> pages();
}  // namespace ShellRoutes
