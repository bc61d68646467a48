/*
 * Turns a profile type into its stored name and back.
 */
#include "engine/profile/profile_type.h"

QString memberName(ProfileType value) {
    return value == ProfileType::remote ? QStringLiteral("remote") : QStringLiteral("local");
}

QString textForm(ProfileType value) { return QStringLiteral("ProfileType.") + memberName(value); }

// The unnamed second parameter just picks this overload by enum type; a name that matches neither
// member exactly gives nullopt.
std::optional<ProfileType> memberByName(const QString &name, ProfileType) {
    for (ProfileType t : {ProfileType::remote, ProfileType::local})
        if (memberName(t) == name)
            return t;
    return std::nullopt;
}
