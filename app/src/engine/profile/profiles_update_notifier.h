#pragma once

#include "core/async/async_state.h"
#include "core/logger/logger.h"
#include "core/preferences/preferences_notifier.h"
#include "core/utils/periodic_task_scheduler.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class AppContainer;
class PreferencesStore;
class ProfileRepository;

// The last profile the update worker refreshed, and whether that worked.
struct ProfileUpdateRecord {
    QString name;
    bool success = false;
    bool operator==(const ProfileUpdateRecord &) const = default;
};

// Refreshes the subscription profiles whose update interval has passed, every 15 minutes
// once the intro is completed. The time the last cycle ended is kept in
// "profiles_update_check", so cycles stay 15 minutes apart across restarts too.
class ForegroundProfilesUpdateNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"foregroundProfilesUpdate\"")
    VARCEL_PRES_LOGGER(ForegroundProfilesUpdateNotifier)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
public:
    static constexpr const char *kHolder = "foregroundProfilesUpdate";

    static inline const QString checkKey = QStringLiteral("profiles_update_check");
    static constexpr std::chrono::seconds kInterval{900};
    // How early the scheduler's coarse timer may fire (it keeps whole seconds only, so up to
    // half a second); a cycle that early is not "too soon".
    static constexpr std::chrono::seconds kTimerSlack{1};
    using Clock = std::function<QDateTime()>;

    ForegroundProfilesUpdateNotifier(ProfileRepository &repository, PreferencesStore &store,
                                     PreferencesNotifier<bool> &introCompleted, const Translations &t,
                                     Clock clock = {}, PeriodicTaskScheduler::Options schedule = defaultSchedule(),
                                     QObject *parent = nullptr);
    ~ForegroundProfilesUpdateNotifier() override;

    static PeriodicTaskScheduler::Options defaultSchedule();

    AsyncState state() const { return m_value.state(); }
    const ProfileUpdateRecord &value() const { return m_value.value(); }
    bool isScheduled() const { return m_scheduler && m_scheduler->isStarted(); }
    PeriodicTaskScheduler *scheduler() const { return m_scheduler.get(); }

    // One cycle: refreshes the due subscription profiles, one after the other, unless the
    // previous cycle ended less than the schedule's interval (15 minutes) ago, give or take
    // the timer's slack. Throws when the profiles cannot be read.
    QCoro::Task<void> updateProfiles();

Q_SIGNALS:
    void changed();

private:
    void followIntro();

    ProfileRepository &m_repository;
    PreferencesStore &m_store;
    PreferencesNotifier<bool> &m_introCompleted;
    Clock m_clock;
    PeriodicTaskScheduler::Options m_schedule;
    std::unique_ptr<PeriodicTaskScheduler> m_scheduler;
    int m_cycle = 0;
    AsyncValue<ProfileUpdateRecord> m_value;
};

// Registers "foregroundProfilesUpdate" (the root view holds it for its life).
void registerProfilesUpdateHolder(AppContainer &container);
