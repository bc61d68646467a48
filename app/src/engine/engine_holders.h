#pragma once

#include "core/container/holders.h"

// The holders the Engine layer's views lease (see core/container/holders.h).
namespace EngineHolders {
Q_NAMESPACE
QML_ELEMENT

enum Holder {
    ActiveProxy = 100,
    AddProfile,
    DisableExperimentalFeatureNotice,
    ForegroundProfilesUpdate,
    ProfilesOverview,
    ProxiesOverview,
    Stats,
};
Q_ENUM_NS(Holder)

void describe();
}  // namespace EngineHolders
