#include "core/database/instants.h"
#include "engine/geo_asset/geo_asset_entries.h"
#include "engine/profile/profile_entries.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const ProfileEntry remoteRow{
    .id = "StoreKey.autoProfileId",
    .type = ProfileType::remote,
    .active = true,
    .name = "Plan",
    .url = "https://example.com/sub",
    .lastUpdate = utc(2024, 5, 1, 2, 0),
    .updateInterval = 1h,
    .upload = 1,
    .download = 2,
    .total = 3,
    .expire = std::nullopt,
    .webPageUrl = std::nullopt,
    .supportUrl = "https://example.com/help",
};

TEST(DatabaseRowFormsTest, RowsAndPartialRowsShowEveryColumnInTableOrder) {
    EXPECT_EQ(remoteRow.toString(),
              "ProfileEntry(id: StoreKey.autoProfileId, type: ProfileType.remote, active: true, name: Plan, "
              "url: https://example.com/sub, lastUpdate: 2024-05-01 02:00:00.000Z, updateInterval: 1:00:00.000000, "
              "upload: 1, download: 2, total: 3, expire: null, webPageUrl: null, supportUrl: https://example.com/help)");
    EXPECT_EQ(QJsonDocument(remoteRow.toJson()).toJson(QJsonDocument::Compact),
              R"({"active":true,"download":2,"expire":null,"id":"StoreKey.autoProfileId","lastUpdate":1714528800000,)"
              R"("name":"Plan","supportUrl":"https://example.com/help","total":3,"type":"remote",)"
              R"("updateInterval":3600,"upload":1,"url":"https://example.com/sub","webPageUrl":null})");

    const GeoAssetEntry geoRow{"sing-box-geoip", GeoAssetType::geoip, true, "geoip.db", "SagerNet/sing-geoip",
                               std::nullopt, utc(2024, 5, 1, 2, 0)};
    EXPECT_EQ(geoRow.toString(), "GeoAssetEntry(id: sing-box-geoip, type: GeoAssetType.geoip, active: true, "
                                 "name: geoip.db, providerName: SagerNet/sing-geoip, version: null, "
                                 "lastCheck: 2024-05-01 02:00:00.000Z)");
    EXPECT_EQ(geoRow.toJson().value("lastCheck").toInteger(), 1714528800000);

    const auto companion = GeoAssetEntriesCompanion::insert("g", GeoAssetType::geosite, false, "geosite.db", "p")
                               .copyWith({.version = std::nullopt});
    EXPECT_EQ(companion.toString(),
              "GeoAssetEntriesCompanion(id: Value(g), type: Value(GeoAssetType.geosite), active: Value(false), "
              "name: Value(geosite.db), providerName: Value(p), version: Value(null), lastCheck: Value.absent(), "
              "rowid: Value.absent())");
    EXPECT_EQ(ProfileEntriesCompanion{.updateInterval = std::optional(90s)}.toString(),
              "ProfileEntriesCompanion(id: Value.absent(), type: Value.absent(), active: Value.absent(), "
              "name: Value.absent(), url: Value.absent(), lastUpdate: Value.absent(), "
              "updateInterval: Value(0:01:30.000000), upload: Value.absent(), download: Value.absent(), "
              "total: Value.absent(), expire: Value.absent(), webPageUrl: Value.absent(), "
              "supportUrl: Value.absent(), rowid: Value.absent())");
}

TEST(DatabaseRowFormsTest, CopyWithReplacesOnlyTheGivenColumns) {
    const auto row = ProfileEntriesCompanion::insert("a", ProfileType::local, true, "Local", utc(2024, 5, 1, 2, 0))
                         .copyWith({.url = "https://a"});
    const auto changed = row.copyWith({.active = false, .url = std::nullopt, .rowid = qint64(7)});
    EXPECT_EQ(changed.id, row.id);
    EXPECT_EQ(changed.name, row.name);
    EXPECT_EQ(changed.lastUpdate, row.lastUpdate);
    EXPECT_EQ(changed.active, Value<bool>(false));
    EXPECT_EQ(changed.url, Value<std::optional<QString>>(std::nullopt));
    EXPECT_FALSE(changed.total.present());
    EXPECT_EQ(changed.rowid, Value<qint64>(7));
}

TEST(DatabaseRowFormsTest, EqualRowsHashAlikeAndEveryFieldCounts) {
    ProfileEntry same = remoteRow;
    same.lastUpdate = remoteRow.lastUpdate.toLocalTime();  // the same instant
    EXPECT_EQ(same, remoteRow);
    EXPECT_EQ(qHash(same), qHash(remoteRow));

    ProfileEntry other = remoteRow;
    other.supportUrl = std::nullopt;
    EXPECT_NE(other, remoteRow);
    EXPECT_NE(qHash(other), qHash(remoteRow));
}

}  // namespace
