#pragma once

#include "core/singbox/model/proxy_type.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>

// One member of an outbound group; the latency in milliseconds as the core reports it.
struct SingboxOutboundGroupItem {
    QString tag;
    ProxyType type = ProxyType::unknown;
    qint64 urlTestDelay = 0;

    static SingboxOutboundGroupItem fromJson(const nlohmann::json &json);  // throws FormatError
    nlohmann::ordered_json toJson() const;
    QString toString() const;
    bool operator==(const SingboxOutboundGroupItem &) const = default;
};

// One outbound group with its members in the core's order.
struct SingboxOutboundGroup {
    QString tag;
    ProxyType type = ProxyType::unknown;
    QString selected;
    QList<SingboxOutboundGroupItem> items;

    static SingboxOutboundGroup fromJson(const nlohmann::json &json);  // throws FormatError
    // A list whose every element is a group object.
    static QList<SingboxOutboundGroup> listFromJson(const nlohmann::json &json);
    nlohmann::ordered_json toJson() const;
    QString toString() const;
    bool operator==(const SingboxOutboundGroup &) const = default;
};
