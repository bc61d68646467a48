#pragma once

// The enumerations of the core's option set, with the texts they carry for the core
// ("key") and their member names. Where an enumeration has no key of its own, its key is
// the member name. Lookups by text answer nothing for an unknown text.

#include "core/utils/type_names.h"

#include <QList>
#include <QString>
#include <initializer_list>
#include <optional>

enum class ServiceMode { proxy, systemProxy, tun, tunService };
enum class IPv6Mode { disable, enable, prefer, only };
enum class DomainStrategy { auto_, preferIpv6, preferIpv4, ipv4Only, ipv6Only };
enum class TunImplementation { mixed, system, gvisor };
enum class MuxProtocol { h2mux, smux, yamux };
enum class WarpDetourMode { proxyOverWarp, warpOverProxy };
enum class RuleNetwork { tcpAndUdp, tcp, udp };
enum class RuleOutbound { proxy, bypass, block };

namespace singbox {
// The core's log levels. In a namespace because the application's own log scale is the
// global LogLevel.
enum class LogLevel { trace, debug, info, warn, error, fatal, panic };
}  // namespace singbox

// One row per member: the value, its member name and its key.
template <class E>
struct EnumMember {
    E value;
    const char *name;
    const char *key;
};

template <class E>
struct EnumTable;  // static const QList<EnumMember<E>> &members(); static QString typeName();

#define VARCEL_ENUM_TABLE(E, TypeText)                                            \
    template <>                                                                 \
    struct EnumTable<E> {                                                       \
        static const QList<EnumMember<E>> &members();                           \
        static QString typeName() { return QStringLiteral(TypeText); }          \
    };                                                                          \
    template <>                                                                 \
    struct TypeNameOf<E> {                                                      \
        static QString name() { return QStringLiteral(TypeText); }              \
    };

VARCEL_ENUM_TABLE(ServiceMode, "ServiceMode")
VARCEL_ENUM_TABLE(singbox::LogLevel, "LogLevel")
VARCEL_ENUM_TABLE(IPv6Mode, "IPv6Mode")
VARCEL_ENUM_TABLE(DomainStrategy, "DomainStrategy")
VARCEL_ENUM_TABLE(TunImplementation, "TunImplementation")
VARCEL_ENUM_TABLE(MuxProtocol, "MuxProtocol")
VARCEL_ENUM_TABLE(WarpDetourMode, "WarpDetourMode")
VARCEL_ENUM_TABLE(RuleNetwork, "RuleNetwork")
VARCEL_ENUM_TABLE(RuleOutbound, "RuleOutbound")
#undef VARCEL_ENUM_TABLE

template <class E>
concept TabledEnum = requires { EnumTable<E>::members(); };

template <TabledEnum E>
QList<E> enumValues() {
    QList<E> values;
    for (const auto &m : EnumTable<E>::members())
        values << m.value;
    return values;
}

// "systemProxy"
template <TabledEnum E>
QString memberName(E value) {
    for (const auto &m : EnumTable<E>::members())
        if (m.value == value)
            return QString::fromLatin1(m.name);
    return {};
}

namespace singbox {
// Generic code (a preference holder's view value) finds the log level's name by argument-
// dependent lookup, which searches only this namespace.
using ::memberName;
}  // namespace singbox

// "system-proxy"; the member name for enumerations without keys.
template <TabledEnum E>
QString enumKey(E value) {
    for (const auto &m : EnumTable<E>::members())
        if (m.value == value)
            return QString::fromLatin1(m.key);
    return {};
}

// "ServiceMode.systemProxy"
template <TabledEnum E>
QString textForm(E value) {
    return EnumTable<E>::typeName() + u'.' + memberName(value);
}

template <TabledEnum E>
std::optional<E> enumByName(const QString &name) {
    for (const auto &m : EnumTable<E>::members())
        if (name == QLatin1String(m.name))
            return m.value;
    return std::nullopt;
}

// The same, found by argument-dependent lookup from generic code (a preference set by name).
template <TabledEnum E>
std::optional<E> memberByName(const QString &name, E) {
    return enumByName<E>(name);
}

namespace singbox {
using ::memberByName;
}  // namespace singbox

template <TabledEnum E>
std::optional<E> enumByKey(const QString &key) {
    for (const auto &m : EnumTable<E>::members())
        if (key == QLatin1String(m.key))
            return m.value;
    return std::nullopt;
}

// The service modes offered on this platform, in menu order.
QList<ServiceMode> serviceModeChoices();
