#include "core/singbox/model/proxy_type.h"

namespace {
struct Row {
    ProxyType type;
    const char *name;
    const char *label;
};
const Row kRows[] = {
    {ProxyType::direct, "direct", "Direct"},
    {ProxyType::block, "block", "Block"},
    {ProxyType::dns, "dns", "DNS"},
    {ProxyType::socks, "socks", "SOCKS"},
    {ProxyType::http, "http", "HTTP"},
    {ProxyType::shadowsocks, "shadowsocks", "Shadowsocks"},
    {ProxyType::vmess, "vmess", "VMess"},
    {ProxyType::trojan, "trojan", "Trojan"},
    {ProxyType::naive, "naive", "Naive"},
    {ProxyType::wireguard, "wireguard", "WireGuard"},
    {ProxyType::hysteria, "hysteria", "Hysteria"},
    {ProxyType::tor, "tor", "Tor"},
    {ProxyType::ssh, "ssh", "SSH"},
    {ProxyType::shadowtls, "shadowtls", "ShadowTLS"},
    {ProxyType::shadowsocksr, "shadowsocksr", "ShadowsocksR"},
    {ProxyType::vless, "vless", "VLESS"},
    {ProxyType::tuic, "tuic", "TUIC"},
    {ProxyType::hysteria2, "hysteria2", "Hysteria2"},
    {ProxyType::selector, "selector", "Selector"},
    {ProxyType::urltest, "urltest", "URLTest"},
    {ProxyType::warp, "warp", "Warp"},
    {ProxyType::unknown, "unknown", "Unknown"},
};
}  // namespace

const QList<EnumMember<ProxyType>> &EnumTable<ProxyType>::members() {
    static const QList<EnumMember<ProxyType>> members = [] {
        QList<EnumMember<ProxyType>> m;
        for (const Row &row : kRows)
            m << EnumMember<ProxyType>{row.type, row.name, row.name};
        return m;
    }();
    return members;
}

QString proxyTypeLabel(ProxyType type) {
    for (const Row &row : kRows)
        if (row.type == type)
            return QString::fromLatin1(row.label);
    return {};
}

QList<ProxyType> proxyGroupValues() { return {ProxyType::selector, ProxyType::urltest}; }

bool isGroup(ProxyType type) { return proxyGroupValues().contains(type); }

ProxyType proxyTypeFromText(const QString &text) {
    return enumByName<ProxyType>(text.toLower()).value_or(ProxyType::unknown);
}
