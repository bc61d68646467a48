#pragma once

// What the invitations screen watches: the overview with the user's panel settings as they
// were cached when the screen opened, the actions (new code, transfer, withdrawal) and the
// commission records page by page. Both holders go with the screen's last lease.


#include <chrono>

class AppContainer;

// Registers "recommend" and "addUserInvite", both gone with their last lease.
void registerRecommendHolders(AppContainer &container);
