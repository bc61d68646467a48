#pragma once

#include <QString>
#include <memory>

class AppContainer;

// Where a profile's files lie: "configs" under the working folder. The profile id is the
// file name unchanged.
class ProfilePathResolver {
public:
    explicit ProfilePathResolver(QString workingDir) : m_workingDir(std::move(workingDir)) {}
    // Over the working folder of the resolved application directories.
    static std::unique_ptr<ProfilePathResolver> create(AppContainer &container);

    QString directory() const;
    // <dir>/configs/<fileName>.json: the core configuration the core wrote and starts from.
    QString file(const QString &fileName) const;
    // <dir>/configs/<fileName>.tmp.json: a download or content before the core validated it.
    QString tempFile(const QString &fileName) const;
    // <dir>/configs/<fileName>.new.json: the configuration the core wrote from a download,
    // until the add or refresh has succeeded and it replaces file().
    QString stagedFile(const QString &fileName) const;
    // <dir>/configs/web_online.html: the local support page.
    QString webFile() const;

    // Whether an id may name files: not empty, no separator, NUL or "..", not ".".
    static bool isSafeId(const QString &id);

private:
    QString m_workingDir;
};
