// Posting texts to the client's ports through the port API handed to setupOnce.
#pragma once

#include "core_port_api.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace core {

class Ports {
public:
    static Ports& instance();

    // Keeps a copy of the API when it is usable; remembers a bad one so that the next
    // setup can refuse it. Answers "" or what is wrong with it.
    void install(const void* api);
    std::string problem() const;  // "" when a usable API is installed
    bool ready() const { return post_.load() != nullptr; }

    void resetForTests() {
        post_ = nullptr;
        state_ = 0;
    }

    // true when the text was queued for the port.
    bool post(int64_t port, const std::string& text) const;

private:
    std::atomic<int (*)(int64_t, const char*)> post_{nullptr};
    std::atomic<int> state_{0};  // 0 never given, 1 usable, 2 missing, 3 incompatible
};

inline Ports& ports() { return Ports::instance(); }

}  // namespace core
