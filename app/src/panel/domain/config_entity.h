#pragma once

// The operator's bootstrap document and the core configuration of the emergency route made
// from it.

#include "panel/domain/domain_failure.h"
#include "core/utils/json_record.h"
#include "core/utils/result.h"

#include <QList>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// One candidate panel address. Every member is required.
struct DomainEntity {
    QString id;
    QString domain;
    qint64 status = 0;  // 0: usable

    static const json_record::Table<DomainEntity> &jsonTable();
    // Throws FormatError naming a missing member or one of the wrong kind.
    static DomainEntity fromJson(const nlohmann::json &json);
    nlohmann::ordered_json toJson() const { return json_record::write(*this, jsonTable()); }
    // "DomainEntity(id: a, domain: https://x, status: 0)"
    QString toString() const { return json_record::text(QStringLiteral("DomainEntity"), *this, jsonTable()); }
    bool operator==(const DomainEntity &) const = default;
};

// One server of the emergency route. The port is the decimal text the document carries.
struct SocksEntity {
    QString id;
    QString domain;
    QString port;
    std::optional<QString> username;
    std::optional<QString> password;
    qint64 status = 0;  // carried, not tested

    static const json_record::Table<SocksEntity> &jsonTable();
    static SocksEntity fromJson(const nlohmann::json &json);
    // Absent credentials are left out.
    nlohmann::ordered_json toJson() const { return json_record::write(*this, jsonTable()); }
    // The credentials never show: "SocksEntity(id: s1, domain: h, port: 1080, username:
    // [redacted], password: [redacted], status: 0)" ("null" for an absent one).
    QString toString() const { return json_record::text(QStringLiteral("SocksEntity"), *this, jsonTable()); }
    bool operator==(const SocksEntity &) const = default;
};

// The document: every member may be absent or null.
struct ConfigEntity {
    std::optional<QList<DomainEntity>> dynamicDomains;
    std::optional<QList<SocksEntity>> socksConfigs;
    std::optional<nlohmann::ordered_json> codeConfigs;  // an object, in document order

    static constexpr int kDepthLimit = 32;

    // The decoded document text. Throws FormatError when it is not a JSON object (nested at
    // most kDepthLimit levels) or a member is of the wrong kind; no message quotes the text.
    static ConfigEntity fromText(const QString &text);

    // The first entry with status 0 whose address is http or https.
    std::optional<DomainEntity> usableDomain() const;
};

// One outbound of the emergency configuration; absent members are left out.
struct OutboundConfig {
    QString tag;
    QString type;
    std::optional<QString> server;
    std::optional<int> serverPort;
    std::optional<QString> username;
    std::optional<QString> password;

    nlohmann::ordered_json toJson() const;
    bool operator==(const OutboundConfig &) const = default;
};

// The core configuration of the emergency route: "direct", "block" and "dns-out", then one
// SOCKS outbound per server in document order.
struct SocksConfigEntity {
    QList<OutboundConfig> outbounds;

    // The server without a leading "https://" or "http://"; the port 1 to 65535 in decimal
    // digits only, else the failure names the entry.
    static Result<SocksConfigEntity, DomainFailure> fromSocks(const QList<SocksEntity> &servers);
    // Compact JSON: "log", "dns", "inbounds", "outbounds", "route", "experimental".
    QString toJsonText() const;
};
