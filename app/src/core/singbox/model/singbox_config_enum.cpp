#include "core/singbox/model/singbox_config_enum.h"

const QList<EnumMember<ServiceMode>> &EnumTable<ServiceMode>::members() {
    static const QList<EnumMember<ServiceMode>> m{{ServiceMode::proxy, "proxy", "proxy"},
                                                  {ServiceMode::systemProxy, "systemProxy", "system-proxy"},
                                                  {ServiceMode::tun, "tun", "vpn"},
                                                  {ServiceMode::tunService, "tunService", "vpn-service"}};
    return m;
}

const QList<EnumMember<singbox::LogLevel>> &EnumTable<singbox::LogLevel>::members() {
    using L = singbox::LogLevel;
    static const QList<EnumMember<L>> m{{L::trace, "trace", "trace"}, {L::debug, "debug", "debug"},
                                        {L::info, "info", "info"},    {L::warn, "warn", "warn"},
                                        {L::error, "error", "error"}, {L::fatal, "fatal", "fatal"},
                                        {L::panic, "panic", "panic"}};
    return m;
}

const QList<EnumMember<IPv6Mode>> &EnumTable<IPv6Mode>::members() {
    static const QList<EnumMember<IPv6Mode>> m{{IPv6Mode::disable, "disable", "ipv4_only"},
                                               {IPv6Mode::enable, "enable", "prefer_ipv4"},
                                               {IPv6Mode::prefer, "prefer", "prefer_ipv6"},
                                               {IPv6Mode::only, "only", "ipv6_only"}};
    return m;
}

const QList<EnumMember<DomainStrategy>> &EnumTable<DomainStrategy>::members() {
    static const QList<EnumMember<DomainStrategy>> m{{DomainStrategy::auto_, "auto", ""},
                                                     {DomainStrategy::preferIpv6, "preferIpv6", "prefer_ipv6"},
                                                     {DomainStrategy::preferIpv4, "preferIpv4", "prefer_ipv4"},
                                                     {DomainStrategy::ipv4Only, "ipv4Only", "ipv4_only"},
                                                     {DomainStrategy::ipv6Only, "ipv6Only", "ipv6_only"}};
    return m;
}

const QList<EnumMember<TunImplementation>> &EnumTable<TunImplementation>::members() {
    static const QList<EnumMember<TunImplementation>> m{{TunImplementation::mixed, "mixed", "mixed"},
                                                        {TunImplementation::system, "system", "system"},
                                                        {TunImplementation::gvisor, "gvisor", "gvisor"}};
    return m;
}

const QList<EnumMember<MuxProtocol>> &EnumTable<MuxProtocol>::members() {
    static const QList<EnumMember<MuxProtocol>> m{{MuxProtocol::h2mux, "h2mux", "h2mux"},
                                                  {MuxProtocol::smux, "smux", "smux"},
                                                  {MuxProtocol::yamux, "yamux", "yamux"}};
    return m;
}

const QList<EnumMember<WarpDetourMode>> &EnumTable<WarpDetourMode>::members() {
    static const QList<EnumMember<WarpDetourMode>> m{
        {WarpDetourMode::proxyOverWarp, "proxyOverWarp", "proxy_over_warp"},
        {WarpDetourMode::warpOverProxy, "warpOverProxy", "warp_over_proxy"}};
    return m;
}

const QList<EnumMember<RuleNetwork>> &EnumTable<RuleNetwork>::members() {
    static const QList<EnumMember<RuleNetwork>> m{
        {RuleNetwork::tcpAndUdp, "tcpAndUdp", ""}, {RuleNetwork::tcp, "tcp", "tcp"}, {RuleNetwork::udp, "udp", "udp"}};
    return m;
}

const QList<EnumMember<RuleOutbound>> &EnumTable<RuleOutbound>::members() {
    static const QList<EnumMember<RuleOutbound>> m{{RuleOutbound::proxy, "proxy", "proxy"},
                                                   {RuleOutbound::bypass, "bypass", "bypass"},
                                                   {RuleOutbound::block, "block", "block"}};
    return m;
}

QList<ServiceMode> serviceModeChoices() { return {ServiceMode::systemProxy, ServiceMode::tun}; }
