#pragma once

#include <memory>

class AppContainer;

// Whether the machine has a network at all. Only a definite "disconnected" counts: no
// backend, or an unknown state, lets calls through.
class NetworkStatus {
public:
    virtual ~NetworkStatus() = default;
    static std::unique_ptr<NetworkStatus> create(AppContainer &container);  // the platform's

    virtual bool isDisconnected() const = 0;
};
