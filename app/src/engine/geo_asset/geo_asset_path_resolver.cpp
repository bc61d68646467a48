/*
 * Builds paths as text only, without touching the disk. file() and resolvePath() applied to
 * relativePath() lead to the same place, so the relative form can be kept and resolved later.
 */
#include "engine/geo_asset/geo_asset_path_resolver.h"

#include <QDir>

namespace {
const QString kDirectory = QStringLiteral("geo-assets");

QString fileNameOf(const QString &providerName, const QString &fileName) {
    // Only the provider is normalised; the file name keeps its case. A provider made of blanks
    // alone adds no prefix, so "geoip.db" stays "geoip.db".
    const QString prefix = QString(providerName).replace(u'/', u'-').toLower().trimmed();
    return prefix.isEmpty() ? fileName : prefix + u'-' + fileName;
}
}  // namespace

QString GeoAssetPathResolver::directory() const { return QDir(m_workingDir).filePath(kDirectory); }

QString GeoAssetPathResolver::file(const QString &providerName, const QString &fileName) const {
    return QDir(directory()).filePath(fileNameOf(providerName, fileName));
}

QString GeoAssetPathResolver::relativePath(const QString &providerName, const QString &fileName) const {
    return kDirectory + u'/' + fileNameOf(providerName, fileName);
}

QString GeoAssetPathResolver::resolvePath(const QString &path) const {
    return QDir::isAbsolutePath(path) ? path : QDir(m_workingDir).filePath(path);
}
