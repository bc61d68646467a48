/*
 * Fetches the subscription for cards that show it live, without writing it to the cache. Every
 * fetch goes through fetchOnce() on one tracker, and the entry points differ in whether they yield
 * to a running fetch or replace it. A fetch takes a number when it starts and writes its outcome
 * only if no later one has started since. The record is stored as fetched, and display() fills the
 * texts for the current language on each read.
 */
#include "panel/subscribe/polling_subscribe_notifier.h"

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

PollingSubscribeNotifier::PollingSubscribeNotifier(SubscribeRepository &repository, const Translations &t, QObject *parent)
    : QObject(parent), m_repository(repository), m_translations(t), m_value(t, [this] { Q_EMIT changed(); }),
      m_fetch(&t) {
    // The first fetch is a refresh from loading: one path, so a later one never loses to it.
    refresh();
}

SubscribeEntity PollingSubscribeNotifier::display() const {
    // Works on a copy, so the stored record keeps its fetched form and the next read can fill the
    // texts in another language.
    SubscribeEntity record = m_hasRecord ? m_value.value() : SubscribeEntity::empty();
    panel_format::updateSubscribeEntityProperties(record, m_translations);
    return record;
}

QString PollingSubscribeNotifier::durationText(int unit) const { return panel_format::getDurationText(unit, m_translations); }

QCoro::Task<Result<SubscribeEntity, UserFailure>> PollingSubscribeNotifier::fetchData() {
    QCoro::Task<Result<SubscribeEntity, UserFailure>> fetching = m_repository.getSubscriptions(false);
    co_return co_await std::move(fetching);
}

void PollingSubscribeNotifier::refresh() {
    m_fetch.run([this] { return fetchOnce(); }, MutationTracker::Overlap::Ignore);
}

QCoro::Task<void> PollingSubscribeNotifier::refreshNow() {
    // Replace rather than Ignore: the caller awaits a fetch that starts now, not one begun before
    // whatever made it ask.
    QCoro::Task<bool> fetching = m_fetch.run([this] { return fetchOnce(); }, MutationTracker::Overlap::Replace);
    co_await std::move(fetching);
}

QCoro::Task<Result<void, UserFailure>> PollingSubscribeNotifier::fetchOnce() {
    // The number tells a replaced fetch that it is stale: if fetch 1 is waiting when refreshNow()
    // starts fetch 2, the counter is 2 and fetch 1 finds 1 != 2 when it resumes.
    const quint64 refresh = ++m_refreshes;
    QPointer<PollingSubscribeNotifier> self(this);
    QCoro::Task<Result<SubscribeEntity, UserFailure>> fetching = fetchData();
    const Result<SubscribeEntity, UserFailure> fetched = co_await std::move(fetching);
    // The pointer is tested first, because m_refreshes can't be read once the notifier is gone. A
    // stale fetch reports success, so its late failure is not shown over the newer fetch.
    if (!self || refresh != m_refreshes)
        co_return Result<void, UserFailure>();
    if (!fetched) {
        // m_hasRecord is left as it is, so display() goes on giving the last record after a
        // failure.
        m_value.setError(ErrorObject(fetched.error()));
        co_return failure(fetched.error());
    }
    // Set before the data, so that whoever reads display() on changed() gets the new record and
    // not the empty one.
    m_hasRecord = true;
    m_value.setData(*fetched);
    co_return Result<void, UserFailure>();
}

void PollingSubscribeNotifier::restart() {
    // Cleared before the state changes, so that a reader woken by setLoading() no longer sees the
    // previous account's record.
    m_hasRecord = false;
    m_value.setLoading();
    // Replace is needed here: with Ignore, a fetch begun for the previous session would carry on
    // and its record would be shown in the new one.
    m_fetch.run([this] { return fetchOnce(); }, MutationTracker::Overlap::Replace);
}

#include "moc_polling_subscribe_notifier.cpp"
