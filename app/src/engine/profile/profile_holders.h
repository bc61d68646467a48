#pragma once

// The profile state holders the screens and the panel client use: the active profile, the
// profiles list with selection, and adding a profile from a link or pasted content.

class AppContainer;

// Registers "addProfile" (60 s linger) and "profilesOverview" (the order it lists by is fixed).
void registerProfileHolders(AppContainer &container);
