#pragma once

// The passages between profile rows of "profile_entries" and profile values.

#include "engine/profile/profile_entries.h"
#include "engine/profile/profile_entity.h"

namespace ProfileEntityMapper {
// The partial row that inserts the value: every column of a remote profile present (null
// where it has no options or subscription info); a local one leaves the remote columns absent.
ProfileEntriesCompanion toEntry(const ProfileEntity &entity);
}  // namespace ProfileEntityMapper

namespace ProfileEntryMapper {
// A remote row has options only with an update interval, and subscription info only when
// upload, download, total and expire are all set.
ProfileEntity toEntity(const ProfileEntry &row);
}  // namespace ProfileEntryMapper

namespace RemoteProfileEntityMapper {
// Only the six subscription columns present, each null without subscription info.
ProfileEntriesCompanion subInfoPatch(const RemoteProfileEntity &entity);
}  // namespace RemoteProfileEntityMapper
