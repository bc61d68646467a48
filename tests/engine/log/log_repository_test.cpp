#include "core/logger/logger_controller.h"
#include "engine/log/log_repository.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QByteArray fileContents(const QString &path) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}
void write(const QString &path, const QByteArray &data) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(data);
}
}  // namespace

TEST(LogRepository, MakesTheFolderAndEmptiesTheCoreLog) {
    QTemporaryDir dir;
    LogRepository fresh(LogPathResolver{dir.filePath("work/dir")});
    ASSERT_TRUE(fresh.init());
    EXPECT_TRUE(QFile::exists(dir.filePath("work/dir/box.log")));
    EXPECT_TRUE(fileContents(dir.filePath("work/dir/box.log")).isEmpty());

    LogRepository used(LogPathResolver{dir.path()});
    write(used.paths().coreFile(), "old core lines\n");
    write(used.paths().appFile(), "this run's first lines\n");
    ASSERT_TRUE(used.init());
    EXPECT_TRUE(fileContents(used.paths().coreFile()).isEmpty());
    // "app.log" is emptied by the file logger when it opens it, not here.
    EXPECT_EQ(fileContents(used.paths().appFile()), "this run's first lines\n");
}

TEST(LogRepository, AFolderThatCannotBeMadeIsAnUnexpectedFailure) {
    QTemporaryDir dir;
    write(dir.filePath("file"), "x");
    const auto result = LogRepository(LogPathResolver{dir.filePath("file/sub")}).init();
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().isUnexpected());
    EXPECT_TRUE(result.error().toString().startsWith("LogFailure.unexpected(error: cannot create directory "));
    EXPECT_TRUE(result.error().toString().endsWith(", stackTrace: null)"));
}

TEST(LogRepository, LogFilesAreTheOwnersOnlyAndAnAppLogThatCannotBeOpenedFails) {
    struct ResetLogger {
        ~ResetLogger() { LoggerController::resetForTesting(); }
    } reset;
    QTemporaryDir dir;
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    LogRepository repository(LogPathResolver{dir.path()});
    write(repository.paths().coreFile(), "left by an older run");
    QFile::setPermissions(repository.paths().coreFile(), ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    LoggerController::init(repository.paths().appFile());
    ASSERT_TRUE(repository.init());
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther | QFileDevice::WriteOther;
    EXPECT_FALSE(QFile::permissions(repository.paths().coreFile()) & others);
    EXPECT_FALSE(QFile::permissions(repository.paths().appFile()) & others);

    // app.log taken by a folder: the step fails, naming the file.
    QTemporaryDir other;
    QDir(other.path()).mkdir("app.log");
    LogRepository blocked(LogPathResolver{other.path()});
    LoggerController::init(blocked.paths().appFile());
    const auto result = blocked.init();
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().toString().contains("cannot open " + blocked.paths().appFile()));
}
