#pragma once

#include "core/utils/type_names.h"

#include <QDateTime>
#include <QString>
#include <optional>

enum class GeoAssetType { geoip, geosite };
QString memberName(GeoAssetType type);  // "geoip", "geosite": the stored form
QString textForm(GeoAssetType type);    // "GeoAssetType.geoip"
std::optional<GeoAssetType> memberByName(const QString &name, GeoAssetType);

// One geo database the core routes with; one active entity per type.
struct GeoAssetEntity {
    QString id;
    QString name;          // file name, "geoip.db"
    GeoAssetType type = GeoAssetType::geoip;
    bool active = false;
    QString providerName;  // "SagerNet/sing-geoip"
    std::optional<QString> version;
    std::optional<QDateTime> lastCheck;

    QString toString() const;  // "GeoAssetEntity(id: .., name: .., ...)"
    bool operator==(const GeoAssetEntity &) const = default;
};

// The active pair the option set points the core at.
struct GeoAssetPair {
    GeoAssetEntity geoip;
    GeoAssetEntity geosite;
    bool operator==(const GeoAssetPair &) const = default;
};

template <> struct TypeNameOf<GeoAssetEntity> { static QString name() { return QStringLiteral("GeoAssetEntity"); } };
