/*
 * Joins the engine, panel and shell layers at startup: their pages go into one route table, then
 * each layer describes its holders.
 */
#include "layers_wiring.h"

#include "core/container/holders.h"
#include "engine/engine_holders.h"
#include "engine/engine_routes.h"
#include "panel/panel_holders.h"
#include "panel/panel_routes.h"
#include "shell/shell_holders.h"
#include "shell/shell_routes.h"

namespace {
// The pages of all three layers must be in the list before it is moved into the table, which is
// installed as a whole.
void installRoutes() {
    QList<RouteDefinition> pages = ShellRoutes::pages();
    pages.append(EngineRoutes::pages(IndexRoute::key));
    pages.append(PanelRoutes::pages());
    Routes::install(RouteTable{
        .shell = ShellRoutes::shell(),
        .pages = std::move(pages),
        .tabs = {IndexRoute::key, SubscriptionPageRoute::key, NoticePageRoute::key, UserOrderPageRoute::key,
                 UserSettingRoute::key, ChangePasswordPageRoute::key, RecommendPageRoute::key},
        .signIn = LoginRoute::key,
        .signedOut = {RegisterRoute::key, ForgotRoute::key},
        // The terms are read before an account exists (sign-up) and before the intro is done.
        .openToAll = {UserTermsPageRoute::key, ServiceTermsPageRoute::key},
        .intro = IntroRoute::key,
        .home = IndexRoute::key,
    });
}
}  // namespace

void wireLayers() {
    // The installed route table marks the wiring as done, so a repeated call changes neither
    // routes nor holders.
    if (Routes::installed())
        return;
    installRoutes();
    EngineHolders::describe();
    PanelHolders::describe();
    ShellHolders::describe();
}
