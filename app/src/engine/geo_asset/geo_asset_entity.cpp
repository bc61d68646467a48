/*
 * Converts the geo asset type to and from its stored name, and renders an entity as text.
 */
#include "engine/geo_asset/geo_asset_entity.h"

#include "core/utils/value_text.h"

QString memberName(GeoAssetType type) {
    return type == GeoAssetType::geoip ? QStringLiteral("geoip") : QStringLiteral("geosite");
}

QString textForm(GeoAssetType type) { return QStringLiteral("GeoAssetType.") + memberName(type); }

// Matches exactly, case included: "geoip" gives a type, "GeoIP" gives none. The unnamed second
// parameter is never read; its type alone can tell this overload from one for another enum.
std::optional<GeoAssetType> memberByName(const QString &name, GeoAssetType) {
    if (name == QLatin1String("geoip"))
        return GeoAssetType::geoip;
    if (name == QLatin1String("geosite"))
        return GeoAssetType::geosite;
    return std::nullopt;
}

QString GeoAssetEntity::toString() const {
    return FieldsText(QStringLiteral("GeoAssetEntity"))
        .add("id", id)
        .add("name", name)
        .add("type", textForm(type))
        .add("active", active)
        .add("providerName", providerName)
        .add("version", version)
        .add("lastCheck", lastCheck ? std::optional<QString>(lastCheck->toString(Qt::ISODateWithMs)) : std::nullopt)
        .text();
}
