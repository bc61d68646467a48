#pragma once

#include "core/async/async_mutation.h"
#include "core/async/async_state.h"
#include "core/http_client/app_http_client.h"
#include "core/logger/logger.h"
#include "engine/profile/profile_download.h"
#include "engine/profile/profile_failure.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>

class ActiveProfile;
class AppContainer;
class Preferences;
class ProfileRepository;

// Adds a profile from a link (the subscription profile) or from pasted content (a local
// profile), one add at a time, for the whole app: the add screen and deep links through
// `AddProfile`, the subscription sync directly. It checks a link, names pasted content and
// decides the active mark. Never fails: the outcome is the state, and a failure also leaves
// as `failed`: for a link it does not fetch, the "Invalid URL" text alone; for any other
// failure the "Failed to Add Profile" title and the failure's text.
class ProfileImporter : public QObject {
    Q_OBJECT
    VARCEL_PRES_LOGGER(AddProfile)
public:
    ProfileImporter(ProfileRepository &repository, ActiveProfile &activeProfile, Preferences &preferences,
                    const Translations &t, QObject *parent = nullptr);
    ~ProfileImporter() override;
    static std::unique_ptr<ProfileImporter> create(AppContainer &container);

    AsyncState state() const { return m_value.state(); }
    // An add runs.
    bool loading() const { return m_adding.inProgress(); }
    // The failure of the last add, when it failed.
    const std::optional<ErrorObject> &error() const { return m_value.error(); }

    // Ignored while an add runs. `origin`: who asked, so that its going can stop the download.
    QCoro::Task<void> run(QString rawInput, bool markActive = false, bool forceUpdate = false,
                          const QObject *origin = nullptr);
    // The same, but an add that comes while another runs waits for it instead of being ignored.
    QCoro::Task<void> addWhenIdle(QString rawInput, const QObject *origin = nullptr);
    // The panel's subscription link, taken as a link whatever its host (a panel may sit on a
    // loopback or private address) as long as it is an http or https address. Waits while
    // another add runs. True when this add succeeded; a failure is reported as by run().
    // With `downloaded`, the link's body and headers already fetched, it is not downloaded again.
    QCoro::Task<bool> addLink(QString url, bool markActive, bool forceUpdate,
                              std::optional<DownloadedSubscription> downloaded = std::nullopt);
    // Stops the download of the running add when `origin` started it.
    void cancelFrom(const QObject *origin);

Q_SIGNALS:
    void changed();
    void failed(const QString &errorType, const QString &errorMessage);

private:
    struct Input {
        QString text;
        bool isLink = false;
        bool markActive = false;
        bool forceUpdate = false;
        std::optional<DownloadedSubscription> downloaded;
        const QObject *origin = nullptr;
    };
    // The outcome of the add (false: ignored, or failed).
    QCoro::Task<bool> perform(Input input);
    QCoro::Task<Result<void, ProfileFailure>> tracked(Input input);
    QCoro::Task<Result<bool, ProfileFailure>> addInput(Input input);
    void reportFailure();

    ProfileRepository &m_repository;
    ActiveProfile &m_activeProfile;
    Preferences &m_preferences;
    const Translations &m_translations;
    AsyncValue<bool> m_value;
    MutationTracker m_adding;
    QPointer<HttpCancelToken> m_cancelToken;
    const QObject *m_runningOrigin = nullptr;
};
