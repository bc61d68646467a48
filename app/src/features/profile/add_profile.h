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
#include "features/profile/profile_importer.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class ActiveProfileSelector;
class AppContainer;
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

// The profile importer as the add screen and deep links see it: its state and its failures
// (`failed`: a text alone is shown as an error toast, a title and a text as an error dialog).
// An add it started loses its download when the holder goes.
class AddProfile : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("leased as \"addProfile\"")
    VARCEL_PRES_LOGGER(AddProfile)
    Q_PROPERTY(AsyncState state READ state NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
public:
    static constexpr const char *kHolder = "addProfile";

    explicit AddProfile(ProfileImporter &importer, QObject *parent = nullptr);
    ~AddProfile() override;

    AsyncState state() const;
    // An add runs.
    bool loading() const;
    // The failure of the last add, when it failed.
    const std::optional<ErrorObject> &error() const;

    // Ignored while an add runs.
    QCoro::Task<void> run(QString rawInput, bool markActive = false, bool forceUpdate = false);
    Q_INVOKABLE void add(const QString &rawInput, bool markActive = false, bool forceUpdate = false);
    // The same, but an add that comes while another runs waits for it instead of being ignored.
    Q_INVOKABLE void addWhenIdle(const QString &rawInput);
    // The panel's subscription link (see ProfileImporter::addLink).
    QCoro::Task<bool> addLink(QString url, bool markActive, bool forceUpdate,
                              std::optional<DownloadedSubscription> downloaded = std::nullopt);

Q_SIGNALS:
    void changed();
    void failed(const QString &errorType, const QString &errorMessage);

private:
    ProfileImporter &m_importer;
    // A holder may be disposed after the container's services.
    QPointer<ProfileImporter> m_importerAlive;
};

// Registers "addProfile" (60 s linger) and "profilesOverview" (the order it lists by is fixed).
void registerProfileHolders(AppContainer &container);
