#pragma once

#include <QString>

// Where the working copies of the geo databases live: "geo-assets" under the working folder,
// each file named from its provider and file name.
class GeoAssetPathResolver {
public:
    explicit GeoAssetPathResolver(QString workingDir) : m_workingDir(std::move(workingDir)) {}

    QString directory() const;
    // "SagerNet/sing-geoip", "geoip.db" -> <dir>/sagernet-sing-geoip-geoip.db
    QString file(const QString &providerName, const QString &fileName) const;
    // The same, relative to the working folder: "geo-assets/sagernet-sing-geoip-geoip.db".
    QString relativePath(const QString &providerName, const QString &fileName) const;
    // An absolute path unchanged; a relative one joined to the working folder.
    QString resolvePath(const QString &path) const;

private:
    QString m_workingDir;
};
