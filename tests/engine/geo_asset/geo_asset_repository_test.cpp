/*
 * Checks how the GeoIP and GeoSite files are copied from the built-in resources into the
 * geo-assets folder, and how the active row of each type is found. GeoAssetPathResolver derives
 * file names from provider and file name; the repository combines it with a data source, copying
 * in init() and looking rows up in getActivePair(). Most repository tests use an in-memory table
 * whose rows and failures can be changed between calls, while the last one runs the DAO on a real
 * SQLite file. Problems are expected as GeoAssetFailure results, not as exceptions.
 */
#include "app_schema.h"
#include "core/database/app_database.h"
#include "core/database/database_connection.h"
#include "core/failure/error_presenter.h"
#include "core/localization/app_locale.h"
#include "engine/geo_asset/geo_asset_repository.h"
#include "engine/geo_asset/geo_assets_dao.h"
#include "support/async.h"
#include "support/disk_syncs.h"
#include "support/refused_writes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
// A file that cannot be opened reads as empty, so a missing file and an empty one look the same
// here. Paths starting with ":/" read the compiled-in resources.
QByteArray contents(const QString &path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Stands in for the database table. Tests keep a shared pointer to it and edit its public members
// while the repository is using it.
class TableSource : public GeoAssetDataSource {
public:
    QCoro::Task<std::optional<GeoAssetEntity>> getActiveAssetByType(GeoAssetType type) override {
        // Thrown inside the coroutine, so the exception surfaces where the repository awaits the
        // task. It comes before the scan and wins over whatever the rows hold.
        if (failing)
            throw std::runtime_error("database is locked");
        // The first active row of the type wins; an inactive row counts as absent.
        for (const auto &row : rows)
            if (row.type == type && row.active)
                co_return row;
        co_return std::nullopt;
    }
    // The order matters to the tests: rows[0] is the GeoIP row that one of them deactivates.
    QList<GeoAssetEntity> rows{
        {"sing-box-geoip", "geoip.db", GeoAssetType::geoip, true, "SagerNet/sing-geoip", std::nullopt, std::nullopt},
        {"sing-box-geosite", "geosite.db", GeoAssetType::geosite, true, "SagerNet/sing-geosite", std::nullopt, std::nullopt}};
    bool failing = false;
};

// dir and source come before repository because its initializer uses both. The expected paths are
// spelled out by hand, so a naming error in the resolver cannot hide itself.
struct GeoAssetFixture {
    QTemporaryDir dir;
    std::shared_ptr<TableSource> source = std::make_shared<TableSource>();
    GeoAssetRepositoryImpl repository{source, GeoAssetPathResolver(dir.path())};
    QString geoip() const { return dir.filePath("geo-assets/sagernet-sing-geoip-geoip.db"); }
    QString geosite() const { return dir.filePath("geo-assets/sagernet-sing-geosite-geosite.db"); }
};
}  // namespace

TEST(GeoAssetPathResolver, NamesFilesFromProviderAndFileName) {
    const GeoAssetPathResolver paths("/work/dir");
    EXPECT_EQ(paths.directory(), "/work/dir/geo-assets");
    // An empty provider adds neither a prefix nor a dash.
    EXPECT_EQ(paths.file("", "geoip.db"), "/work/dir/geo-assets/geoip.db");
    // The provider is trimmed, lower-cased and its slash turned into a dash: " SagerNet/Sing-GeoIP
    // " gives "sagernet-sing-geoip", then "-geoip.db" follows.
    EXPECT_EQ(paths.file(" SagerNet/Sing-GeoIP ", "geoip.db"), "/work/dir/geo-assets/sagernet-sing-geoip-geoip.db");
    EXPECT_EQ(paths.relativePath("SagerNet/sing-geoip", "geoip.db"), "geo-assets/sagernet-sing-geoip-geoip.db");
    EXPECT_EQ(paths.resolvePath("geo-assets/sagernet-sing-geoip-geoip.db"), "/work/dir/geo-assets/sagernet-sing-geoip-geoip.db");
    // An absolute path is returned unchanged; only relative ones are placed under the work folder.
    EXPECT_EQ(paths.resolvePath("/elsewhere/geoip.db"), "/elsewhere/geoip.db");
}

// The copies are made again when missing, so making them forces nothing to the disk.
TEST(GeoAssetRepository, CopiesMissingFilesOnlyAndKeepsExistingOnes) {
    GeoAssetFixture f;
    // Created before init() so that it counts the syncs made during the copy.
    DiskSyncs syncs;
    ASSERT_TRUE(runTask(f.repository.init()));
    EXPECT_EQ(syncs.count(), 0);
    // Hidden files are listed too, so a leftover temporary file with a leading dot would fail the
    // comparison; sorting by name fixes the order.
    EXPECT_EQ(QDir(f.dir.filePath("geo-assets")).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              QStringList({"sagernet-sing-geoip-geoip.db", "sagernet-sing-geosite-geosite.db"}));
    EXPECT_EQ(contents(f.geoip()), contents(":/assets/core/geoip.db"));
    EXPECT_EQ(contents(f.geosite()), contents(":/assets/core/geosite.db"));
    // Without this check the comparisons above would also pass if both sides were missing and read
    // as empty.
    EXPECT_FALSE(contents(f.geoip()).isEmpty());

    // The GeoSite file alone deleted; the GeoIP file emptied: only GeoSite is written again.
    QFile::remove(f.geosite());
    // Leaves a file of zero bytes. It must stay empty after init(), which shows that existence
    // decides about a copy, not size or content.
    QFile(f.geoip()).open(QIODevice::WriteOnly | QIODevice::Truncate);
    ASSERT_TRUE(runTask(f.repository.init()));
    EXPECT_TRUE(contents(f.geoip()).isEmpty());
    EXPECT_EQ(contents(f.geosite()), contents(":/assets/core/geosite.db"));
}

TEST(GeoAssetRepository, AMissingAssetOrAnUnwritableFolderIsTheUnexpectedCaseAndLeavesNoPartialFile) {
    {
        QTemporaryDir dir;
        // The third argument replaces the resource folder the copies are taken from, so the source
        // file is what is missing here.
        GeoAssetRepositoryImpl repository(std::make_shared<TableSource>(), GeoAssetPathResolver(dir.path()), ":/no/such");
        const auto result = runTask(repository.init());
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().isUnexpected());
        EXPECT_TRUE(QDir(dir.filePath("geo-assets")).isEmpty());
    }
    {
        // The disk refuses the copy: the step fails and no partial file is left to be taken for a good one.
        GeoAssetFixture f;
        // Declared outside the inner block so the refusal covers only init() and the result can
        // still be checked after it has ended.
        Result<void, GeoAssetFailure> result;
        {
            RefusedWrites full;
            result = runTask(f.repository.init());
        }
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().toString().startsWith("GeoAssetFailure.unexpected(error: cannot write "));
        EXPECT_TRUE(QDir(f.dir.filePath("geo-assets")).isEmpty());
    }
    {
        // "geo-assets" taken by a file.
        GeoAssetFixture f;
        // Opening for writing creates an ordinary file under the folder's name, so the directory
        // cannot be made.
        QFile(f.dir.filePath("geo-assets")).open(QIODevice::WriteOnly);
        const auto result = runTask(f.repository.init());
        ASSERT_FALSE(result);
        EXPECT_TRUE(result.error().toString().startsWith("GeoAssetFailure.unexpected(error: cannot create "));
    }
}

TEST(GeoAssetRepository, ActivePairOrItsFailures) {
    GeoAssetFixture f;
    const auto pair = runTask(f.repository.getActivePair());
    ASSERT_TRUE(pair);
    EXPECT_EQ(pair->geoip.id, "sing-box-geoip");
    EXPECT_EQ(pair->geosite.providerName, "SagerNet/sing-geosite");

    // GeoSite stays active, so one missing type is enough to fail the whole pair. The same
    // repository sees the edit, which means the rows are looked up on each call.
    f.source->rows[0].active = false;
    const auto missing = runTask(f.repository.getActivePair());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), GeoAssetFailure(GeoAssetActiveAssetNotFound()));
    EXPECT_EQ(missing.error().toString(), "GeoAssetFailure.activeAssetNotFound()");
    // This failure is presented by its title alone; the second half of the pair, the message,
    // stays empty.
    const auto presented = ErrorPresenter(Translations::build(AppLocale::en)).errorToPair(missing.error());
    EXPECT_EQ(presented, (PresentationPair{"Active Geo Asset Not Found", std::nullopt}));

    // The GeoIP row is still inactive, yet the exception is expected: a source that fails must not
    // be reported as an asset that was not found.
    f.source->failing = true;
    const auto broken = runTask(f.repository.getActivePair());
    ASSERT_FALSE(broken);
    EXPECT_EQ(broken.error().toString(), "GeoAssetFailure.unexpected(error: database is locked, stackTrace: null)");
}

// Against the real database: the pre-populated rows are the active pair; without an active
// GeoIP row the pair is the active-asset-not-found failure.
TEST(GeoAssetsDao, ReadsTheActivePairFromTheDatabase) {
    QTemporaryDir dir;
    const QString file = dir.filePath("db.sqlite");
    AppDatabase database{DatabaseConnection([file] { return file; }), appSchema()};
    GeoAssetRepositoryImpl repository(std::make_shared<GeoAssetsDao>(database), GeoAssetPathResolver(dir.path()));
    const auto pair = runTask(repository.getActivePair());
    ASSERT_TRUE(pair) << pair.error().toString().toStdString();
    // Compares the whole entity, so the unset columns must arrive as nullopt and not as empty
    // values.
    EXPECT_EQ(pair->geoip, (GeoAssetEntity{"sing-box-geoip", "geoip.db", GeoAssetType::geoip, true, "SagerNet/sing-geoip", std::nullopt, std::nullopt}));
    EXPECT_EQ(pair->geosite.id, "sing-box-geosite");

    // Changes the table directly, past the DAO; the next lookup must query the database again to
    // notice it.
    ASSERT_TRUE(database.execute("UPDATE geo_asset_entries SET active = 0 WHERE type = 'geoip'"));
    const auto missing = runTask(repository.getActivePair());
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), GeoAssetFailure(GeoAssetActiveAssetNotFound()));
}
