#pragma once

// The profile state holders the screens and the panel client use: the active profile, the
// profiles list with selection, and adding a profile from a link or pasted content.

#include "core/async/async_mutation.h"
#include "core/async/async_state.h"
#include "core/http_client/app_http_client.h"
#include "core/logger/logger.h"
#include "features/profile/profile_download.h"
#include "features/profile/profile_entity.h"
#include "features/profile/profile_failure.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class AppContainer;
class HapticService;
class Preferences;
class ProfileRepository;

// The active profile or none, for the life of the app (made by start-up, "active profile").
class ActiveProfile : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VARCEL_PRES_LOGGER(ActiveProfile)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(bool hasProfile READ hasProfile NOTIFY changed)
public:
    ActiveProfile(ProfileRepository &repository, const Translations &t, QObject *parent = nullptr);
    static std::unique_ptr<ActiveProfile> create(AppContainer &container);
    static ActiveProfile *create(QQmlEngine *, QJSEngine *);

    AsyncState state() const { return m_value.state(); }
    const std::optional<ProfileEntity> &value() const { return m_value.value(); }
    bool hasProfile() const { return m_value.value().has_value(); }

    // The value once the first one came (waits while loading); throws the stream's failure.
    QCoro::Task<std::optional<ProfileEntity>> first();

Q_SIGNALS:
    void changed();

private:
    AsyncValue<std::optional<ProfileEntity>> m_value;
};

// The order of the profiles list; nothing changes it.
class ProfilesOverviewSortNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ProfilesSort by() const { return ProfilesSort::lastUpdate; }
    SortMode mode() const { return SortMode::descending; }
};

// Every profile, the active one first; selects and clears the active profile.
class ProfilesOverviewNotifier : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"profilesOverview\"")
    VARCEL_PRES_LOGGER(ProfilesOverviewNotifier)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(MutationTracker *selection READ selection CONSTANT)
public:
    ProfilesOverviewNotifier(ProfileRepository &repository, const ProfilesOverviewSortNotifier &sort,
                             HapticService &haptics, const Translations &t, QObject *parent = nullptr);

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
    QCoro::Task<Result<void, ProfileFailure>> mark(QString id, bool active);

    ProfileRepository &m_repository;
    HapticService &m_haptics;
    AsyncValue<QList<ProfileEntity>> m_value;
    MutationTracker m_selection;
};

// Adds a profile from a link (the subscription profile) or from pasted content (a local
// profile), one add at a time. Never fails: the outcome is the state, and a failure also
// leaves as `failed`: for a link it does not fetch, the "Invalid URL" text alone (shown as
// an error toast); for any other failure the "Failed to Add Profile" title and the
// failure's text (shown as an error dialog).
class AddProfile : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"addProfile\"")
    VARCEL_PRES_LOGGER(AddProfile)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
public:
    AddProfile(ProfileRepository &repository, ActiveProfile &activeProfile, Preferences &preferences,
               const Translations &t, QObject *parent = nullptr);
    ~AddProfile() override;

    AsyncState state() const { return m_value.state(); }
    // An add runs.
    bool loading() const { return m_adding.inProgress(); }
    // The failure of the last add, when it failed.
    const std::optional<ErrorObject> &error() const { return m_value.error(); }

    // Ignored while an add runs.
    QCoro::Task<void> run(QString rawInput, bool markActive = false, bool forceUpdate = false);
    Q_INVOKABLE void add(const QString &rawInput, bool markActive = false, bool forceUpdate = false);
    // The same, but an add that comes while another runs waits for it instead of being ignored.
    Q_INVOKABLE void addWhenIdle(const QString &rawInput);
    // The panel's subscription link, taken as a link whatever its host (a panel may sit on a
    // loopback or private address) as long as it is an http or https address. Waits while
    // another add runs. True when this add succeeded; a failure is reported as by add().
    // With `downloaded`, the link's body and headers already fetched, it is not downloaded again.
    QCoro::Task<bool> addLink(QString url, bool markActive, bool forceUpdate,
                              std::optional<DownloadedSubscription> downloaded = std::nullopt);

Q_SIGNALS:
    void changed();
    void failed(const QString &errorType, const QString &errorMessage);

private:
    QCoro::Task<void> addAfterOthers(QString rawInput);
    // The outcome of the add (false: ignored, or failed).
    QCoro::Task<bool> perform(QString input, bool isLink, bool markActive, bool forceUpdate,
                              std::optional<DownloadedSubscription> downloaded = std::nullopt);
    QCoro::Task<Result<void, ProfileFailure>> tracked(QString input, bool isLink, bool markActive, bool forceUpdate,
                                                      std::optional<DownloadedSubscription> downloaded);
    QCoro::Task<Result<bool, ProfileFailure>> addInput(QString rawInput, bool isLink, bool markActive, bool forceUpdate,
                                                       std::optional<DownloadedSubscription> downloaded);
    void reportFailure();

    ProfileRepository &m_repository;
    ActiveProfile &m_activeProfile;
    Preferences &m_preferences;
    const Translations &m_translations;
    AsyncValue<bool> m_value;
    MutationTracker m_adding;
    QPointer<HttpCancelToken> m_cancelToken;
};

// Registers "addProfile" (60 s linger) and "profilesOverview" (the order it lists by is fixed).
void registerProfileHolders(AppContainer &container);
