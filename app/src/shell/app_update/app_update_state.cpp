/*
 * Renders the update state and the offered version as text, the state's text embedding the
 * version's when one is present.
 */
#include "shell/app_update/app_update_state.h"

QString RemoteVersionEntity::toString() const {
    // Passing the strings to one arg call fills the placeholders in a single pass, so a %20 in the
    // URL is not taken for a placeholder.
    return QStringLiteral("RemoteVersionEntity(version: %1, buildNumber: %2, releaseTag: %3, preRelease: %4, url: %5, "
                          "publishedAt: %6, flavor: %7)")
        .arg(version, buildNumber, releaseTag, preRelease ? QStringLiteral("true") : QStringLiteral("false"), url,
             publishedAt.toString(Qt::ISODateWithMs), textForm(flavor));
}

QString AppUpdateState::toString() const {
    switch (m_kind) {
    case Kind::initial: return QStringLiteral("AppUpdateState.initial()");
    case Kind::disabled: return QStringLiteral("AppUpdateState.disabled()");
    case Kind::checking: return QStringLiteral("AppUpdateState.checking()");
    case Kind::notAvailable: return QStringLiteral("AppUpdateState.notAvailable()");
    case Kind::failed: return QStringLiteral("AppUpdateState.failed()");
    case Kind::available:
        return QStringLiteral("AppUpdateState.available(versionInfo: %1)")
            .arg(m_versionInfo ? m_versionInfo->toString() : QStringLiteral("null"));
    }
    // Reached only by a value outside the enum, since each case above returns.
    return {};
}
