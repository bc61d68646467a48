/*
 * Runs the repository's set-up step on real temporary folders and then reads the files back from
 * disk, so the tests hold on to what is left there and not only to the returned result. One test
 * covers a missing folder and a used one, the other the failure value.
 */
#include "features/log/log_repository.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
QByteArray contents(const QString &path) {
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
    EXPECT_TRUE(contents(dir.filePath("work/dir/box.log")).isEmpty());

    // This folder already exists and both files hold text before init runs, so one call shows
    // which file is cut to nothing and which survives.
    LogRepository used(LogPathResolver{dir.path()});
    write(used.paths().coreFile(), "old core lines\n");
    write(used.paths().appFile(), "this run's first lines\n");
    ASSERT_TRUE(used.init());
    EXPECT_TRUE(contents(used.paths().coreFile()).isEmpty());
    // "app.log" is emptied by the file logger when it opens it, not here.
    EXPECT_EQ(contents(used.paths().appFile()), "this run's first lines\n");
}

TEST(LogRepository, AFolderThatCannotBeMadeIsAnUnexpectedFailure) {
    QTemporaryDir dir;
    // A plain file sits where a parent folder is needed, so "file/sub" cannot be made whatever
    // rights the user has.
    write(dir.filePath("file"), "x");
    const auto result = LogRepository(LogPathResolver{dir.filePath("file/sub")}).init();
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().isUnexpected());
    // Only the start and end are compared, since the path between them changes with each temporary
    // folder.
    EXPECT_TRUE(result.error().toString().startsWith("LogFailure.unexpected(error: cannot create directory "));
    EXPECT_TRUE(result.error().toString().endsWith(", stackTrace: null)"));
}
