#include "core/directories/app_directories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

QFileDevice::Permissions mode(const QString &path) { return QFileInfo(path).permissions() & 0x7777 & ~0x0700; }

const QFileDevice::Permissions kOwnerOnlyFolder = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// The application's folders under a home of the test's own.
class AppDirectoriesTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previous = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
        QStandardPaths::setTestModeEnabled(false);
    }
    void TearDown() override {
        QStandardPaths::setTestModeEnabled(true);
        if (m_previous.isNull())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_previous);
    }
    QTemporaryDir home;

private:
    QByteArray m_previous;
};

}  // namespace

// They hold the database and the subscriptions with their secrets: every folder made is its
// owner's alone, and an application folder an older run left open to others is restricted.
TEST_F(AppDirectoriesTest, TheApplicationsFoldersAreTheirOwnersAlone) {
    const AppDirectories dirs = AppDirectories::load();
    const QString library = AppDirectories::getDatabaseDirectory();
    ASSERT_TRUE(dirs.baseDir.startsWith(home.path()));
    for (QString folder = library; folder != home.path(); folder = QFileInfo(folder).path())
        EXPECT_EQ(mode(folder), kOwnerOnlyFolder) << folder.toStdString();

    const QFileDevice::Permissions open = kOwnerOnlyFolder | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    for (const QString &folder : {dirs.baseDir, library})
        ASSERT_TRUE(QFile::setPermissions(folder, open));
    AppDirectories::load();
    AppDirectories::getDatabaseDirectory();
    for (const QString &folder : {dirs.baseDir, library})
        EXPECT_EQ(mode(folder), kOwnerOnlyFolder) << folder.toStdString();
}
