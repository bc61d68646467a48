/*
 * Builds the Shell layer's route definitions: the shell itself, the home and settings pages inside
 * it, and the intro at top level, outside it.
 */
#include "shell/shell_routes.h"

RouteDefinition ShellRoutes::shell() { return Routes::shellOf("shell/navigation/ShellPage.qml"); }

QList<RouteDefinition> ShellRoutes::pages() {
    return {
        Routes::inShell(IndexRoute::key, "/index", "Index", PageKind::noTransition, "shell/home/IndexPage.qml"),
        Routes::inShell(UserSettingRoute::key, "/setting", "User Setting page", PageKind::fullScreen,
                        "shell/settings/UserSettingPage.qml"),
        Routes::topLevel(IntroRoute::key, "/intro", "Intro", "shell/intro/IntroPage.qml"),
    };
}
