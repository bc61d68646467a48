/*
 * Puts the bundled geo databases into the working folder and looks up the pair of active assets.
 * init() prepares the folder and copies the files that are missing, while getActivePair() only
 * queries the data source; neither calls the other, and a returned pair does not tell whether its
 * files exist. Both run their body inside exceptionHandler with asUnexpected, which shapes a
 * caught error into a GeoAssetFailure.
 */
#include "engine/geo_asset/geo_asset_repository.h"

#include "core/container/app_container.h"
#include "core/database/app_database.h"
#include "core/directories/app_directories.h"
#include "core/failure/exception_handler.h"
#include "core/utils/owner_only.h"
#include "engine/geo_asset/geo_assets_dao.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {
GeoAssetFailure asUnexpected(const ErrorObject &error, const std::optional<QString> &stack) {
    return GeoAssetFailure::unexpected(error, stack);
}

// A copy is written under a temporary name and renamed into place, so a half-written file is
// never taken for a good one. It is a copy of a bundled asset that start-up makes again when
// it is missing, so it is not synced to the disk (a sync here stalls the first frame).
void copyAsset(const QString &asset, const QString &target) {
    QFile source(asset);
    if (!source.open(QIODevice::ReadOnly))
        throw std::runtime_error(QStringLiteral("cannot read the asset %1: %2").arg(asset, source.errorString()).toStdString());
    // The temporary file sits beside its target, "geoip.db.part" next to "geoip.db", which keeps
    // the rename within one folder; rename(2) does not work across file systems.
    const QString partial = target + QStringLiteral(".part");
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(target, out.errorString()).toStdString());
    const QByteArray bytes = source.readAll();
    // A short write counts as failed, and flush() brings out errors that buffering would otherwise
    // hide until later.
    const bool written = out.write(bytes) == bytes.size() && out.flush();
    // Read before close(), which resets the error string.
    const QString problem = out.errorString();
    out.close();
    // rename(2) replaces the target in one step, unlike QFile::rename.
    if (!written || std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(target).constData()) != 0) {
        // errno describes the failed rename only until another call changes it, so it is read
        // before remove(). When the writing failed, the rename was never tried and the saved text
        // is used.
        const QString reason = written ? QString::fromLocal8Bit(std::strerror(errno)) : problem;
        QFile::remove(partial);
        throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(target, reason).toStdString());
    }
}
}  // namespace

std::unique_ptr<GeoAssetRepository> GeoAssetRepository::create(AppContainer &c) {
    return std::make_unique<GeoAssetRepositoryImpl>(std::make_shared<GeoAssetsDao>(c.get<AppDatabase>()),
                                                    GeoAssetPathResolver(c.get<AppDirectories>().workingDir));
}

GeoAssetRepositoryImpl::GeoAssetRepositoryImpl(std::shared_ptr<GeoAssetDataSource> source, GeoAssetPathResolver paths,
                                               QString assetsRoot)
    : m_source(std::move(source)), m_paths(std::move(paths)), m_assetsRoot(std::move(assetsRoot)) {}

QCoro::Task<Result<void, GeoAssetFailure>> GeoAssetRepositoryImpl::init() {
    // The lambda captures `this`, so the repository has to outlive the awaited task.
    co_return co_await ExceptionHandler::exceptionHandler(
        [this]() -> QCoro::Task<Result<void, GeoAssetFailure>> {
            log().debug(QStringLiteral("initializing"));
            // Provider and file name are the same strings as in the table's default rows, so those
            // rows resolve to the files made here; change them together.
            const QString geoip = m_paths.file(QStringLiteral("SagerNet/sing-geoip"), QStringLiteral("geoip.db"));
            const QString geosite = m_paths.file(QStringLiteral("SagerNet/sing-geosite"), QStringLiteral("geosite.db"));
            // Taken before the folder is made; afterwards it would read false.
            const bool fresh = !QDir(m_paths.directory()).exists();
            if (fresh && !makeOwnerOnlyPath(m_paths.directory()))
                throw std::runtime_error(QStringLiteral("cannot create %1").arg(m_paths.directory()).toStdString());
            // An existing copy is kept as it is, whatever its size.
            if (fresh || !QFile::exists(geoip))
                copyAsset(m_assetsRoot + QStringLiteral("/geoip.db"), geoip);
            if (fresh || !QFile::exists(geosite))
                copyAsset(m_assetsRoot + QStringLiteral("/geosite.db"), geosite);
            co_return Result<void, GeoAssetFailure>();
        },
        asUnexpected);
}

QCoro::Task<Result<GeoAssetPair, GeoAssetFailure>> GeoAssetRepositoryImpl::getActivePair() {
    co_return co_await ExceptionHandler::exceptionHandler(
        [this]() -> QCoro::Task<Result<GeoAssetPair, GeoAssetFailure>> {
            const auto geoip = co_await m_source->getActiveAssetByType(GeoAssetType::geoip);
            const auto geosite = co_await m_source->getActiveAssetByType(GeoAssetType::geosite);
            // Both lookups finish before this check, and one missing type fails the whole pair, so
            // a caller never gets half of it.
            if (!geoip || !geosite)
                co_return failure(GeoAssetFailure(GeoAssetActiveAssetNotFound()));
            co_return GeoAssetPair{*geoip, *geosite};
        },
        asUnexpected);
}
