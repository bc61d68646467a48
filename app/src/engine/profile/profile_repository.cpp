/*
 * Keeps each profile as a database row plus a core configuration file, and changes the two
 * together. New content passes through the core's check into a staged file; FileSwap then moves
 * that over the profile's file just before the row is written, and undoes the move when the write
 * throws. Commands run in guarded bodies, so a thrown error comes back as a failure value. Link
 * downloads take the shared download gate and then the gate of their profile id, while content
 * imports take only the second. init() has to finish before other commands, because it makes the
 * folder and clears old working files from it.
 */
#include "engine/profile/profile_repository.h"

#include "core/async/task_outcome.h"
#include "core/container/app_container.h"
#include "core/failure/exception_handler.h"
#include "core/utils/owner_only.h"
#include "engine/profile/profile_mappers.h"
#include "engine/profile/profile_parser.h"
#include "core/singbox/singbox_service.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QUuid>
#include <deque>
#include <filesystem>
#include <system_error>

// Each command builds its guarded body first and then awaits it: a lambda with captures
// inside the awaited expression itself miscompiles on GCC 12.

using PF = ProfileFailure;
using VoidResult = Result<void, ProfileFailure>;

namespace {

// Makes a database failure a thrown ErrorObject, so that it unwinds through FileSwap and the scope
// guards of the calling body and undoes their work on the way out.
template <class T>
T orThrow(Result<T, DatabaseFailure> result) {
    if (!result)
        throw ErrorObject(result.error());
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Maps a thrown error without logging it. addByUrl() and updateSubscription() log afterwards
// through warnIfUnexpected(), which also sees failures that were returned rather than thrown.
ExceptionHandler::Mapper<PF> quietly() {
    return [](const ErrorObject &error, const std::optional<QString> &stack) { return PF::unexpected(error, stack); };
}

// Puts a staged configuration in place of a profile's file while its row is written. The
// file it replaces stays aside (a second link to it, or a copy) and goes back in place unless
// keep() is called: a row the database refuses leaves the old file with the old row.
class FileSwap {
public:
    // Throws when the old file cannot be kept or the staged one cannot be moved. The destructor
    // does not run for an object whose constructor threw, so each failing path here has to leave
    // the target as it was.
    FileSwap(const QString &staged, const QString &target, const QString &aside)
        : m_target(QFile::encodeName(target).toStdString()), m_aside(QFile::encodeName(aside).toStdString()) {
        std::error_code error;
        // A file left under this name would make create_hard_link fail, since a link cannot
        // replace an existing name.
        std::filesystem::remove(m_aside, error);
        m_hadTarget = std::filesystem::exists(m_target, error);
        if (m_hadTarget) {
            // The link is a second name for the same content, so the rename below replaces only
            // the target's name and the old content lives on under the aside name. Where the file
            // system has no hard links, the copy does the same job.
            std::filesystem::create_hard_link(m_target, m_aside, error);
            if (error)
                std::filesystem::copy_file(m_target, m_aside, std::filesystem::copy_options::overwrite_existing, error);
            if (error)
                throw std::runtime_error("cannot keep the profile's configuration: " + error.message());
        }
        std::filesystem::rename(QFile::encodeName(staged).toStdString(), m_target, error);
        if (error) {
            // A second error code, so that the clean-up does not overwrite the reason of the
            // failed rename used in the message.
            std::error_code ignored;
            std::filesystem::remove(m_aside, ignored);
            throw std::runtime_error("cannot replace the profile's configuration: " + error.message());
        }
    }
    FileSwap(const FileSwap &) = delete;
    FileSwap &operator=(const FileSwap &) = delete;
    // Three endings: kept, the old file is dropped; not kept with an old file, that file is
    // renamed back over the new one; not kept without one, the new file is removed, so that no
    // configuration stays without a row. Errors go into a code that is not read, because a
    // destructor must not throw.
    ~FileSwap() {
        std::error_code error;
        if (m_kept)
            std::filesystem::remove(m_aside, error);
        else if (m_hadTarget)
            std::filesystem::rename(m_aside, m_target, error);
        else
            std::filesystem::remove(m_target, error);
    }
    // Call this only after the row has been written; until then, leaving the scope rolls the file
    // back.
    void keep() { m_kept = true; }

private:
    std::string m_target, m_aside;
    // Tells the destructor whether there is an old file to put back or only a new one to remove.
    bool m_hadTarget = false;
    bool m_kept = false;
};

// The staged configuration of the profile `id` in place of its file, until the row follows.
FileSwap swapIn(const ProfilePathResolver &paths, const QString &id) {
    // For the id "abc", "abc.new.json" becomes "abc.json" and the former "abc.json" waits as
    // "abc.old.json". The three lie in one folder, so the renames stay on one file system. The
    // object is built directly in the caller's variable, which is why the deleted copy constructor
    // is no obstacle.
    return FileSwap(paths.stagedFile(id), paths.file(id), paths.file(id + QStringLiteral(".old")));
}

// Downloads and checks that a run ended before they were done (the subscription snapshot is
// kept between runs).
void removeLeftovers(const QString &dir) {
    // This name matches "*.tmp.json" below, so it has to be left out by name.
    const QString snapshot = QStringLiteral("base64_data.tmp.json");
    // The last pattern takes a temporary name followed by a dot and exactly six characters, such
    // as "abc.tmp.json.a1B2c3". The profiles' own "abc.json" matches none of the four.
    const QStringList patterns = {QStringLiteral("*.tmp.json"), QStringLiteral("*.new.json"),
                                  QStringLiteral("*.old.json"), QStringLiteral("*.tmp.json.??????")};
    // QDir leaves out hidden files unless asked, and an id that starts with a dot gives a hidden
    // file on Unix.
    for (const QString &name : QDir(dir).entryList(patterns, QDir::Files | QDir::Hidden | QDir::System))
        if (name != snapshot)
            QFile::remove(QDir(dir).filePath(name));
}

// The id is cut to 64 characters, since a refused one may be of any length.
ProfileFailure notAProfileId(const QString &id) {
    return PF::unexpected(QStringLiteral("not a profile id: [%1]").arg(id.left(64)));
}

}  // namespace

std::unique_ptr<ProfileRepository> ProfileRepository::create(AppContainer &c) {
    return std::make_unique<ProfileRepositoryImpl>(ProfileDataSource::create(c), *ProfilePathResolver::create(c),
                                                   c.get<SingboxService>(), c.get<AppHttpClient>());
}

// The core service is held by reference and has to outlive the repository.
ProfileRepositoryImpl::ProfileRepositoryImpl(std::shared_ptr<ProfileDataSource> source, ProfilePathResolver paths,
                                             SingboxService &singbox, AppHttpClient &httpClient)
    : m_source(std::move(source)), m_paths(std::move(paths)), m_singbox(singbox), m_downloader(httpClient),
      m_gate(std::make_shared<TurnGate>()) {}

ProfileRepositoryImpl::~ProfileRepositoryImpl() = default;

// A use count of 1 means that only the map holds the gate. Callers must therefore keep the
// returned pointer for as long as they wait for or hold a turn; otherwise the next call could drop
// the gate and give the same id a second one. The map has no lock, so calls must not run at the
// same time on several threads.
std::shared_ptr<TurnGate> ProfileRepositoryImpl::filesGate(const QString &id) {
    // Gates nobody holds or waits for are dropped.
    std::erase_if(m_filesGates, [](const auto &entry) { return entry.second.use_count() == 1; });
    // A new id gets an empty pointer from operator[], which is filled just below.
    auto &gate = m_filesGates[id];
    if (!gate)
        gate = std::make_shared<TurnGate>();
    return gate;
}

// The mapper keeps a pointer to this repository for logging, so it must not be used after the
// repository is gone.
ExceptionHandler::Mapper<PF> ProfileRepositoryImpl::logged(QString message) const {
    return [this, message](const ErrorObject &error, const std::optional<QString> &stack) {
        log().warning(message, error.toString(), stack.value_or(QString()));
        return PF::unexpected(error, stack);
    };
}

// Logs only the unexpected kind. A configuration the core refused is another kind and reaches the
// caller without a warning here.
void ProfileRepositoryImpl::warnIfUnexpected(const VoidResult &result, const QString &message) const {
    if (result)
        return;
    if (const auto *unexpected = result.error().as<ProfileUnexpectedFailure>())
        log().warning(message, unexpected->error ? std::optional(unexpected->error->toString()) : std::nullopt,
                      unexpected->stackTrace.value_or(QString()));
}

QCoro::Task<VoidResult> ProfileRepositoryImpl::init() {
    const auto guarded = ExceptionHandler::exceptionHandler(
        [this]() -> QCoro::Task<VoidResult> {
            const QString dir = m_paths.directory();
            if (!makeOwnerOnlyPath(dir))
                throw std::runtime_error(QStringLiteral("cannot create %1").arg(dir).toStdString());
            // Runs at each start, so a folder that was there already gets the owner-only mode as
            // well.
            QFile::setPermissions(dir, kOwnerOnlyFolder);
            // Deletes by name pattern without entering a gate, so no download or import may be
            // under way at this point.
            removeLeftovers(dir);
            co_return VoidResult();
        },
        quietly());
    auto result = co_await guarded.run();
    co_return result;
}

// The result has two levels: a failure means the database could not answer, and an empty optional
// means that no row has the name.
QCoro::Task<Result<std::optional<ProfileEntity>, PF>> ProfileRepositoryImpl::getByName(QString name) {
    QCoro::Task<Result<std::optional<ProfileEntry>, DatabaseFailure>> reading = m_source->getByName(name);
    const Result<std::optional<ProfileEntry>, DatabaseFailure> row = co_await std::move(reading);
    if (!row)
        co_return failure(PF::unexpected(ErrorObject(row.error())));
    if (!*row)
        co_return std::optional<ProfileEntity>();
    co_return std::optional<ProfileEntity>(ProfileEntryMapper::toEntity(**row));
}

EventStream<Result<std::optional<ProfileEntity>, PF>> ProfileRepositoryImpl::watchActiveProfile() {
    using Out = Result<std::optional<ProfileEntity>, PF>;
    // A failed read is passed on as a failure event and logged here too. An empty optional is a
    // normal event: no profile is active.
    return mapStream<Out>(m_source->watchActiveProfile(),
                          [this](const Result<std::optional<ProfileEntry>, DatabaseFailure> &row) -> Out {
                              if (!row) {
                                  const ErrorObject error(row.error());
                                  log().error(QStringLiteral("error watching active profile"), error.toString());
                                  return failure(PF::unexpected(error));
                              }
                              if (!*row)
                                  return std::optional<ProfileEntity>();
                              return std::optional<ProfileEntity>(ProfileEntryMapper::toEntity(**row));
                          });
}

EventStream<Result<QList<ProfileEntity>, PF>> ProfileRepositoryImpl::watchAll(ProfilesSort, SortMode sortMode) {
    using Out = Result<QList<ProfileEntity>, PF>;
    return mapStream<Out>(m_source->watchAll(ProfilesSort::lastUpdate, sortMode),
                          [](const Result<QList<ProfileEntry>, DatabaseFailure> &rows) -> Out {
                              // A failed read becomes a failure, not an empty list, so a listener
                              // can tell it from having no profiles.
                              if (!rows)
                                  return failure(PF::unexpected(ErrorObject(rows.error())));
                              QList<ProfileEntity> all;
                              all.reserve(rows->size());
                              for (const auto &row : *rows)
                                  all.append(ProfileEntryMapper::toEntity(row));
                              return all;
                          });
}

// Works in three steps: get the body and headers, let the core write the staged file, parse the
// headers. The entity returned has a new id and is not active, so a caller that stores it sets
// both. After success the staged file belongs to the caller, who moves or removes it.
QCoro::Task<Result<RemoteProfileEntity, PF>> ProfileRepositoryImpl::fetch(QString url, QString fileId,
                                                                          QPointer<HttpCancelToken> cancelToken,
                                                                          std::optional<DownloadedSubscription> downloaded) {
    const QString temp = m_paths.tempFile(fileId);
    const QString staged = m_paths.stagedFile(fileId);
    // The temporary file never stays; the staged one only until the caller moves it in place.
    auto removeTemp = qScopeGuard([temp] { QFile::remove(temp); });
    // With a body fetched by the caller, the core reads that file where it lies. The guard above
    // removes only our own temporary name, so the caller's file stays.
    const QString body = downloaded ? downloaded->path : temp;
    QCoro::Task<Result<SubscriptionHeaders, PF>> reading =
        downloaded ? ProfileDownloader::headersOf(*downloaded) : m_downloader.download(url, temp, cancelToken);
    auto headers = co_await std::move(reading);
    if (!headers)
        co_return failure(headers.error());
    auto valid = co_await validateConfig(staged, body);
    if (!valid)
        co_return failure(valid.error());
    auto parsed = ProfileParser::parse(url, *headers);
    // The core has written the staged file by now, and callers set up their own guard only after a
    // success, so a malformed header has to remove it here.
    if (!parsed)
        QFile::remove(staged);
    co_return parsed;
}

QCoro::Task<VoidResult> ProfileRepositoryImpl::addByUrl(QString url, QPointer<HttpCancelToken> cancelToken,
                                                        bool forceUpdate, bool markAsActive,
                                                        std::optional<DownloadedSubscription> downloaded) {
    const auto guarded = ExceptionHandler::exceptionHandler(
        [this, url, cancelToken, forceUpdate, markAsActive, downloaded]() -> QCoro::Task<VoidResult> {
            // The download gate comes first and the files gate second, as in updateSubscription().
            // Keep this order: with the two reversed in one place, two commands could wait for
            // each other without end.
            auto hold = co_await TurnGate::enter(m_gate);
            // Held in a local variable declared before the turn, so the gate stays counted in the
            // map and outlives the turn taken on it.
            const std::shared_ptr<TurnGate> filesOfProfile = filesGate(kAutoProfileId);
            auto files = co_await TurnGate::enter(filesOfProfile);
            // Awaited inside this body, so both turns stay held until the download and the row are
            // done.
            co_return co_await download(url, cancelToken, forceUpdate, markAsActive, downloaded);
        },
        quietly());
    auto result = co_await guarded.run();
    // Covers both errors thrown in the body and failures returned by it, with a single warning.
    warnIfUnexpected(result, QStringLiteral("error adding profile by url"));
    co_return result;
}

// Expects the caller to hold the download gate and the files gate of kAutoProfileId. Without a
// remote row under that id it adds one; otherwise it refreshes the row or, when nothing differs,
// leaves it alone.
QCoro::Task<VoidResult> ProfileRepositoryImpl::download(QString url, QPointer<HttpCancelToken> cancelToken,
                                                        bool forceUpdate, bool markAsActive,
                                                        std::optional<DownloadedSubscription> downloaded) {
    const auto row = orThrow(co_await m_source->getById(kAutoProfileId));
    std::optional<RemoteProfileEntity> existing;
    // A local profile under the fixed id leaves this empty, so it takes the path of a first add.
    if (row && row->type == ProfileType::remote)
        existing = *ProfileEntryMapper::toEntity(*row).remote();

    if (!existing) {
        auto fetched = co_await fetch(url, kAutoProfileId, cancelToken, downloaded);
        if (!fetched)
            co_return failure(fetched.error());
        RemoteProfileEntity profile = std::move(*fetched);
        // parse() made a new id; the row has to use the fixed one, under which the files are
        // already named.
        profile.id = kAutoProfileId;
        profile.active = markAsActive;
        const QString staged = m_paths.stagedFile(kAutoProfileId);
        // Needed when the swap throws before the staged file has moved. After a successful swap
        // the name is gone and the removal does nothing.
        auto dropStaged = qScopeGuard([staged] { QFile::remove(staged); });
        FileSwap swap = swapIn(m_paths, kAutoProfileId);
        // A local profile under the fixed id gives way to the subscription.
        if (row)
            orThrow(co_await m_source->deleteById(kAutoProfileId));
        orThrow(co_await m_source->insert(ProfileEntityMapper::toEntry(profile)));
        // Has to come after the insert: kept earlier, a refused insert would leave the new file in
        // place.
        swap.keep();
        co_return VoidResult();
    }

    log().info(QStringLiteral("profile with same url already exists, updating"));
    // The link given is the one downloaded, whatever the mark.
    RemoteProfileEntity base = *existing;
    base.url = url;
    // Say the row has link A and is active. Adding A as active without force downloads nothing,
    // while adding link B, or A with force, refreshes.
    if (forceUpdate || existing->url != url || existing->active != markAsActive)
        co_return co_await refresh(base, cancelToken, markAsActive, downloaded);
    log().info(QStringLiteral("no changes, skipping update"));
    co_return VoidResult();
}

QCoro::Task<VoidResult> ProfileRepositoryImpl::updateSubscription(RemoteProfileEntity profile,
                                                                  QPointer<HttpCancelToken> cancelToken) {
    const auto guarded = ExceptionHandler::exceptionHandler(
        [this, profile, cancelToken]() -> QCoro::Task<VoidResult> {
            auto hold = co_await TurnGate::enter(m_gate);
            // The id is only a map key here; refresh() checks it before a path is built from it.
            const std::shared_ptr<TurnGate> filesOfProfile = filesGate(profile.id);
            auto files = co_await TurnGate::enter(filesOfProfile);
            // Passing false means "do not touch the mark", not "unmark".
            co_return co_await refresh(profile, cancelToken, false, std::nullopt);
        },
        quietly());
    auto result = co_await guarded.run();
    warnIfUnexpected(result, QStringLiteral("error updating profile"));
    co_return result;
}

// Expects the caller to hold the download gate and the files gate of this id. A failure before the
// swap leaves the profile's file and row as they were.
QCoro::Task<VoidResult> ProfileRepositoryImpl::refresh(RemoteProfileEntity profile, QPointer<HttpCancelToken> cancelToken,
                                                       bool markActive, std::optional<DownloadedSubscription> downloaded) {
    log().debug(QStringLiteral("updating profile [%1 (%2)]").arg(profile.name, profile.id));
    if (!ProfilePathResolver::isSafeId(profile.id))
        co_return failure(notAProfileId(profile.id));
    auto fetched = co_await fetch(profile.url, profile.id, cancelToken, std::move(downloaded));
    if (!fetched)
        co_return failure(fetched.error());
    const QString staged = m_paths.stagedFile(profile.id);
    // Covers the return for a missing row and a throw before the swap has moved the file.
    auto dropStaged = qScopeGuard([staged] { QFile::remove(staged); });
    // The row as it is now, after the download: a profile removed meanwhile gets no file back.
    const auto before = orThrow(co_await m_source->getById(profile.id));
    if (!before)
        co_return failure(PF::unexpected(QStringLiteral("no profile with id [%1]").arg(profile.id.left(64))));
    // The name and update interval stay those of the first add. The active mark is left as
    // the row has it at this edit (the user may have chosen another profile during the
    // download), unless this add asks to mark it.
    ProfileEntriesCompanion changes = RemoteProfileEntityMapper::subInfoPatch(*fetched);
    changes.lastUpdate = QDateTime::currentDateTime();
    // When false, the field stays unset instead of being set to false, and an unset field leaves
    // its column alone.
    if (markActive)
        changes.active = true;
    // Taken from the profile passed in and not from the download, so a new title in the response
    // does not rename the profile.
    changes.name = profile.name;
    changes.url = std::optional<QString>(profile.url);
    FileSwap swap = swapIn(m_paths, profile.id);
    // If this throws, the destructor of swap puts the old file back, so keep() must stay below it.
    orThrow(co_await m_source->edit(profile.id, changes));
    swap.keep();
    co_return VoidResult();
}

QCoro::Task<VoidResult> ProfileRepositoryImpl::addByContent(QString content, std::optional<bool> markAsActive,
                                                            QString name, std::optional<QString> profileId) {
    const auto guarded = ExceptionHandler::exceptionHandler(
        [this, content, markAsActive, name, profileId]() -> QCoro::Task<VoidResult> {
            // Checked before the id becomes part of a path that is written to and later removed.
            if (profileId && !ProfilePathResolver::isSafeId(*profileId))
                co_return failure(notAProfileId(*profileId));
            const QString id = profileId.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
            const std::shared_ptr<TurnGate> filesOfProfile = filesGate(id);
            auto hold = co_await TurnGate::enter(filesOfProfile);
            const QString temp = m_paths.tempFile(id);
            const QString staged = m_paths.stagedFile(id);
            // Runs on every way out. After success the staged file has been renamed, so only the
            // temporary one is left to remove.
            auto cleanup = qScopeGuard([temp, staged] {
                QFile::remove(temp);
                QFile::remove(staged);
            });
            {
                // The inner scope closes the file before the core is asked to read it.
                QFile file(temp);
                const QByteArray bytes = content.toUtf8();
                // The mode given to open() applies only to a file it creates; setPermissions()
                // covers one that already existed. The count is compared in UTF-8 bytes, not
                // characters ("é" is one character but two bytes), and flush() brings out write
                // errors still hidden in the buffer.
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnly) || !file.setPermissions(kOwnerOnly) ||
                    file.write(bytes) != bytes.size() || !file.flush())
                    throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(temp, file.errorString()).toStdString());
            }
            auto valid = co_await validateConfig(staged, temp);
            if (!valid)
                co_return failure(valid.error());
            // Read after the core's check, which can take a while, so the choice between insert
            // and edit rests on the row as it is then.
            const auto row = orThrow(co_await m_source->getById(id));
            // The false here counts only for a new row. With no mark given, a new profile is
            // inactive and an existing one keeps its mark; with true given, both end up active.
            const LocalProfileEntity profile{id, markAsActive.value_or(false), name, QDateTime::currentDateTime()};
            ProfileEntriesCompanion entry = ProfileEntityMapper::toEntry(profile);
            FileSwap swap = swapIn(m_paths, id);
            if (!row) {
                orThrow(co_await m_source->insert(entry));
            } else {
                // No mark given: the row keeps the one it has at this edit.
                if (!markAsActive)
                    entry.active = Value<bool>::absent();
                orThrow(co_await m_source->edit(id, entry));
            }
            swap.keep();
            co_return VoidResult();
        },
        logged(QStringLiteral("error adding profile by content")));
    auto result = co_await guarded.run();
    co_return result;
}

// Writes only the row's mark and touches no file, so it does not wait for a gate and can run
// during a download.
QCoro::Task<VoidResult> ProfileRepositoryImpl::setAsActive(QString id, bool active) {
    const auto guarded = ExceptionHandler::exceptionHandler(
        [this, id, active]() -> QCoro::Task<VoidResult> {
            // An unknown id changes no mark.
            if (!orThrow(co_await m_source->getById(id)))
                co_return failure(PF::unexpected(QStringLiteral("no profile with id [%1]").arg(id.left(64))));
            ProfileEntriesCompanion changes;
            changes.active = active;
            orThrow(co_await m_source->edit(id, changes));
            co_return VoidResult();
        },
        quietly());
    auto result = co_await guarded.run();
    co_return result;
}

// The row goes first: if the database refuses, the throw comes before the file is touched and both
// stay. A refresh still downloading finds the row missing when it reads it again, and writes no
// file.
QCoro::Task<VoidResult> ProfileRepositoryImpl::deleteById(QString id) {
    const auto guarded = ExceptionHandler::exceptionHandler(
        [this, id]() -> QCoro::Task<VoidResult> {
            if (!ProfilePathResolver::isSafeId(id))
                co_return failure(notAProfileId(id));
            orThrow(co_await m_source->deleteById(id));
            QFile file(m_paths.file(id));
            // remove() also fails for a file that is not there; exists() picks the message that
            // tells the two cases apart.
            if (!file.remove())
                co_return failure(PF::unexpected(QStringLiteral("cannot delete the profile's configuration: %1")
                                                     .arg(file.exists() ? file.errorString() : QStringLiteral("no such file"))));
            co_return VoidResult();
        },
        quietly());
    auto result = co_await guarded.run();
    co_return result;
}

// Has a guard of its own, so a thrown error also reaches fetch() and addByContent() as a failure
// they can test.
QCoro::Task<VoidResult> ProfileRepositoryImpl::validateConfig(QString path, QString tempPath) {
    const auto guarded = ExceptionHandler::exceptionHandler(
        [this, path, tempPath]() -> QCoro::Task<VoidResult> {
            auto answer = co_await m_singbox.validateConfigByPath(path, tempPath, false);
            // The core's refusal gets its own failure kind, which keeps it apart from unexpected
            // errors and out of the warnings of warnIfUnexpected().
            if (!answer)
                co_return failure(PF(ProfileInvalidConfigFailure(answer.error())));
            co_return VoidResult();
        },
        quietly());
    auto result = co_await guarded.run();
    co_return result;
}
