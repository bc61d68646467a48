#pragma once

#include "core/async/async_mutation.h"
#include "core/async/async_state.h"
#include "engine/profile/profile_entity.h"
#include "engine/profile/profile_failure.h"

#include <QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class ActiveProfileSelector;
class ProfileRepository;
class ProfilesOverviewSortNotifier;

// Every profile, the active one first; selects and clears the active profile through the
// selector.
class ProfilesOverviewNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"profilesOverview\"")
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(MutationTracker *selection READ selection CONSTANT)
public:
    static constexpr const char *kHolder = "profilesOverview";

    ProfilesOverviewNotifier(ProfileRepository &repository, const ProfilesOverviewSortNotifier &sort,
                             ActiveProfileSelector &selector, const Translations &t, QObject *parent = nullptr);

    AsyncState state() const { return m_value.state(); }
    const QList<ProfileEntity> &value() const { return m_value.value(); }
    MutationTracker *selection() { return &m_selection; }

    // Makes the profile active, with a light haptic tap.
    QCoro::Task<Result<void, ProfileFailure>> selectActiveProfile(QString id);
    // Clears the active mark of that profile (it does not activate it).
    QCoro::Task<Result<void, ProfileFailure>> setActiveProfile(QString id);
    // For views: selects the profile; `selection` tracks the outcome.
    Q_INVOKABLE void select(const QString &id);

Q_SIGNALS:
    void changed();

private:
    ActiveProfileSelector &m_selector;
    AsyncValue<QList<ProfileEntity>> m_value;
    MutationTracker m_selection;
};
