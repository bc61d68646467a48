#pragma once

#include "core/model/environment.h"

class AppContainer;

// The environment of the running build: start-up provides it (it has no create()).
struct EnvironmentValue {
    Environment value;
};

// Registers every holder that views lease by name. Services need no registration: each is
// made by its type's static create(); tests put fakes in place with AppContainer::provide().
void registerProviders(AppContainer &container);
