/*
 * Resolves the application's folders through QStandardPaths and creates them before their paths
 * are handed out. load() fills the struct, makes the folders and logs the result, and create()
 * wraps that for the container. The database folder is resolved separately, on each request.
 */
#include "core/directories/app_directories.h"

#include "core/logger/logger.h"
#include "core/utils/owner_only.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <stdexcept>

namespace {
const Logger &directoriesLog() {
    static const Logger logger(QStringLiteral("AppDirectories"), Logger::Layer::Infrastructure);
    return logger;
}

// One of the application's own folders: made owner-only, and restricted when an older run
// left it open to others (it holds the database and the subscriptions with their secrets).
void ensureDir(const QString &path) {
    if (!makeOwnerOnlyPath(path))
        throw std::runtime_error(("cannot create directory " + path).toStdString());
    QFile::setPermissions(path, kOwnerOnlyFolder);
}
}  // namespace

std::unique_ptr<AppDirectories> AppDirectories::create(AppContainer &) { return std::make_unique<AppDirectories>(load()); }

AppDirectories AppDirectories::load() {
    AppDirectories dirs;
    dirs.baseDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    dirs.tempDir = QDir::tempPath();
    dirs.workingDir = dirs.baseDir;
    // Qt answers an empty string when it finds no location, so this is checked before ensureDir()
    // gets the path.
    if (dirs.baseDir.isEmpty())
        throw std::runtime_error("no application data location on this system");
    ensureDir(dirs.baseDir);
    ensureDir(dirs.workingDir);
    directoriesLog().info(QStringLiteral("working dir ") + dirs.toString());
    return dirs;
}

QString AppDirectories::getDatabaseDirectory() {
    // AppLocalDataLocation can differ from the AppDataLocation behind baseDir (local against
    // roaming data on Windows), so this folder need not lie under baseDir.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/Library");
    ensureDir(dir);
    return dir;
}

QString AppDirectories::toString() const {
    return QStringLiteral("(baseDir: Directory: '%1', tempDir: Directory: '%2', workingDir: Directory: '%3')")
        .arg(baseDir, tempDir, workingDir);
}
