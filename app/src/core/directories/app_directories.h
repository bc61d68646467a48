#pragma once

#include <QString>
#include <memory>

class AppContainer;

// Where the application keeps its files. Every path comes from QStandardPaths, so tests can
// redirect them through XDG_* / HOME / TMPDIR.
struct AppDirectories {
    QString baseDir;     // the application's own data folder
    QString tempDir;     // the system's temporary folder
    QString workingDir;  // same as baseDir: every file of the proxy engine lies here

    // Resolves and creates the folders, owner-only; throws std::runtime_error when one cannot be made.
    static AppDirectories load();
    static std::unique_ptr<AppDirectories> create(AppContainer &container);  // load()
    // The folder of the local database and web data: an app-specific "Library" folder.
    static QString getDatabaseDirectory();

    QString toString() const;
};
