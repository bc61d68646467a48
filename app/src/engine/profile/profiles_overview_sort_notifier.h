#pragma once

#include "engine/profile/profile_entity.h"

#include <QObject>

// The order of the profiles list; nothing changes it.
class ProfilesOverviewSortNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ProfilesSort by() const { return ProfilesSort::lastUpdate; }
    SortMode mode() const { return SortMode::descending; }
};
