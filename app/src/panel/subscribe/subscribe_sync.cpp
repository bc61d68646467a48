/*
 * Brings the active profile in line with a subscription record. selectActiveProfile() queues at a
 * gate, then sync() takes one of three ways: the emergency profile, clearing the mark for an
 * expired plan, or downloading the link and importing it. The download goes to one snapshot file
 * whose path is the same for each sync, so the gate is what keeps two syncs from writing and
 * hashing it at once. The stored hash is written last, after the importer has accepted the
 * content.
 */
#include "panel/subscribe/subscribe_sync.h"

#include "core/session/auth_state_provider.h"
#include "panel/cache/cache_manager.h"
#include "panel/emergency/emergency_route.h"
#include "panel/subscribe/base64_hash_comparator.h"
#include "panel/utils/panel_format.h"
#include "engine/profile/active_profile_selector.h"
#include "engine/profile/profile_entity.h"
#include "engine/profile/profile_importer.h"
#include "engine/profile/active_profile.h"

#include "core/async/detached.h"
#include "core/async/wait_for.h"
#include "core/container/app_container.h"
#include "core/http_client/app_http_client.h"
#include "core/localization/translations_provider.h"
#include "core/utils/owner_only.h"

#include <QFile>
#include <QPointer>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

const QString kSnapshotId = QStringLiteral("base64_data");

QString flagText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// The snapshot holds the servers' credentials: it is made owner-only before the download,
// which keeps the mode of the file it replaces. Whether it was made here.
bool prepareSnapshot(const QString &path) {
    QFile file(path);
    if (file.exists()) {
        // An existing snapshot is tightened before anything new is written, since the download
        // takes over its mode.
        if (!file.setPermissions(kOwnerOnly))
            throw std::runtime_error(QStringLiteral("cannot protect %1: %2").arg(path, file.errorString()).toStdString());
        return false;
    }
    // The mode is given at creation, so the file does not exist with wider permissions even for a
    // moment. NewOnly makes the open fail if the file has appeared since the check above.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
        throw std::runtime_error(QStringLiteral("cannot create %1: %2").arg(path, file.errorString()).toStdString());
    return true;
}

}  // namespace

SubscribeSync::SubscribeSync(Lazy<EmergencyRoute> emergencyRoute, Lazy<ActiveProfile> activeProfile,
                             Lazy<ActiveProfileSelector> selector, Lazy<ProfileImporter> importer, CacheManager &cache,
                             AppHttpClient &http, ProfilePathResolver paths)
    : m_emergencyRoute(std::move(emergencyRoute)), m_activeProfile(std::move(activeProfile)),
      m_selector(std::move(selector)), m_importer(std::move(importer)), m_cache(cache), m_http(http),
      m_paths(std::move(paths)) {}

std::unique_ptr<SubscribeSync> SubscribeSync::create(AppContainer &c) {
    return std::make_unique<SubscribeSync>(
        c.lazy<EmergencyRoute>(), c.lazy<ActiveProfile>(), c.lazy<ActiveProfileSelector>(), c.lazy<ProfileImporter>(),
        c.get<CacheManager>(), c.get<AppHttpClient>(), *ProfilePathResolver::create(c));
}

QString SubscribeSync::snapshotPath() const { return m_paths.tempFile(kSnapshotId); }

QCoro::Task<void> SubscribeSync::selectActiveProfile(SubscribeEntity record) {
    // Held until this coroutine ends, also when sync() throws, so a failed sync does not block
    // those waiting behind it.
    const auto hold = co_await TurnGate::enter(m_gate);
    co_await sync(std::move(record));
}

QCoro::Task<bool> SubscribeSync::emergencyRoute() {
    // A switch being turned is waited for.
    QCoro::Task<bool> settling = m_emergencyRoute.get().settledValue();
    co_return co_await std::move(settling);
}

QCoro::Task<void> SubscribeSync::sync(SubscribeEntity record) {
    // Asked anew for each record and after the gate, so a sync that waited its turn follows the
    // switch as it stands now.
    const bool emergency = co_await emergencyRoute();
    log().info(QStringLiteral("emergency: ") + flagText(emergency));
    if (emergency) {
        QCoro::Task<Result<void, ProfileFailure>> selecting =
            m_selector.get().selectActiveProfile(kSocksProfileId);
        const auto selected = co_await std::move(selecting);
        // The failure is thrown, not returned, because the task carries no result; the caller that
        // awaits the sync receives it.
        if (!selected)
            throw ErrorObject(selected.error());
        // The stored hash is left alone, so once the emergency route is off the next download is
        // compared with the content imported last.
        co_return;
    }

    // A record without a link gives an empty text here, which the URL check refuses if the plan is
    // current.
    const QString link = record.subscribeUrl.value_or(QString());
    // Tested before the link, so an expired plan clears the mark whether or not its record still
    // has a usable link.
    if (panel_format::isPlanExpired(record)) {
        log().info(QStringLiteral("Non-emergency route handling subscription: %1 subscription has expired : %2")
                       .arg(linkForLog(link), json_record::valueText(record.expiredAt)));
        co_await clearActiveMark();
        co_return;
    }

    // Surrounding blanks are cut first, because strict parsing does not tolerate them.
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !AppHttpClient::isFetchableScheme(url))
        throw std::runtime_error("the subscription record has no http or https link");
    const QString snapshot = snapshotPath();
    const bool made = prepareSnapshot(snapshot);
    const auto downloaded = co_await m_http.download(url, snapshot);
    if (!downloaded) {
        // Removes just the empty file that this sync created. If prepareSnapshot() found an
        // earlier snapshot, made is false and that file is not deleted.
        if (made)
            QFile::remove(snapshot);
        throw ErrorObject(downloaded.error());
    }

    const QString hashKey = storeKeyText(StoreKey::subscribeDataHash);
    const QString cached = m_cache.getCodeData(hashKey);
    const Base64HashComparator comparator;
    // Hashed from the file in slices, so a large subscription does not freeze the interface while
    // it is read.
    const QString hash = co_await comparator.computeBase64HashByPath(snapshot);
    // An empty stored hash counts as changed, so content with nothing to compare against is
    // imported as new.
    const bool changed = Base64HashComparator::compareWithCachedHash(hash, cached);
    log().info(QStringLiteral("force update  : ") + flagText(changed));

    // The importer takes this download: one request, and the hash describes what it stores.
    const DownloadedSubscription body{snapshot, downloaded->headers};
    // The importer is called even when the content is the same: the first flag marks the profile
    // active, and changed decides whether the update is forced. With equal hashes the profile is
    // thus made active without a forced update.
    QCoro::Task<bool> adding = m_importer.get().addLink(link, true, changed, body);
    const bool added = co_await std::move(adding);
    // Only a content that became the profile counts as seen.
    if (added && changed)
        m_cache.setCode(hashKey, hash);
}

QCoro::Task<void> SubscribeSync::clearActiveMark() {
    const std::optional<ProfileEntity> active = co_await m_activeProfile.get().first();
    // With no active profile there is no mark to take away, and the sync ends without an error.
    if (!active)
        co_return;
    QCoro::Task<Result<void, ProfileFailure>> clearing = m_selector.get().setActiveProfile(active->id());
    const auto cleared = co_await std::move(clearing);
    if (!cleared)
        throw ErrorObject(cleared.error());
}
