/*
 * Offers the one function that adds the subscription holders to an AppContainer; the container is
 * only forward-declared here, since a reference parameter does not need its full type.
 */
#pragma once

#include "features/panel/account/subscribe_entity.h"
#include "features/panel/subscribe/subscribe_repository.h"
#include "features/profile/profile_path_resolver.h"

#include "core/async/async_mutation.h"
#include "core/async/async_state.h"
#include "core/async/turn_gate.h"
#include "core/logger/logger.h"

#include <QCoroTask>
#include <QObject>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppContainer;
class AppHttpClient;
class CacheManager;
class TranslationsProvider;

// Registers "subscribe" and "pollingSubscribe" (no linger).
void registerSubscribeHolders(AppContainer &container);
