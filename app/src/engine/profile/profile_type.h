#pragma once

#include <QString>
#include <optional>

// Where a profile comes from: the download of a subscription link, or content given as text.
// Stored by member name.
enum class ProfileType { remote, local };

QString memberName(ProfileType value);  // "remote"
QString textForm(ProfileType value);    // "ProfileType.remote"
std::optional<ProfileType> memberByName(const QString &name, ProfileType);
