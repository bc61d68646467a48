/*
 * Collects the build's constants and the running system's details into one value, and derives the
 * texts shown, logged or sent from it. The container's instance is made from current() with the
 * container's environment.
 */
#include "core/app_info/app_info_entity.h"

#include "core/container/app_container.h"
#include "core/utils/value_text.h"
#include "core/model/environment_value.h"
#include "build_info.h"

#include <QCoreApplication>
#include <QHash>
#include <QSysInfo>

QString AppInfoEntity::userAgent() const {
    // For version 1.2.0 on Linux this begins "VarcelNext/1.2.0 (linux)".
    return QStringLiteral("VarcelNext/%1 (%2) like ClashMeta v2ray sing-box").arg(version, operatingSystem);
}

QString AppInfoEntity::presentVersion() const {
    // A production build shows the bare version; elsewhere the environment follows it, as in
    // "1.2.0 dev".
    return environment == Environment::prod ? version : version + QLatin1Char(' ') + memberName(environment);
}

QString AppInfoEntity::format() const {
    // One arg call fills the seven places in a single pass, so a percent sign inside a value is
    // not taken for a placeholder.
    return QStringLiteral("%1 v%2 (%3) [%4]\n%5 release\n%6 [%7]")
        .arg(name, version, buildNumber, memberName(environment), memberName(release), operatingSystem,
             operatingSystemVersion);
}

QString AppInfoEntity::toString() const {
    return FieldsText(QStringLiteral("AppInfoEntity"))
        .add("name", name)
        .add("version", version)
        .add("buildNumber", buildNumber)
        .add("release", textForm(release))
        .add("operatingSystem", operatingSystem)
        .add("operatingSystemVersion", operatingSystemVersion)
        .add("environment", textForm(environment))
        .text();
}

std::unique_ptr<AppInfoEntity> AppInfoEntity::create(AppContainer &container) {
    return std::make_unique<AppInfoEntity>(current(container.get<EnvironmentValue>().value));
}

AppInfoEntity AppInfoEntity::current(Environment environment) {
    AppInfoEntity info;
    info.name = QStringLiteral(VARCEL_APP_NAME);
    info.version = QStringLiteral(VARCEL_VERSION);
    info.buildNumber = QStringLiteral(VARCEL_BUILD_NUMBER);
    info.release = readRelease(QStringLiteral(VARCEL_RELEASE_KEY));
#if defined(Q_OS_MACOS)
    info.operatingSystem = QStringLiteral("macos");
#elif defined(Q_OS_WIN)
    info.operatingSystem = QStringLiteral("windows");
#else
    // Also the answer for any platform that is neither macOS nor Windows.
    info.operatingSystem = QStringLiteral("linux");
#endif
    info.operatingSystemVersion = QSysInfo::prettyProductName();
    info.environment = environment;
    return info;
}

size_t qHash(const AppInfoEntity &i, size_t seed) {
    // Covers the same seven fields as the defaulted equality. A field hashed but not compared
    // would give equal values different hashes, so keep the two in step.
    return qHashMulti(seed, i.name, i.version, i.buildNumber, int(i.release), i.operatingSystem,
                      i.operatingSystemVersion, int(i.environment));
}
