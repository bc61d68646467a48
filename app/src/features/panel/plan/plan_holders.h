#pragma once

// The plan state the screens watch: the plans on sale, one plan with its offered periods,
// the payment methods and whether the user's plan is missing or over. Each is made by its
// first lease and goes with its last one; a new lease reads the panel again.

#include "features/panel/account/subscribe_entity.h"
#include "features/panel/plan/order_payment_method_entity.h"
#include "features/panel/plan/plan_display.h"
#include "features/panel/plan/plan_failure.h"
#include "features/panel/plan/user_plan_entity.h"
#include "features/panel/user/user_config_entity.h"
#include "features/panel/user/user_failure.h"

#include "core/async/async_state.h"
#include "core/logger/logger.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class AppContainer;
class CacheManager;
class PlanRepository;

// Registers "planList", "planDetail" (keyed by plan id), "paymentMethods" and "planExpired",
// none lingering.
void registerPlanHolders(AppContainer &container);
