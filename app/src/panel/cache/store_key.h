#pragma once

#include <QString>

// The fixed names of what the panel client keeps between runs. Two of them are not cache
// entries but the fixed profile ids of the proxy engine.
enum class StoreKey { token, email, password, user, userConfig, subscribe, baseUrl, subscribeDataHash, socks, autoProfileId };

// "StoreKey." and the member name.
QString storeKeyText(StoreKey key);
