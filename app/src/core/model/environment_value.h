#pragma once

#include "core/model/environment.h"

// The environment of the running build: start-up provides it (it has no create()).
struct EnvironmentValue {
    Environment value;
};
