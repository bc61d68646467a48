/*
 * Turns a file name into a native path in the "configs" folder under the stored working folder.
 * This is text work only: nothing here reads or creates a file.
 */
#include "engine/profile/profile_path_resolver.h"

#include "core/container/app_container.h"
#include "core/directories/app_directories.h"

#include <QDir>

std::unique_ptr<ProfilePathResolver> ProfilePathResolver::create(AppContainer &c) {
    return std::make_unique<ProfilePathResolver>(c.get<AppDirectories>().workingDir);
}

QString ProfilePathResolver::directory() const {
    return QDir::toNativeSeparators(QDir(m_workingDir).filePath(QStringLiteral("configs")));
}

QString ProfilePathResolver::file(const QString &fileName) const {
    return QDir::toNativeSeparators(QDir(directory()).filePath(fileName + QStringLiteral(".json")));
}

// The suffix goes in before ".json", so "abc" gives "abc.tmp.json", a form the start-up clean-up
// matches.
QString ProfilePathResolver::tempFile(const QString &fileName) const { return file(fileName + QStringLiteral(".tmp")); }

QString ProfilePathResolver::stagedFile(const QString &fileName) const { return file(fileName + QStringLiteral(".new")); }

// The path methods do not check their argument. ".." is refused anywhere, so "a..b" fails too.
bool ProfilePathResolver::isSafeId(const QString &id) {
    return !id.isEmpty() && id.size() <= 255 && id != QStringLiteral(".") && !id.contains(QStringLiteral("..")) &&
           !id.contains(QLatin1Char('/')) && !id.contains(QLatin1Char('\\')) && !id.contains(QChar(0));
}

QString ProfilePathResolver::webFile() const {
    return QDir::toNativeSeparators(QDir(directory()).filePath(QStringLiteral("web_online.html")));
}
