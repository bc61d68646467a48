#pragma once

class AppContainer;

// Registers "subscribe" and "pollingSubscribe" (no linger).
void registerSubscribeHolders(AppContainer &container);
