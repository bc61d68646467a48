#pragma once

#include "core/model/environment_value.h"

class AppContainer;

// Registers every holder that views lease by name, and the local database's schema. Other
// services need no registration: each is made by its type's static create(); tests put
// fakes in place with AppContainer::provide().
void registerProviders(AppContainer &container);
