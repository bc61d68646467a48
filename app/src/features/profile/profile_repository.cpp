/*
 * Keeps the profiles' database rows and their configuration files in step. A new configuration
 * goes to a temporary file, the core checks it into a staged file, and only then is it renamed
 * over the final one; scope guards remove what is left behind. Adding by link and updating share
 * fetch() and take m_gate first, then the gate of the profile's files, while adding by content
 * takes the files' gate alone. Inside a command orThrow() turns a database failure into an
 * exception, and the surrounding ExceptionHandler turns exceptions into a ProfileFailure result.
 */
#include "features/profile/profile_repository.h"

#include "core/async/task_outcome.h"
#include "core/container/app_container.h"
#include "core/failure/exception_handler.h"
#include "core/utils/owner_only.h"
#include "features/profile/profile_mappers.h"
#include "features/profile/profile_parser.h"
#include "singbox/singbox_service.h"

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

// Lets a coroutine body use a database result as a plain value. It has to run under an
// ExceptionHandler where the caller expects a failure result, because the failure leaves as a
// thrown ErrorObject.
template <class T>
T orThrow(Result<T, DatabaseFailure> result) {
    if (!result)
        throw ErrorObject(result.error());
    // Result<void> has no value to move out, so this return is compiled for the other types only.
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

// Maps an exception to an unexpected failure without writing to the log, unlike logged(); the
// result is then the only report of it.
ExceptionHandler::Mapper<PF> quietly() {
    return [](const ErrorObject &error, const std::optional<QString> &stack) { return PF::unexpected(error, stack); };
}

// Replaces `target` with `staged` in one step.
void commitFile(const QString &staged, const QString &target) {
    std::error_code error;
    // A rename does not copy between filesystems, so the staged file has to lie on the same one as
    // its target.
    std::filesystem::rename(QFile::encodeName(staged).toStdString(), QFile::encodeName(target).toStdString(), error);
    if (error)
        throw std::runtime_error("cannot replace the profile's configuration: " + error.message());
}

// Downloads and checks that a run ended before they were done (the subscription snapshot is
// kept between runs).
void removeLeftovers(const QString &dir) {
    // This name also matches "*.tmp.json" below, so it has to be spared explicitly.
    const QString snapshot = QStringLiteral("base64_data.tmp.json");
    // Each "?" stands for exactly one character: "a.tmp.json.Ab12Cd" matches the third pattern,
    // "a.tmp.json.bak" does not.
    const QStringList patterns = {QStringLiteral("*.tmp.json"), QStringLiteral("*.new.json"),
                                  QStringLiteral("*.tmp.json.??????")};
    // entryList() returns the complete list before the loop starts, so removing files does not
    // disturb the iteration.
    for (const QString &name : QDir(dir).entryList(patterns, QDir::Files | QDir::Hidden | QDir::System))
        if (name != snapshot)
            QFile::remove(QDir(dir).filePath(name));
}

// A rejected id can have any length and content, so the message quotes at most its first 64
// characters.
ProfileFailure notAProfileId(const QString &id) {
    return PF::unexpected(QStringLiteral("not a profile id: [%1]").arg(id.left(64)));
}

}  // namespace

std::unique_ptr<ProfileRepository> ProfileRepository::create(AppContainer &c) {
    return std::make_unique<ProfileRepositoryImpl>(ProfileDataSource::create(c), *ProfilePathResolver::create(c),
                                                   c.get<SingboxService>(), c.get<AppHttpClient>());
}

// m_gate is one gate for the whole repository, shared by addByUrl() and updateSubscription():
// downloads for different profiles also run one after another.
ProfileRepositoryImpl::ProfileRepositoryImpl(std::shared_ptr<ProfileDataSource> source, ProfilePathResolver paths,
                                             SingboxService &singbox, AppHttpClient &httpClient)
    : m_source(std::move(source)), m_paths(std::move(paths)), m_singbox(singbox), m_downloader(httpClient),
      m_gate(std::make_shared<TurnGate>()) {}

ProfileRepositoryImpl::~ProfileRepositoryImpl() = default;

// Gives out one gate per id, so that work on the same temporary and staged paths takes turns while
// other ids go on. The caller keeps the returned pointer while it waits and works: once only the
// map's reference is left, the gate counts as unused and the next call drops it.
std::shared_ptr<TurnGate> ProfileRepositoryImpl::filesGate(const QString &id) {
    // Gates nobody holds or waits for are dropped.
    std::erase_if(m_filesGates, [](const auto &entry) { return entry.second.use_count() == 1; });
    // The sweep has to come before this lookup: a gate just made is held by the map alone and
    // would be swept away at once.
    auto &gate = m_filesGates[id];
    if (!gate)
        gate = std::make_shared<TurnGate>();
    return gate;
}

// The mapper keeps a plain pointer to the repository for its logger, so the repository must
// outlive the command that uses it.
ExceptionHandler::Mapper<PF> ProfileRepositoryImpl::logged(QString message) const {
    return [this, message](const ErrorObject &error, const std::optional<QString> &stack) {
        log().warning(message, error.toString(), stack.value_or(QString()));
        return PF::unexpected(error, stack);
    };
}

QCoro::Task<VoidResult> ProfileRepositoryImpl::init() {
    // The coroutine body reads its captures through the lambda, so guarded stays a local of this
    // frame until run() has ended. The other commands follow the same pattern.
    const auto guarded = ExceptionHandler::exceptionHandler(
        [this]() -> QCoro::Task<VoidResult> {
            const QString dir = m_paths.directory();
            if (!makeOwnerOnlyPath(dir))
                throw std::runtime_error(QStringLiteral("cannot create %1").arg(dir).toStdString());
            QFile::setPermissions(dir, kOwnerOnlyFolder);
            // The sweep goes by name pattern and takes no gate, so init() has to finish before a
            // command starts writing such files.
            removeLeftovers(dir);
            co_return VoidResult();
        },
        quietly());
    auto result = co_await guarded.run();
    co_return result;
}

// There is no ExceptionHandler here: a database failure reaches the caller as a thrown
// ErrorObject, while an unknown name gives nullopt.
QCoro::Task<std::optional<ProfileEntity>> ProfileRepositoryImpl::getByName(QString name) {
    auto row = orThrow(co_await m_source->getByName(name));
    if (!row)
        co_return std::nullopt;
    co_return ProfileEntryMapper::toEntity(*row);
}

EventStream<Result<std::optional<ProfileEntity>, PF>> ProfileRepositoryImpl::watchActiveProfile() {
    using Out = Result<std::optional<ProfileEntity>, PF>;
    return mapStream<Out>(m_source->watchActiveProfile(),
                          [this](const Result<std::optional<ProfileEntry>, DatabaseFailure> &row) -> Out {
                              if (!row) {
                                  const ErrorObject error(row.error());
                                  log().error(QStringLiteral("error watching active profile"), error.toString());
                                  return failure(PF::unexpected(error));
                              }
                              // The first dereference unwraps the Result and leaves an optional
                              // row; an empty one means that no profile is active, which is a
                              // normal value and not a failure.
                              if (!*row)
                                  return std::optional<ProfileEntity>();
                              return std::optional<ProfileEntity>(ProfileEntryMapper::toEntity(**row));
                          });
}

// Each event carries a complete list, mapped in the order the data source gives. A failure takes
// the place of the list and, unlike in watchActiveProfile(), is not logged.
EventStream<Result<QList<ProfileEntity>, PF>> ProfileRepositoryImpl::watchAll(ProfilesSort, SortMode sortMode) {
    using Out = Result<QList<ProfileEntity>, PF>;
    return mapStream<Out>(m_source->watchAll(ProfilesSort::lastUpdate, sortMode),
                          [](const Result<QList<ProfileEntry>, DatabaseFailure> &rows) -> Out {
                              if (!rows)
                                  return failure(PF::unexpected(ErrorObject(rows.error())));
                              QList<ProfileEntity> all;
                              all.reserve(rows->size());
                              for (const auto &row : *rows)
                                  all.append(ProfileEntryMapper::toEntity(row));
                              return all;
                          });
}

// Downloads the link, has the core check the answer and reads the profile's details from the
// response headers. On success the checked configuration waits at stagedFile(fileId), and the
// caller has to commit or remove it. Both paths depend on the id alone, so the caller must hold
// that id's files gate.
QCoro::Task<Result<RemoteProfileEntity, PF>> ProfileRepositoryImpl::fetch(QString url, QString fileId,
                                                                          QPointer<HttpCancelToken> cancelToken) {
    const QString temp = m_paths.tempFile(fileId);
    const QString staged = m_paths.stagedFile(fileId);
    // The temporary file never stays; the staged one only until the caller moves it in place.
    auto removeTemp = qScopeGuard([temp] { QFile::remove(temp); });
    auto headers = co_await m_downloader.download(url, temp, cancelToken);
    if (!headers)
        co_return failure(headers.error());
    auto valid = co_await validateConfig(staged, temp);
    if (!valid)
        co_return failure(valid.error());
    auto parsed = ProfileParser::parse(url, *headers);
    // Without a parsed profile the caller returns before it sets up its own guard for the staged
    // file, so the file has to go here.
    if (!parsed)
        QFile::remove(staged);
    co_return parsed;
}

QCoro::Task<VoidResult> ProfileRepositoryImpl::addByUrl(QString url, QPointer<HttpCancelToken> cancelToken,
                                                        bool forceUpdate, bool markAsActive) {
    const auto guarded = ExceptionHandler::exceptionHandler(
        [this, url, cancelToken, forceUpdate, markAsActive]() -> QCoro::Task<VoidResult> {
            // The order is m_gate first, then the files' gate, as in updateSubscription(). Taking
            // them the other way round in one place could leave two commands waiting for each
            // other.
            auto hold = co_await TurnGate::enter(m_gate);
            // Every link is stored under this one fixed id, so a second link updates the existing
            // subscription and adds no further row.
            const std::shared_ptr<TurnGate> filesOfProfile = filesGate(kAutoProfileId);
            auto files = co_await TurnGate::enter(filesOfProfile);
            co_return co_await download(url, cancelToken, forceUpdate, markAsActive);
        },
        logged(QStringLiteral("error adding profile by url")));
    auto result = co_await guarded.run();
    co_return result;
}

// Chooses between a first add and an update; the caller holds both gates. With link A stored and
// active, a call with link B refreshes from B, while a call with A, markAsActive true and no
// forceUpdate downloads nothing and succeeds.
QCoro::Task<VoidResult> ProfileRepositoryImpl::download(QString url, QPointer<HttpCancelToken> cancelToken,
                                                        bool forceUpdate, bool markAsActive) {
    const auto row = orThrow(co_await m_source->getById(kAutoProfileId));
    std::optional<RemoteProfileEntity> existing;
    // Only a remote row counts as existing. A local one leaves this empty and so takes the path of
    // a first add, with row still set.
    if (row && row->type == ProfileType::remote)
        existing = *ProfileEntryMapper::toEntity(*row).remote();

    if (!existing) {
        auto fetched = co_await fetch(url, kAutoProfileId, cancelToken);
        if (!fetched)
            co_return failure(fetched.error());
        RemoteProfileEntity profile = std::move(*fetched);
        // The row must carry the id its file is named by, so the id is set here whatever the
        // parser returned.
        profile.id = kAutoProfileId;
        profile.active = markAsActive;
        const QString staged = m_paths.stagedFile(kAutoProfileId);
        // After a successful rename nothing is left at this path and the guard does nothing; it
        // matters when the deletion or the rename throws first.
        auto dropStaged = qScopeGuard([staged] { QFile::remove(staged); });
        // A local profile under the fixed id gives way to the subscription.
        if (row)
            orThrow(co_await m_source->deleteById(kAutoProfileId));
        // The file goes in before the row, so the new row does not appear without its
        // configuration. If the insert fails, the file is taken away again before the error is
        // thrown, which is why orThrow() is not used there.
        commitFile(staged, m_paths.file(kAutoProfileId));
        auto inserted = co_await m_source->insert(ProfileEntityMapper::toEntry(profile));
        if (!inserted) {
            QFile::remove(m_paths.file(kAutoProfileId));
            throw ErrorObject(inserted.error());
        }
        co_return VoidResult();
    }

    log().info(QStringLiteral("profile with same url already exists, updating"));
    // The link given is the one downloaded, whatever the mark.
    RemoteProfileEntity base = *existing;
    base.url = url;
    // A false markAsActive leaves the stored mark as it was.
    if (markAsActive)
        base.active = true;
    if (forceUpdate || existing->url != url || existing->active != markAsActive)
        co_return co_await refresh(base, cancelToken);
    log().info(QStringLiteral("no changes, skipping update"));
    co_return VoidResult();
}

QCoro::Task<VoidResult> ProfileRepositoryImpl::updateSubscription(RemoteProfileEntity profile,
                                                                  QPointer<HttpCancelToken> cancelToken) {
    const auto guarded = ExceptionHandler::exceptionHandler(
        [this, profile, cancelToken]() -> QCoro::Task<VoidResult> {
            auto hold = co_await TurnGate::enter(m_gate);
            // The id serves only as a map key here; refresh() checks it before a path is built
            // from it.
            const std::shared_ptr<TurnGate> filesOfProfile = filesGate(profile.id);
            auto files = co_await TurnGate::enter(filesOfProfile);
            co_return co_await refresh(profile, cancelToken);
        },
        logged(QStringLiteral("error updating profile")));
    auto result = co_await guarded.run();
    co_return result;
}

// Downloads the profile again and replaces its file and the matching fields of its row. The caller
// must hold the files' gate of profile.id.
QCoro::Task<VoidResult> ProfileRepositoryImpl::refresh(RemoteProfileEntity profile, QPointer<HttpCancelToken> cancelToken) {
    log().debug(QStringLiteral("updating profile [%1 (%2)]").arg(profile.name, profile.id));
    if (!ProfilePathResolver::isSafeId(profile.id))
        co_return failure(notAProfileId(profile.id));
    auto fetched = co_await fetch(profile.url, profile.id, cancelToken);
    if (!fetched)
        co_return failure(fetched.error());
    const QString staged = m_paths.stagedFile(profile.id);
    auto dropStaged = qScopeGuard([staged] { QFile::remove(staged); });
    // The row is edited only after the file is replaced, so a failed download, check or rename
    // leaves both as they were.
    commitFile(staged, m_paths.file(profile.id));
    // The name and update interval stay those of the first add.
    ProfileEntriesCompanion changes = RemoteProfileEntityMapper::subInfoPatch(*fetched);
    changes.lastUpdate = QDateTime::currentDateTime();
    // The mark, name and link come from the profile passed in, so it should be a current copy of
    // the row: older values in it would be written back.
    changes.active = profile.active;
    changes.name = profile.name;
    changes.url = std::optional<QString>(profile.url);
    orThrow(co_await m_source->edit(profile.id, changes));
    co_return VoidResult();
}

QCoro::Task<VoidResult> ProfileRepositoryImpl::addByContent(QString content, bool markAsActive, QString name,
                                                            std::optional<QString> profileId) {
    const auto guarded = ExceptionHandler::exceptionHandler(
        [this, content, markAsActive, name, profileId]() -> QCoro::Task<VoidResult> {
            // A given id becomes part of file paths, so it is checked before the first path is
            // built.
            if (profileId && !ProfilePathResolver::isSafeId(*profileId))
                co_return failure(notAProfileId(*profileId));
            const QString id = profileId.value_or(QUuid::createUuid().toString(QUuid::WithoutBraces));
            // m_gate is not taken, so content can be added while a download for another id is
            // still running.
            const std::shared_ptr<TurnGate> filesOfProfile = filesGate(id);
            auto hold = co_await TurnGate::enter(filesOfProfile);
            const QString temp = m_paths.tempFile(id);
            const QString staged = m_paths.stagedFile(id);
            // Declared after hold, so it runs before the gate is released; otherwise it could
            // remove files that the next command for this id has just written.
            auto cleanup = qScopeGuard([temp, staged] {
                QFile::remove(temp);
                QFile::remove(staged);
            });
            {
                // The inner block closes the file before the core opens it by its path.
                QFile file(temp);
                const QByteArray bytes = content.toUtf8();
                // The permissions given to open() apply only when it creates the file, so
                // setPermissions() covers one that was already there. The conditions run from left
                // to right: nothing is written until the permissions are set, and a short write or
                // a failed flush counts as an error.
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, kOwnerOnly) || !file.setPermissions(kOwnerOnly) ||
                    file.write(bytes) != bytes.size() || !file.flush())
                    throw std::runtime_error(QStringLiteral("cannot write %1: %2").arg(temp, file.errorString()).toStdString());
            }
            auto valid = co_await validateConfig(staged, temp);
            if (!valid)
                co_return failure(valid.error());
            // A generated id finds no row and leads to an insert; a given id that is already
            // stored has its row edited.
            const auto row = orThrow(co_await m_source->getById(id));
            commitFile(staged, m_paths.file(id));
            const LocalProfileEntity profile{id, markAsActive, name, QDateTime::currentDateTime()};
            if (!row)
                orThrow(co_await m_source->insert(ProfileEntityMapper::toEntry(profile)));
            else
                orThrow(co_await m_source->edit(id, ProfileEntityMapper::toEntry(profile)));
            co_return VoidResult();
        },
        logged(QStringLiteral("error adding profile by content")));
    auto result = co_await guarded.run();
    co_return result;
}

QCoro::Task<VoidResult> ProfileRepositoryImpl::setAsActive(QString id, bool active) {
    const auto guarded = ExceptionHandler::exceptionHandler(
        [this, id, active]() -> QCoro::Task<VoidResult> {
            // An unknown id changes no mark.
            if (!orThrow(co_await m_source->getById(id)))
                co_return failure(PF::unexpected(QStringLiteral("no profile with id [%1]").arg(id.left(64))));
            // Only the mark is set in the patch, so the edit carries no value for the name, link
            // or other fields.
            ProfileEntriesCompanion changes;
            changes.active = active;
            orThrow(co_await m_source->edit(id, changes));
            co_return VoidResult();
        },
        quietly());
    auto result = co_await guarded.run();
    co_return result;
}

QCoro::Task<VoidResult> ProfileRepositoryImpl::deleteById(QString id) {
    const auto guarded = ExceptionHandler::exceptionHandler(
        [this, id]() -> QCoro::Task<VoidResult> {
            if (!ProfilePathResolver::isSafeId(id))
                co_return failure(notAProfileId(id));
            // The row goes first: if the database refuses, the profile keeps its configuration. If
            // removing the file fails afterwards, the caller gets a failure although the row is
            // already gone.
            orThrow(co_await m_source->deleteById(id));
            QFile file(m_paths.file(id));
            // remove() also returns false when there is no such file, so a missing configuration
            // is reported as a failure with its own text.
            if (!file.remove())
                co_return failure(PF::unexpected(QStringLiteral("cannot delete the profile's configuration: %1")
                                                     .arg(file.exists() ? file.errorString() : QStringLiteral("no such file"))));
            co_return VoidResult();
        },
        quietly());
    auto result = co_await guarded.run();
    co_return result;
}

// Has the core check the configuration at tempPath and leave the result at path, which the callers
// then commit as the staged file. A refusal by the core comes back as ProfileInvalidConfigFailure,
// so it can be told from an unexpected failure such as an exception on the way.
QCoro::Task<VoidResult> ProfileRepositoryImpl::validateConfig(QString path, QString tempPath) {
    const auto guarded = ExceptionHandler::exceptionHandler(
        [this, path, tempPath]() -> QCoro::Task<VoidResult> {
            auto answer = co_await m_singbox.validateConfigByPath(path, tempPath, false);
            if (!answer)
                co_return failure(PF(ProfileInvalidConfigFailure(answer.error())));
            co_return VoidResult();
        },
        quietly());
    auto result = co_await guarded.run();
    co_return result;
}
