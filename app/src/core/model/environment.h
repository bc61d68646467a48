#pragma once

#include <QString>
#include <optional>

#include "core/utils/type_names.h"

enum class Environment { dev, prod };
enum class Release { general, googlePlay };
enum class Region { cn, other };

QString memberName(Environment value);  // "dev"
QString memberName(Release value);      // "general"
QString memberName(Region value);       // "cn"
QString textForm(Environment value);    // "Environment.dev"
QString textForm(Release value);
QString textForm(Region value);

QString releaseKey(Release value);  // "general", "google-play"
// The member whose key equals the release key fixed at build time; general otherwise.
Release readRelease(const QString &buildKey);
std::optional<Region> memberByName(const QString &name, Region);  // the member named "cn" or "other"

template <> struct TypeNameOf<Environment> { static QString name() { return QStringLiteral("Environment"); } };
template <> struct TypeNameOf<Release> { static QString name() { return QStringLiteral("Release"); } };
template <> struct TypeNameOf<Region> { static QString name() { return QStringLiteral("Region"); } };
