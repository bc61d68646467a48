#pragma once

#include "core/model/environment_value.h"

class AppContainer;

// Registers every holder that views lease by name and the local database's schema, and
// wires the layers into Core (wireLayers). Other services need no registration: each is made
// by its type's static create(); tests put fakes in place with AppContainer::provide().
void registerProviders(AppContainer &container);

// Downloads go through the core's mixed port, following the "mixed-port" option, only while
// connected: the connection, once made, tells the HTTP client. Part of registerProviders.
void routeDownloadsThroughTheConnection(AppContainer &container);
