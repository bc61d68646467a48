/*
 * Fetches the subscription for the home screen, publishes it and starts its sync. build() launches
 * rebuild() without waiting; rebuild() awaits fetch(), then hands the record to the sync and to
 * the shown value. Builds may overlap, on a language change or a new session, and a counter lets
 * the latest one alone settle the state. A failed fetch ends in the error state and starts no
 * sync.
 */
#include "panel/subscribe/subscribe_notifier.h"

#include "panel/subscribe/subscribe_sync.h"

#include "core/session/auth_state_provider.h"
#include "panel/cache/cache_manager.h"
#include "panel/emergency/emergency_route.h"
#include "panel/subscribe/base64_hash_comparator.h"
#include "panel/utils/panel_format.h"
#include "engine/profile/active_profile_selector.h"
#include "engine/profile/profile_entity.h"
#include "engine/profile/profile_importer.h"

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

SubscribeNotifier::SubscribeNotifier(SubscribeRepository &repository, SubscribeSync &sync,
                                     TranslationsProvider &translations, QObject *parent)
    : QObject(parent), m_subscribeRepository(repository), m_sync(sync), m_translations(translations),
      m_value(translations.translations(), [this] { Q_EMIT changed(); }) {
    // A new language: the display texts, and so the record and its sync, once more.
    connect(&translations, &TranslationsProvider::changed, this, &SubscribeNotifier::build);
}

void SubscribeNotifier::build() { runDetached(rebuild(), QStringLiteral("fetching the subscription")); }

QCoro::Task<void> SubscribeNotifier::rebuild() {
    // Build 1 still waiting when build 2 starts finds 1 != 2 on its return and drops its result,
    // so a record from an old session or with texts in the old language is neither shown nor
    // synced.
    const quint64 build = ++m_builds;
    QPointer<SubscribeNotifier> self(this);
    const auto fetched = co_await fetch();
    if (!self || build != m_builds)
        co_return;
    if (!fetched) {
        m_value.setError(ErrorObject(fetched.error()));
        co_return;
    }
    // The sync gets its own copy of the record and runs detached: a slow download does not hold
    // back the state, and a failed sync does not turn it into an error.
    runDetached(m_sync.selectActiveProfile(*fetched), QStringLiteral("syncing the subscription"));
    m_value.setData(*fetched);
}

QCoro::Task<Result<SubscribeEntity, UserFailure>> SubscribeNotifier::fetch() {
    // The value stays in loading until rebuild() gives it data or an error.
    m_value.setLoading();
    log().info(QStringLiteral("watching active Subscribe"));
    // The provider is bound before the wait, so that filling the texts afterwards does not read a
    // member of a notifier that may be gone by then.
    TranslationsProvider &translations = m_translations;
    QCoro::Task<Result<SubscribeEntity, UserFailure>> fetching = m_subscribeRepository.getSubscriptions(true);
    auto result = co_await std::move(fetching);
    if (!result) {
        log().warning(QStringLiteral("error getting Subscribe info"), ErrorObject(result.error()));
        co_return result;
    }
    // Filled after the repository has cached the record, so the cache holds no texts tied to a
    // language.
    panel_format::updateSubscribeEntityProperties(*result, translations.translations());
    co_return result;
}

// Hands back the sync's own task, so a failure reaches whoever awaits it, unlike the detached sync
// in rebuild().
QCoro::Task<void> SubscribeNotifier::selectActiveProfile(SubscribeEntity record) {
    return m_sync.selectActiveProfile(std::move(record));
}

#include "moc_subscribe_notifier.cpp"
