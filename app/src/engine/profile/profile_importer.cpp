/*
 * Runs one add at a time and turns its end into state and signals. run(), addWhenIdle() and
 * addLink() each fill an Input and pass it to perform(), which has m_adding run tracked(); that
 * calls addInput() for the real work and stores the outcome in m_value. The outcome must be in
 * m_value before tracked() returns a failure, because reportFailure() reads it from there. The
 * importer may be destroyed during a co_await, which is why the coroutines hold a QPointer to it.
 */
#include "engine/profile/profile_importer.h"

#include "core/async/detached.h"
#include "core/async/wait_for.h"
#include "core/container/app_container.h"
#include "core/failure/error_presenter.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences.h"
#include "engine/profile/link_parser.h"
#include "engine/profile/active_profile.h"
#include "engine/profile/profile_repository.h"

#include <QRandomGenerator>

namespace {
// Content that decodes to this name gets special treatment in addInput(): a stored profile of the
// same name is activated instead of a renamed copy being added.
const QString kWarpProfileName = QStringLiteral("Varcel WARP");
}  // namespace

ProfileImporter::ProfileImporter(ProfileRepository &repository, ActiveProfile &activeProfile, Preferences &preferences,
                                 const Translations &t, QObject *parent)
    : QObject(parent), m_repository(repository), m_activeProfile(activeProfile), m_preferences(preferences),
      m_translations(t), m_value(t, [this] { Q_EMIT changed(); }), m_adding(&t) {
    // Before the first add the state already holds data, just as after a successful one.
    m_value.setData(true);
    // Waiting adds wake when the running one is over.
    connect(&m_adding, &MutationTracker::stateChanged, this, &ProfileImporter::changed);
    // The tracker only signals that an add failed; the slot takes the error itself from m_value.
    connect(&m_adding, &MutationTracker::failed, this, &ProfileImporter::reportFailure);
}

ProfileImporter::~ProfileImporter() {
    // The token is a child of this object and would go with it, so a running download has to be
    // told to stop while the token still exists.
    if (m_cancelToken)
        m_cancelToken->cancel();
}

std::unique_ptr<ProfileImporter> ProfileImporter::create(AppContainer &c) {
    return std::make_unique<ProfileImporter>(c.get<ProfileRepository>(), c.get<ActiveProfile>(), c.get<Preferences>(),
                                             c.get<TranslationsProvider>().translations());
}

void ProfileImporter::cancelFrom(const QObject *origin) {
    // The null check matters: m_runningOrigin is null when nothing runs and during addLink(), so a
    // null caller would otherwise match and cancel a download it did not start.
    if (origin != nullptr && origin == m_runningOrigin && m_cancelToken)
        m_cancelToken->cancel();
}

QCoro::Task<void> ProfileImporter::run(QString rawInput, bool markActive, bool forceUpdate, const QObject *origin) {
    // Named first: GCC 12 destroys a temporary among co_await operands twice.
    QCoro::Task<bool> adding = perform(Input{std::move(rawInput), false, markActive, forceUpdate, std::nullopt, origin});
    co_await std::move(adding);
}

QCoro::Task<void> ProfileImporter::addWhenIdle(QString rawInput, const QObject *origin) {
    // Both the condition and the loop go through this pointer, since the importer can be gone by
    // the time the wait ends.
    QPointer<ProfileImporter> self(this);
    const std::function<bool()> idle = [self] { return self && !self->loading(); };
    // Several waiting adds wake together: the first to run starts, the others wait again.
    do {
        if (!co_await waitFor(this, &ProfileImporter::changed, idle) || !self)
            co_return;
    } while (self->loading());
    QCoro::Task<bool> adding = self->perform(Input{std::move(rawInput), false, false, false, std::nullopt, origin});
    co_await std::move(adding);
}

QCoro::Task<bool> ProfileImporter::addLink(QString url, bool markActive, bool forceUpdate,
                                           std::optional<DownloadedSubscription> downloaded) {
    // With isLink set, the text is checked as a URL and skips LinkParser::parse(). The origin is
    // null, so cancelFrom() cannot stop this add.
    QPointer<ProfileImporter> self(this);
    const std::function<bool()> idle = [self] { return self && !self->loading(); };
    if (!co_await waitFor(this, &ProfileImporter::changed, idle) || !self)
        co_return false;
    QCoro::Task<bool> adding = perform(Input{std::move(url), true, markActive, forceUpdate, std::move(downloaded), nullptr});
    co_return co_await std::move(adding);
}

QCoro::Task<bool> ProfileImporter::perform(Input input) {
    // The lambda is no coroutine itself: it passes a copy of the input to tracked(), whose frame
    // then owns it, so nothing depends on how long the lambda lives.
    QCoro::Task<bool> adding = m_adding.run([input = std::move(input), this] { return tracked(input); });
    co_return co_await std::move(adding);
}

QCoro::Task<Result<void, ProfileFailure>> ProfileImporter::tracked(Input input) {
    m_value.setLoading();
    // Set for the length of the add, so that cancelFrom() can tell whose download is running.
    m_runningOrigin = input.origin;
    QPointer<ProfileImporter> self(this);
    std::optional<Result<bool, ProfileFailure>> result;
    std::optional<ErrorObject> thrown;
    // An exception is kept and handled below, so that it ends as an error state like a returned
    // failure and does not leave the state at loading.
    try {
        QCoro::Task<Result<bool, ProfileFailure>> adding = addInput(std::move(input));
        result.emplace(co_await std::move(adding));
    } catch (...) {
        thrown = ErrorObject::fromCurrentException();
    }
    // Everything below writes to members, so a destroyed importer has to leave here.
    if (!self)
        co_return failure(ProfileFailure::unexpected(QStringLiteral("the add was abandoned")));
    // Cleared before the new state is announced: the asker has nothing left to cancel, and the
    // stored pointer is not kept beyond the add.
    m_runningOrigin = nullptr;
    if (thrown)
        m_value.setError(*thrown);
    else if (!*result)
        m_value.setError(ErrorObject(result->error()));
    else
        m_value.setData(true);
    if (thrown)
        co_return failure(ProfileFailure::unexpected(*thrown));
    if (!*result)
        co_return failure(result->error());
    co_return Result<void, ProfileFailure>();
}

QCoro::Task<Result<bool, ProfileFailure>> ProfileImporter::addInput(Input input) {
    using PF = ProfileFailure;
    QPointer<ProfileImporter> self(this);
    // A reference in the coroutine's own frame, so the later steps reach the repository without
    // going through this object.
    ProfileRepository &repository = m_repository;
    const auto active = co_await m_activeProfile.first();
    if (!self)
        co_return failure(PF::unexpected(QStringLiteral("the add was abandoned")));
    // One of three reasons is enough: the caller asks for it, first() gave no active profile, or
    // the preference says so. The preference is a member, so it is read only after the check
    // above.
    const bool markAsActive = input.markActive || !active || m_preferences.markNewProfileActive().value();
    const QString &rawInput = input.text;

    std::optional<QString> url;
    // A given link must parse strictly, have a host and a fetchable scheme; the length limit
    // counts the text before trimming. Other text becomes a link only if LinkParser finds one, and
    // is treated as content if not.
    if (input.isLink) {
        const QUrl given(rawInput.trimmed(), QUrl::StrictMode);
        if (rawInput.size() > LinkParser::maxLinkLength || !given.isValid() || given.host().isEmpty() ||
            !AppHttpClient::isFetchableScheme(given))
            co_return failure(PF(ProfileInvalidUrlFailure()));
        url = given.toString(QUrl::FullyEncoded);
    } else if (const auto link = LinkParser::parse(rawInput)) {
        url = link->url;
    }

    Result<void, PF> added;
    if (url) {
        log().debug(QStringLiteral("adding profile, url: [%1]").arg(linkForLog(*url)));
        // The token of an earlier link add may still be there. It is deleted later, from the event
        // loop, and each download gets a fresh one, since a cancelled token must not carry over.
        if (m_cancelToken)
            m_cancelToken->deleteLater();
        m_cancelToken = new HttpCancelToken(this);
        added = co_await repository.addByUrl(*url, m_cancelToken, input.forceUpdate, markAsActive,
                                             std::move(input.downloaded));
    } else {
        auto decoded = LinkParser::protocol(rawInput);
        if (!decoded)
            co_return failure(decoded.error());
        log().debug(QStringLiteral("adding profile, content"));
        QString name = decoded->name;
        // When the profile exists, the add counts as a success without storing the new content,
        // and the profile is activated whatever markAsActive says.
        if (name == kWarpProfileName) {
            QCoro::Task<Result<std::optional<ProfileEntity>, PF>> finding = repository.getByName(name);
            const Result<std::optional<ProfileEntity>, PF> existing = co_await std::move(finding);
            if (!existing)
                co_return failure(existing.error());
            if (*existing) {
                // The activation is not waited for, so its failure does not change the outcome.
                // Repository and id are parameters, not captures, because the coroutine outlives
                // the temporary lambda but keeps its parameters in its frame.
                runDetached(
                    [](ProfileRepository &r, QString id) -> QCoro::Task<void> { co_await r.setAsActive(id, true); }(
                        repository, (*existing)->id()),
                    QStringLiteral("activating the WARP profile"));
                co_return true;
            }
        }
        // A taken name gets random digits until it is free.
        for (;;) {
            // Each round appends one digit from 0 to 8 to the name of the round before: with
            // "Home" and "Home4" both taken, the next try may be "Home47". A failed lookup ends
            // the add, as it does not tell whether the name is free.
            QCoro::Task<Result<std::optional<ProfileEntity>, PF>> finding = repository.getByName(name);
            const Result<std::optional<ProfileEntity>, PF> taken = co_await std::move(finding);
            if (!taken)
                co_return failure(taken.error());
            if (!*taken)
                break;
            name += QString::number(QRandomGenerator::global()->bounded(9));
        }
        // Stores under the name the loop settled on, which can differ from decoded->name.
        added = co_await repository.addByContent(decoded->content, markAsActive, name);
    }
    if (!added) {
        // A working subscription profile is kept: nothing is removed after a failed add.
        log().warning(QStringLiteral("Failed to add profile  Disable all network connections"), added.error().toString());
        co_return failure(added.error());
    }
    log().info(QStringLiteral("successfully added profile, mark as active? [%1]").arg(markAsActive ? "true" : "false"));
    co_return true;
}

void ProfileImporter::reportFailure() {
    const auto &error = m_value.error();
    if (!error)
        return;
    // Null when the error holds no ProfileFailure, for example some other exception; such an error
    // takes the general path below.
    const auto *profileFailure = dynamic_cast<const ProfileFailure *>(error->failure());
    if (profileFailure && profileFailure->as<ProfileInvalidUrlFailure>()) {
        Q_EMIT failed(m_translations.text(QT_TRID_NOOP("failure.profiles.invalidUrl")), QString());
        return;
    }
    const PresentationPair presented =
        ErrorPresenter(m_translations).presentError(*error, m_translations.text(QT_TRID_NOOP("profile.add.failureMsg")));
    Q_EMIT failed(presented.type, presented.message.value_or(QString()));
}

#include "moc_profile_importer.cpp"
