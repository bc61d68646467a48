/*
 * Keeps the client's post function and a state number that explains its absence: install fills
 * both from an untyped struct, problem words the state, and post sends through the function or
 * answers false.
 */
#include "port.h"

namespace core {

Ports& Ports::instance() {
    // Allocated once and not deleted, so a thread still posting while the process exits does not
    // meet a destroyed object.
    static Ports* p = new Ports();
    return *p;
}

void Ports::install(const void* api) {
    if (api == nullptr) {
        state_ = 2;
        post_ = nullptr;
        return;
    }
    // Read the header fields first: an older, smaller struct must not be read past its end.
    const auto* header = static_cast<const uint32_t*>(api);
    uint32_t version = header[0];
    uint32_t size = header[1];
    if (version != CORE_PORT_API_VERSION || size < sizeof(CorePortApi)) {
        state_ = 3;
        post_ = nullptr;
        return;
    }
    const auto* full = static_cast<const CorePortApi*>(api);
    if (full->post == nullptr) {
        state_ = 3;
        post_ = nullptr;
        return;
    }
    post_ = full->post;
    state_ = 1;
}

std::string Ports::problem() const {
    switch (state_.load()) {
        case 1: return {};
        case 0:
        case 2: return "the port API is missing: call setupOnce with the port API before setup";
        default: return "the port API is incompatible: expected version 1 with a post function";
    }
}

bool Ports::post(int64_t port, const std::string& text) const {
    // A single load serves both the check and the call, so a concurrent install cannot null the
    // pointer in between.
    auto fn = post_.load();
    if (fn == nullptr) return false;
    return fn(port, text.c_str()) == 1;
}

}  // namespace core
