#pragma once

// The proxy state the screens watch: the sort choice, the running core's groups (throttled
// and sorted) with the two commands on them, and the member in use now.

class AppContainer;

// Registers "proxiesOverview" (15 s linger) and "activeProxy" (20 s linger).
void registerProxyHolders(AppContainer &container);
