#pragma once

// The profile state holders the screens and the panel client use: the active profile, the
// profiles list with selection, and adding a profile from a link or pasted content.

#include "core/async/async_mutation.h"
#include "core/async/async_state.h"
#include "core/http_client/app_http_client.h"
#include "core/logger/logger.h"
#include "features/profile/profile_download.h"
#include "features/profile/profile_entity.h"
#include "features/profile/profile_failure.h"
#include "features/profile/profile_importer.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class ActiveProfileSelector;
class AppContainer;
class ProfileRepository;

// Registers "addProfile" (60 s linger) and "profilesOverview" (the order it lists by is fixed).
void registerProfileHolders(AppContainer &container);
