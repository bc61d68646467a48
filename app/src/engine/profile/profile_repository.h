#pragma once

#include "core/async/turn_gate.h"
#include "core/failure/exception_handler.h"
#include "core/http_client/app_http_client.h"
#include "core/logger/logger.h"
#include "core/utils/event_stream.h"
#include "core/utils/result.h"
#include "engine/profile/profile_dao.h"
#include "engine/profile/profile_download.h"
#include "engine/profile/profile_entity.h"
#include "engine/profile/profile_failure.h"
#include "engine/profile/profile_path_resolver.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <map>
#include <memory>
#include <optional>

class AppContainer;
class SingboxService;

// The one way profiles are added, refreshed, activated, deleted and watched. A link always
// becomes the subscription profile (the fixed id kAutoProfileId); content becomes a local
// profile. A profile's core configuration file is replaced only once a whole add or refresh
// has succeeded, its row included: a refusal, a malformed header or a row the database
// refuses keeps the old file and row (the old file is put back). Downloads run one at a time
// (an add and a periodic refresh never share the temporary file at once); a content import
// waits only for work on the files of its own profile id, so that a stalled download never
// holds back the emergency route's profile.
class ProfileRepository {
public:
    virtual ~ProfileRepository() = default;
    // The repository of the running app; start-up ("profile repository") runs init().
    static std::unique_ptr<ProfileRepository> create(AppContainer &container);

    // Creates the "configs" folder (owner-only) and removes the temporary files of downloads
    // and checks that an earlier run left unfinished.
    virtual QCoro::Task<Result<void, ProfileFailure>> init() = 0;
    // One profile of that name, or none; a database failure is the unexpected case.
    virtual QCoro::Task<Result<std::optional<ProfileEntity>, ProfileFailure>> getByName(QString name) = 0;
    virtual EventStream<Result<std::optional<ProfileEntity>, ProfileFailure>> watchActiveProfile() = 0;
    virtual EventStream<Result<QList<ProfileEntity>, ProfileFailure>> watchAll(ProfilesSort sort = ProfilesSort::lastUpdate,
                                                                              SortMode sortMode = SortMode::ascending) = 0;
    // Downloads the link as the subscription profile, unless that profile already has this
    // link and mark and no update is forced. With `downloaded` (the link's body and response
    // headers, fetched by the caller) nothing is downloaded again; that file is left in place.
    virtual QCoro::Task<Result<void, ProfileFailure>> addByUrl(QString url, QPointer<HttpCancelToken> cancelToken,
                                                               bool forceUpdate, bool markAsActive,
                                                               std::optional<DownloadedSubscription> downloaded = std::nullopt) = 0;
    // Has the core read the content (a core configuration or share links) and stores it as a
    // local profile under `profileId`, or a new id. Without `markAsActive` an existing profile
    // keeps the active mark it has when its row is written (a new one is not active).
    virtual QCoro::Task<Result<void, ProfileFailure>> addByContent(QString content, std::optional<bool> markAsActive,
                                                                   QString name,
                                                                   std::optional<QString> profileId = std::nullopt) = 0;
    // Downloads the profile's link again; the stored name and update interval stay, and so
    // does the active mark the row has when it is written (not the given profile's).
    virtual QCoro::Task<Result<void, ProfileFailure>> updateSubscription(RemoteProfileEntity profile,
                                                                         QPointer<HttpCancelToken> cancelToken = {}) = 0;
    // Marks or unmarks the profile; an id without a profile fails and changes no mark.
    virtual QCoro::Task<Result<void, ProfileFailure>> setAsActive(QString id, bool active = true) = 0;
    // Removes the row, then the configuration file (a missing file fails, the row is gone).
    virtual QCoro::Task<Result<void, ProfileFailure>> deleteById(QString id) = 0;
    // The core reads tempPath and writes its configuration to path.
    virtual QCoro::Task<Result<void, ProfileFailure>> validateConfig(QString path, QString tempPath) = 0;
};

class ProfileRepositoryImpl : public ProfileRepository {
    VARCEL_INFRA_LOGGER(ProfileRepositoryImpl)
public:
    ProfileRepositoryImpl(std::shared_ptr<ProfileDataSource> source, ProfilePathResolver paths, SingboxService &singbox,
                          AppHttpClient &httpClient);
    ~ProfileRepositoryImpl() override;

    QCoro::Task<Result<void, ProfileFailure>> init() override;
    QCoro::Task<Result<std::optional<ProfileEntity>, ProfileFailure>> getByName(QString name) override;
    EventStream<Result<std::optional<ProfileEntity>, ProfileFailure>> watchActiveProfile() override;
    EventStream<Result<QList<ProfileEntity>, ProfileFailure>> watchAll(ProfilesSort sort, SortMode sortMode) override;
    QCoro::Task<Result<void, ProfileFailure>> addByUrl(QString url, QPointer<HttpCancelToken> cancelToken,
                                                       bool forceUpdate, bool markAsActive,
                                                       std::optional<DownloadedSubscription> downloaded = std::nullopt) override;
    QCoro::Task<Result<void, ProfileFailure>> addByContent(QString content, std::optional<bool> markAsActive, QString name,
                                                           std::optional<QString> profileId) override;
    QCoro::Task<Result<void, ProfileFailure>> updateSubscription(RemoteProfileEntity profile,
                                                                 QPointer<HttpCancelToken> cancelToken) override;
    QCoro::Task<Result<void, ProfileFailure>> setAsActive(QString id, bool active) override;
    QCoro::Task<Result<void, ProfileFailure>> deleteById(QString id) override;
    QCoro::Task<Result<void, ProfileFailure>> validateConfig(QString path, QString tempPath) override;

private:
    // The mapper of a command that logs its thrown errors as a warning with `message`.
    ExceptionHandler::Mapper<ProfileFailure> logged(QString message) const;
    // Downloads the link into the profile's temporary file (or takes `downloaded`), has the
    // core check it into the staged file and parses the headers; the caller moves the staged
    // file over the profile's file as it writes the row, and puts the old file back when the
    // row cannot be written.
    QCoro::Task<Result<RemoteProfileEntity, ProfileFailure>> fetch(QString url, QString fileId,
                                                                   QPointer<HttpCancelToken> cancelToken,
                                                                   std::optional<DownloadedSubscription> downloaded);
    // Downloads the profile again and writes its file and row; `markActive` marks it.
    QCoro::Task<Result<void, ProfileFailure>> refresh(RemoteProfileEntity profile, QPointer<HttpCancelToken> cancelToken,
                                                      bool markActive, std::optional<DownloadedSubscription> downloaded);
    // Download, header and other unexpected failures of a command, as a warning.
    void warnIfUnexpected(const Result<void, ProfileFailure> &result, const QString &message) const;
    QCoro::Task<Result<void, ProfileFailure>> download(QString url, QPointer<HttpCancelToken> cancelToken,
                                                       bool forceUpdate, bool markAsActive,
                                                       std::optional<DownloadedSubscription> downloaded);

    std::shared_ptr<ProfileDataSource> m_source;
    ProfilePathResolver m_paths;
    SingboxService &m_singbox;
    ProfileDownloader m_downloader;
    // The gate of one profile id's temporary, staged and configuration files.
    std::shared_ptr<TurnGate> filesGate(const QString &id);

    std::shared_ptr<TurnGate> m_gate;  // downloads, one at a time
    std::map<QString, std::shared_ptr<TurnGate>> m_filesGates;
};
