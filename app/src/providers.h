#pragma once

#include "core/model/environment.h"

class AppContainer;

// The environment of the running build. Its own provider fails: start-up fixes it.
struct EnvironmentValue {
    Environment value;
};

// Registers the default factory of every application-wide service. Tests call this and
// then put fakes in place with AppContainer::provide().
void registerProviders(AppContainer &container);
