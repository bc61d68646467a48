#pragma once

// The proxy state the screens watch: the sort choice, the running core's groups (throttled
// and sorted) with the two commands on them, and the member in use now.

#include "core/async/async_mutation.h"
#include "core/async/async_state.h"
#include "core/logger/logger.h"
#include "core/preferences/preferences_entry.h"
#include "features/proxy/proxy_entity.h"
#include "features/proxy/proxy_member_model.h"

#include <QCoroTask>
#include <QObject>
#include <QQmlEngine>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <memory>

class AppContainer;
class HapticService;
class PreferencesStore;
class ProxyRepository;
class ServiceRunning;

// Registers "proxiesOverview" (15 s linger) and "activeProxy" (20 s linger).
void registerProxyHolders(AppContainer &container);
