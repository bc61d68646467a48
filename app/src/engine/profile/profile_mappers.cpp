/*
 * Converts profiles between their value form and their database row, in both directions. toEntry()
 * builds an insert row and lays subInfoPatch() over it for remote profiles, while toEntity()
 * rebuilds the value from a stored row. The fields used on the two sides have to stay in step, or
 * a value changes when it is stored and read back.
 */
#include "engine/profile/profile_mappers.h"

namespace {
// Two overloads, so that a field which is itself optional does not end up as an optional inside an
// optional; the second is the more specialised and wins for such fields.
template <class T>
std::optional<T> fromSubInfo(const std::optional<SubscriptionInfo> &info, T SubscriptionInfo::*field) {
    return info ? std::optional<T>((*info).*field) : std::nullopt;
}
template <class T>
std::optional<T> fromSubInfo(const std::optional<SubscriptionInfo> &info, std::optional<T> SubscriptionInfo::*field) {
    return info ? (*info).*field : std::nullopt;
}
}  // namespace

ProfileEntriesCompanion RemoteProfileEntityMapper::subInfoPatch(const RemoteProfileEntity &entity) {
    // Assigning an empty optional marks a column as present and null, so applying the patch clears
    // old values instead of leaving them.
    ProfileEntriesCompanion patch;
    patch.upload = fromSubInfo(entity.subInfo, &SubscriptionInfo::upload);
    patch.download = fromSubInfo(entity.subInfo, &SubscriptionInfo::download);
    patch.total = fromSubInfo(entity.subInfo, &SubscriptionInfo::total);
    patch.expire = fromSubInfo(entity.subInfo, &SubscriptionInfo::expire);
    patch.webPageUrl = fromSubInfo(entity.subInfo, &SubscriptionInfo::webPageUrl);
    patch.supportUrl = fromSubInfo(entity.subInfo, &SubscriptionInfo::supportUrl);
    return patch;
}

ProfileEntriesCompanion ProfileEntityMapper::toEntry(const ProfileEntity &entity) {
    if (const auto *local = entity.local())
        return ProfileEntriesCompanion::insert(local->id, ProfileType::local, local->active, local->name, local->lastUpdate);
    // An entity that is not local is remote, so the pointer is used without a check.
    const RemoteProfileEntity &remote = *entity.remote();
    ProfileEntriesCompanion row = ProfileEntriesCompanion::insert(remote.id, ProfileType::remote, remote.active,
                                                                  remote.name, remote.lastUpdate)
                                      .copyWith(RemoteProfileEntityMapper::subInfoPatch(remote));
    row.url = std::optional<QString>(remote.url);
    row.updateInterval = remote.options ? std::optional(remote.options->updateInterval) : std::nullopt;
    return row;
}

ProfileEntity ProfileEntryMapper::toEntity(const ProfileEntry &row) {
    if (row.type == ProfileType::local)
        return LocalProfileEntity{row.id, row.active, row.name, row.lastUpdate};
    RemoteProfileEntity remote{row.id, row.active, row.name, row.url.value_or(QString()), row.lastUpdate,
                               std::nullopt, std::nullopt};
    if (row.updateInterval)
        remote.options = ProfileOptions{*row.updateInterval};
    // With one of the four missing, the two links are left out as well, since they live inside the
    // subscription info.
    if (row.upload && row.download && row.total && row.expire)
        remote.subInfo = SubscriptionInfo{*row.upload, *row.download, *row.total, *row.expire, row.webPageUrl, row.supportUrl};
    return remote;
}
