/*
 * Follows the active profile and the profile list from the repository, writes the active mark, and
 * adds profiles one at a time. Every add goes through perform(), whose tracker m_adding refuses a
 * second one; tracked() records the outcome in m_value, and addInput() does the work. Two states
 * therefore run side by side: m_adding decides loading(), m_value holds state() and error().
 * tracked() has to fill m_value before it returns, since reportFailure() reads the error from
 * there when the tracker signals a failure. A holder can be disposed during a wait, which is what
 * the QPointer guards in AddProfile are for.
 */
#include "features/profile/profile_notifiers.h"

#include "core/async/detached.h"
#include "core/async/wait_for.h"
#include "core/container/app_container.h"
#include "core/failure/error_presenter.h"
#include "core/haptic/haptic_service.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences.h"
#include "features/profile/link_parser.h"
#include "features/profile/profile_repository.h"

#include <QRandomGenerator>

using namespace std::chrono_literals;
using PF = ProfileFailure;

namespace {
const QString kWarpName = QStringLiteral("Varcel WARP");
const QString kAddProfile = QStringLiteral("addProfile");
const QString kOverview = QStringLiteral("profilesOverview");
}  // namespace

ActiveProfile::ActiveProfile(ProfileRepository &repository, const Translations &t, QObject *parent)
    : QObject(parent), m_value(t, [this] { Q_EMIT changed(); }) {
    log().debug(QStringLiteral("watching active profile"));
    m_value.follow(repository.watchActiveProfile());
}

std::unique_ptr<ActiveProfile> ActiveProfile::create(AppContainer &c) {
    return std::make_unique<ActiveProfile>(c.get<ProfileRepository>(), c.get<TranslationsProvider>().translations());
}

ActiveProfile *ActiveProfile::create(QQmlEngine *, QJSEngine *) { return AppContainer::qmlSingleton<ActiveProfile>(); }

QCoro::Task<std::optional<ProfileEntity>> ActiveProfile::first() {
    QPointer<ActiveProfile> self(this);
    // Built first: GCC 12 destroys a temporary among co_await operands twice.
    const std::function<bool()> settledNow = [self] { return self && !self->state().isLoading(); };
    const bool settled = co_await waitFor(this, &ActiveProfile::changed, settledNow);
    if (!settled || !self)
        throw std::runtime_error("the active profile is gone");
    // Both tests matter: error() is optional and is dereferenced in the throw. addInput() awaits
    // this method, so the exception ends up in the catch of tracked().
    if (self->state().hasError() && self->m_value.error())
        throw *self->m_value.error();
    co_return self->value();
}

// ---------------------------------------------------------------------------------------------

ProfilesOverviewNotifier::ProfilesOverviewNotifier(ProfileRepository &repository, const ProfilesOverviewSortNotifier &sort,
                                                   HapticService &haptics, const Translations &t, QObject *parent)
    : QObject(parent), m_repository(repository), m_haptics(haptics), m_value(t, [this] { Q_EMIT changed(); }),
      m_selection(&t) {
    m_value.follow(m_repository.watchAll(sort.by(), sort.mode()));
}

QCoro::Task<Result<void, PF>> ProfilesOverviewNotifier::selectActiveProfile(QString id) {
    log().debug(QStringLiteral("changing active profile to: [%1]").arg(id));
    // The tap is awaited before the repository is written, so it comes whether or not the write
    // then succeeds.
    co_await m_haptics.lightImpact();
    co_return co_await mark(id, true);
}

QCoro::Task<Result<void, PF>> ProfilesOverviewNotifier::setActiveProfile(QString id) {
    log().debug(QStringLiteral("changing active profile to: [%1]").arg(id));
    co_return co_await mark(id, false);
}

QCoro::Task<Result<void, PF>> ProfilesOverviewNotifier::mark(QString id, bool active) {
    // The repository outlives every holder: nothing here is touched after the wait.
    auto result = co_await m_repository.setAsActive(id, active);
    if (!result)
        log().warning(QStringLiteral("failed to set [%1] as active profile").arg(id), result.error().toString());
    co_return result;
}

void ProfilesOverviewNotifier::select(const QString &id) { m_selection.setFuture(selectActiveProfile(id)); }

// ---------------------------------------------------------------------------------------------

AddProfile::AddProfile(ProfileRepository &repository, ActiveProfile &activeProfile, Preferences &preferences,
                       const Translations &t, QObject *parent)
    : QObject(parent), m_repository(repository), m_activeProfile(activeProfile), m_preferences(preferences),
      m_translations(t), m_value(t, [this] { Q_EMIT changed(); }), m_adding(&t) {
    m_value.setData(true);
    // Waiting adds wake when the running one is over.
    connect(&m_adding, &MutationTracker::stateChanged, this, &AddProfile::changed);
    connect(&m_adding, &MutationTracker::failed, this, &AddProfile::reportFailure);
}

AddProfile::~AddProfile() {
    log().debug(QStringLiteral("disposing"));
    // Null until the first add by address. The token is a child of this holder, so it still exists
    // here and is deleted only later, by the QObject base.
    if (m_cancelToken)
        m_cancelToken->cancel();
}

void AddProfile::add(const QString &rawInput, bool markActive, bool forceUpdate) {
    runDetached(run(rawInput, markActive, forceUpdate), QStringLiteral("adding a profile"));
}

void AddProfile::addWhenIdle(const QString &rawInput) {
    runDetached(addAfterOthers(rawInput), QStringLiteral("adding a profile"));
}

QCoro::Task<void> AddProfile::addAfterOthers(QString rawInput) {
    QPointer<AddProfile> self(this);
    const std::function<bool()> idle = [self] { return self && !self->loading(); };
    // Several waiting adds wake together: the first to run starts, the others wait again.
    do {
        if (!co_await waitFor(this, &AddProfile::changed, idle) || !self)
            co_return;
    } while (self->loading());
    // Nothing suspends between the loading() check and this call, so the add cannot lose its turn
    // here. The three flags mean: text still to be parsed, not marked active by request, no forced
    // update.
    QCoro::Task<bool> adding = self->perform(std::move(rawInput), false, false, false);
    co_await std::move(adding);
}

QCoro::Task<void> AddProfile::run(QString rawInput, bool markActive, bool forceUpdate) {
    // The bool is dropped: an ignored add and a failed one look alike to the caller, who learns of
    // a failure through the state and failed().
    co_await perform(std::move(rawInput), false, markActive, forceUpdate);
}

QCoro::Task<bool> AddProfile::addLink(QString url, bool markActive, bool forceUpdate,
                                      std::optional<DownloadedSubscription> downloaded) {
    QPointer<AddProfile> self(this);
    const std::function<bool()> idle = [self] { return self && !self->loading(); };
    if (!co_await waitFor(this, &AddProfile::changed, idle) || !self)
        co_return false;
    co_return co_await perform(std::move(url), true, markActive, forceUpdate, std::move(downloaded));
}

QCoro::Task<bool> AddProfile::perform(QString input, bool isLink, bool markActive, bool forceUpdate,
                                      std::optional<DownloadedSubscription> downloaded) {
    // The lambda copies the arguments and tracked() takes them by value, so the running task owns
    // its input whatever happens to the caller's. When the tracker refuses because an add is
    // running, tracked() is not called and m_value keeps the state of the running add.
    QCoro::Task<bool> adding = m_adding.run([=, this] {
        return tracked(input, isLink, markActive, forceUpdate, downloaded);
    });
    co_return co_await std::move(adding);
}

QCoro::Task<Result<void, PF>> AddProfile::tracked(QString input, bool isLink, bool markActive, bool forceUpdate,
                                                 std::optional<DownloadedSubscription> downloaded) {
    m_value.setLoading();
    QPointer<AddProfile> self(this);
    std::optional<Result<bool, PF>> result;
    std::optional<ErrorObject> thrown;
    try {
        // Exceptions from the add stop here and become an ErrorObject, so exactly one of result
        // and thrown is set afterwards.
        result.emplace(co_await addInput(std::move(input), isLink, markActive, forceUpdate, std::move(downloaded)));
    } catch (...) {
        thrown = ErrorObject::fromCurrentException();
    }
    // With the holder gone, m_value is gone too; this failure only ends the task.
    if (!self)
        co_return failure(PF::unexpected(QStringLiteral("the add was abandoned")));
    // thrown is tested first because result is empty in that case and must not be dereferenced.
    if (thrown)
        m_value.setError(*thrown);
    else if (!*result)
        m_value.setError(ErrorObject(result->error()));
    else
        m_value.setData(true);
    if (thrown)
        co_return failure(PF::unexpected(*thrown));
    if (!*result)
        co_return failure(result->error());
    co_return Result<void, PF>();
}

QCoro::Task<Result<bool, PF>> AddProfile::addInput(QString rawInput, bool isLink, bool markActive, bool forceUpdate,
                                                   std::optional<DownloadedSubscription> downloaded) {
    QPointer<AddProfile> self(this);
    ProfileRepository &repository = m_repository;
    const auto active = co_await m_activeProfile.first();
    if (!self)
        co_return failure(PF::unexpected(QStringLiteral("the add was abandoned")));
    // Any one reason is enough: the caller's wish, no active profile yet, or the preference. With
    // markActive false and a profile already active, the preference alone decides.
    const bool markAsActive = markActive || !active || m_preferences.markNewProfileActive().value();

    std::optional<QString> url;
    if (isLink) {
        // An address given as a link skips LinkParser, so its checks are made here. The length is
        // taken before trimming: 8192 characters pass and 8193 fail, blanks included.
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
        // Each add by address gets a token of its own. The previous one is released through the
        // event loop, and the new one belongs to this holder, which lets the destructor cancel it.
        if (m_cancelToken)
            m_cancelToken->deleteLater();
        m_cancelToken = new HttpCancelToken(this);
        added = co_await repository.addByUrl(*url, m_cancelToken, forceUpdate, markAsActive, std::move(downloaded));
    } else {
        auto decoded = LinkParser::protocol(rawInput);
        if (!decoded)
            co_return failure(decoded.error());
        log().debug(QStringLiteral("adding profile, content"));
        // A copy, because the loop below may lengthen it: bounded(9) yields 0 to 8 and the digits
        // pile up, so a taken "Trojan" may become "Trojan4" and, if that is taken too, "Trojan47".
        QString name = decoded->name;
        if (name == kWarpName) {
            if (const auto existing = co_await repository.getByName(name)) {
                // The values go in as parameters, not captures: parameters live in the coroutine
                // frame, while the closure is destroyed at the end of this statement with the task
                // possibly still waiting. The add reports success without waiting for the
                // activation.
                runDetached(
                    [](ProfileRepository &r, QString id) -> QCoro::Task<void> { co_await r.setAsActive(id, true); }(
                        repository, existing->id()),
                    QStringLiteral("activating the WARP profile"));
                co_return true;
            }
        }
        // A taken name gets random digits until it is free.
        while (co_await repository.getByName(name))
            name += QString::number(QRandomGenerator::global()->bounded(9));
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

void AddProfile::reportFailure() {
    const auto &error = m_value.error();
    if (!error)
        return;
    // The failure need not be a ProfileFailure, for instance after an exception; the cast then
    // gives null and the general presentation below is used.
    const auto *profileFailure = dynamic_cast<const PF *>(error->failure());
    if (profileFailure && profileFailure->as<ProfileInvalidUrlFailure>()) {
        Q_EMIT failed(m_translations.text(QT_TRID_NOOP("failure.profiles.invalidUrl")), QString());
        return;
    }
    const PresentationPair presented =
        ErrorPresenter(m_translations).presentError(*error, m_translations.text(QT_TRID_NOOP("profile.add.failureMsg")));
    Q_EMIT failed(presented.type, presented.message.value_or(QString()));
}

// ---------------------------------------------------------------------------------------------

void registerProfileHolders(AppContainer &container) {
    container.registerHolder(
        kOverview,
        [](AppContainer &c, const QVariant &) -> QObject * {
            static const ProfilesOverviewSortNotifier sort;
            return new ProfilesOverviewNotifier(c.get<ProfileRepository>(), sort, c.get<HapticService>(),
                                                c.get<TranslationsProvider>().translations());
        },
        0ms);
    // The linger of 60 s matters because the destructor cancels a running download: the holder can
    // be let go and leased again within it without ending the add.
    container.registerHolder(
        kAddProfile,
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new AddProfile(c.get<ProfileRepository>(), c.get<ActiveProfile>(), c.get<Preferences>(),
                                  c.get<TranslationsProvider>().translations());
        },
        60s);
}

#include "moc_profile_notifiers.cpp"
