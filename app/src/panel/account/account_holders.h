#pragma once


#include <chrono>

class AppContainer;

// Registers "accountInfo" and "updatePassword", both gone with their last lease.
void registerAccountHolders(AppContainer &container);
