/*
 * Runs the periodic refresh of subscription profiles. The intro preference decides whether a
 * scheduler exists; each of its ticks awaits updateProfiles(), which compares the stored time of
 * the previous cycle with the clock, takes one snapshot of the profiles and updates the due ones
 * in turn. Each outcome is published through m_value and changed(). The coroutine can outlive this
 * object across an await, so it checks a QPointer before it touches members again.
 */
#include "engine/profile/profiles_update_notifier.h"

#include "core/async/first_value.h"
#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences.h"
#include "core/preferences/preferences_store.h"
#include "core/utils/value_text.h"
#include "engine/profile/profile_repository.h"

#include <QScopeGuard>

using namespace std::chrono_literals;

// An empty clock falls back to the system time, so m_clock can be called without a check. The
// schedule is kept as a member because a new scheduler is built from it whenever the intro
// preference changes, and updateProfiles() reads its interval.
ForegroundProfilesUpdateNotifier::ForegroundProfilesUpdateNotifier(ProfileRepository &repository, PreferencesStore &store,
                                                                   PreferencesNotifier<bool> &introCompleted,
                                                                   const Translations &t, Clock clock,
                                                                   PeriodicTaskScheduler::Options schedule, QObject *parent)
    : QObject(parent), m_repository(repository), m_store(store), m_introCompleted(introCompleted),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); })),
      m_schedule(std::move(schedule)), m_value(t, [this] { Q_EMIT changed(); }) {
    connect(&m_introCompleted, &PreferenceHolder::changed, this, &ForegroundProfilesUpdateNotifier::followIntro);
    // The signal reports later changes; this call handles the value the preference has already.
    followIntro();
}

ForegroundProfilesUpdateNotifier::~ForegroundProfilesUpdateNotifier() = default;

PeriodicTaskScheduler::Options ForegroundProfilesUpdateNotifier::defaultSchedule() {
    // The interval set here also drives the "too soon" check, which reads it from the schedule and
    // not from kInterval.
    return {QStringLiteral("profiles update worker"), kInterval, 300s, 300s};
}

void ForegroundProfilesUpdateNotifier::followIntro() {
    // A change of the preference replaces the scheduler.
    if (m_scheduler)
        m_scheduler->stop();
    // With the pointer empty, isScheduled() answers false for as long as the intro is not
    // completed.
    m_scheduler.reset();
    if (!m_introCompleted.value()) {
        log().debug(QStringLiteral("intro in process, skipping"));
        return;
    }
    log().debug(QStringLiteral("intro done, starting"));
    // Capturing this is tied to ownership: the scheduler belongs to this object and goes with it.
    m_scheduler = std::make_unique<PeriodicTaskScheduler>(m_schedule, [this]() -> QCoro::Task<void> {
        // The counter is a member, so numbering goes on when the scheduler is replaced: after
        // cycles 0 to 4, the next scheduler starts with 5.
        log().debug(QStringLiteral("cycle [%1]").arg(m_cycle++));
        co_await updateProfiles();
    });
    m_scheduler->start();
}

QCoro::Task<void> ForegroundProfilesUpdateNotifier::updateProfiles() {
    // Set before the first await; it turns null when the notifier is destroyed while this
    // coroutine is suspended.
    QPointer<ForegroundProfilesUpdateNotifier> self(this);
    const QDateTime now = m_clock();
    QString previousText;
    // A missing entry, or one that holds something other than a string, leaves the text empty.
    if (const auto stored = m_store.get(checkKey))
        if (const auto *text = std::get_if<QString>(&*stored))
            previousText = *text;
    // Text that is not an ISO date gives an invalid QDateTime, and the cycle then runs as if there
    // had been no previous one.
    const QDateTime previous = QDateTime::fromString(previousText, Qt::ISODateWithMs);

    // Whatever happens, the end of this cycle is stored. It can be made again, so it costs
    // no disk sync of its own: the file takes it with the next save.
    auto stamp = qScopeGuard([self] {
        // The guard runs on co_return and on a throw, possibly after the notifier is gone, hence
        // the check. It reads the clock again, so the time stored is the end of the cycle and not
        // its start.
        if (self)
            self->m_store.setLater(checkKey, self->m_clock().toString(Qt::ISODateWithMs));
    });

    // A run the coarse timer started a little early is on time, not too soon.
    const auto apart = std::chrono::duration_cast<std::chrono::milliseconds>(m_schedule.interval - kTimerSlack);
    // With 900 s and 1 s of slack, apart is 899,000 ms. After a cycle that ended at 12:00:00, a
    // run at 12:14:58 is too soon and one at 12:14:59 goes ahead. A stored time in the future also
    // counts as too soon.
    if (previous.isValid() && previous.addMSecs(apart.count()) > now) {
        log().debug(QStringLiteral("too soon! previous run: [%1]").arg(previousText));
        co_return;
    }
    log().debug(QStringLiteral("running, previous run: [%1]").arg(previous.isValid() ? previousText : QStringLiteral("null")));

    // A local reference, so that the calls after an await do not reach the repository through
    // this.
    ProfileRepository &repository = m_repository;
    // Takes the first value of the watch and works on that snapshot; profiles added during the
    // cycle wait for the next one.
    const auto profiles = co_await firstValue(repository.watchAll());
    if (!profiles) {
        log().error(QStringLiteral("error getting profiles"), profiles.error().toString());
        // The guard still runs on this throw, so a failed read is stamped like any other cycle.
        throw ErrorObject(profiles.error());
    }
    for (const auto &profile : *profiles) {
        const auto *remote = profile.remote();
        if (!remote)
            continue;
        // Needed for the first pass, which follows the await of the profiles; the clock below is a
        // member.
        if (!self)
            co_return;
        // Read anew for each profile, as the updates before it may have taken long. With a last
        // update at 10:00 and an interval of one hour, a profile is skipped at 10:59 and due at
        // 11:00 sharp.
        const QDateTime at = m_clock();
        // An interval of 0 makes the profile due every cycle; none, never.
        const bool due = remote->options && remote->lastUpdate.isValid() &&
                         std::chrono::milliseconds(remote->lastUpdate.msecsTo(at)) >= remote->options->updateInterval;
        if (!due) {
            log().debug(QStringLiteral("skipping profile [%1] update. last successful update: [%2] - interval: [%3]")
                            .arg(remote->id, remote->lastUpdate.toString(Qt::ISODateWithMs),
                                 remote->options ? durationText(remote->options->updateInterval) : QStringLiteral("null")));
            continue;
        }
        const auto updated = co_await repository.updateSubscription(*remote);
        if (!self)
            co_return;
        // A failed update is published as data with success false, not as an error state, and the
        // loop goes on to the next profile. Each record replaces the one before.
        if (updated) {
            log().debug(QStringLiteral("profile [%1] updated successfully").arg(remote->id));
            m_value.setData({remote->name, true});
        } else {
            log().debug(QStringLiteral("error updating profile [%1]").arg(remote->id), updated.error().toString());
            m_value.setData({remote->name, false});
        }
    }
}

// Clock and schedule are left to their defaults here: system time and the 15 minute schedule.
void registerProfilesUpdateHolder(AppContainer &container) {
    container.registerHolder<ForegroundProfilesUpdateNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new ForegroundProfilesUpdateNotifier(c.get<ProfileRepository>(), c.get<PreferencesStore>(),
                                                        c.get<Preferences>().introCompleted(),
                                                        c.get<TranslationsProvider>().translations());
        },
        0ms);
}

#include "moc_profiles_update_notifier.cpp"
