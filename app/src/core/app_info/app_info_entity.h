#pragma once

#include "core/model/environment.h"

#include <QString>
#include <memory>

class AppContainer;

// What the running application is; derives the user agent and the version texts.
struct AppInfoEntity {
    QString name;
    QString version;
    QString buildNumber;
    Release release = Release::general;
    QString operatingSystem;
    QString operatingSystemVersion;
    Environment environment = Environment::dev;

    QString userAgent() const;
    QString presentVersion() const;
    QString format() const;
    QString toString() const;

    // Reads the package information of this build and the running system.
    static AppInfoEntity current(Environment environment);
    static std::unique_ptr<AppInfoEntity> create(AppContainer &container);  // current() of its environment

    bool operator==(const AppInfoEntity &) const = default;
};

size_t qHash(const AppInfoEntity &info, size_t seed = 0);
