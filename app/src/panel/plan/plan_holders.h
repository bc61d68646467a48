#pragma once

// The plan state the screens watch: the plans on sale, one plan with its offered periods,
// the payment methods and whether the user's plan is missing or over. Each is made by its
// first lease and goes with its last one; a new lease reads the panel again.

class AppContainer;

// Registers "planList", "planDetail" (keyed by plan id), "paymentMethod" and "planExpired",
// none lingering.
void registerPlanHolders(AppContainer &container);
