// Opening a connection to a destination through one outbound: direct, block, socks
// (SOCKS5, optional user and password), http (CONNECT) and, through the SOCKS5 inbound
// the v2ray child keeps for each, the outbounds it carries. Other protocols are listed
// and selectable but cannot carry traffic here.
#pragma once

#include "net.h"
#include "router.h"

#include <string>

namespace core {

enum class DialFailure { none, blocked, unsupported, refused, unreachable, timedOut, proxyRefused, stopped };

struct DialOutcome {
    int fd = -1;
    DialFailure failure = DialFailure::none;
    std::string error;     // readable, without credentials
    std::string leftover;  // bytes the upstream sent after its handshake
};

bool canForward(const OutboundSpec& outbound);

DialOutcome dialThrough(const OutboundSpec& outbound, const std::string& host, int port, const Deadline& deadline,
                        const StopSignal* stop);

}  // namespace core
