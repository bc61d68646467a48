/*
 * Converts the environment, release and region enums to text, and reads a release or region back.
 * Both readers try each member and compare it with the text its writer gives, so a changed
 * spelling applies in both directions.
 */
#include "core/model/environment.h"

QString memberName(Environment value) { return value == Environment::dev ? QStringLiteral("dev") : QStringLiteral("prod"); }
QString memberName(Release value) {
    return value == Release::general ? QStringLiteral("general") : QStringLiteral("googlePlay");
}
QString memberName(Region value) { return value == Region::cn ? QStringLiteral("cn") : QStringLiteral("other"); }
QString textForm(Environment value) { return QStringLiteral("Environment.") + memberName(value); }
QString textForm(Release value) { return QStringLiteral("Release.") + memberName(value); }
QString textForm(Region value) { return QStringLiteral("Region.") + memberName(value); }

// Differs from memberName() for googlePlay alone: the key is "google-play", the member name
// "googlePlay".
QString releaseKey(Release value) {
    return value == Release::general ? QStringLiteral("general") : QStringLiteral("google-play");
}

Release readRelease(const QString &buildKey) {
    for (Release r : {Release::general, Release::googlePlay})
        if (releaseKey(r) == buildKey)
            return r;
    // An empty or unknown key ends here.
    return Release::general;
}

// The unnamed Region argument only selects the overload. The comparison is case-sensitive, so "CN"
// gives nothing.
std::optional<Region> memberByName(const QString &name, Region) {
    for (Region r : {Region::cn, Region::other})
        if (memberName(r) == name)
            return r;
    return std::nullopt;
}
