#pragma once

#include "core/singbox/model/singbox_config_enum.h"

// The kinds of outbound the core reports, with their display labels.
enum class ProxyType {
    direct, block, dns, socks, http, shadowsocks, vmess, trojan, naive, wireguard, hysteria,
    tor, ssh, shadowtls, shadowsocksr, vless, tuic, hysteria2, selector, urltest, warp, unknown
};

template <>
struct EnumTable<ProxyType> {
    static const QList<EnumMember<ProxyType>> &members();  // key: the member name
    static QString typeName() { return QStringLiteral("ProxyType"); }
};
template <> struct TypeNameOf<ProxyType> { static QString name() { return QStringLiteral("ProxyType"); } };

QString proxyTypeLabel(ProxyType type);  // "Shadowsocks", "URLTest"
QList<ProxyType> proxyGroupValues();     // selector, urltest
bool isGroup(ProxyType type);
// A core text, compared lower-cased to the member names; anything else is unknown.
ProxyType proxyTypeFromText(const QString &text);
