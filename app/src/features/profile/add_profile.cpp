/*
 * Keeps QML and C++ callers in touch with three pieces of profile state and does almost none of
 * the work itself. ActiveProfile and ProfilesOverviewNotifier each feed an AsyncValue from a
 * repository stream and turn its updates into changed(). Switching the active profile goes to
 * ActiveProfileSelector, and adding goes to ProfileImporter, whose state and signals AddProfile
 * relays. AddProfile passes itself along in run(), add() and addWhenIdle(), so that its destructor
 * can name those adds when it cancels.
 */
#include "features/profile/profile_notifiers.h"

#include "core/async/detached.h"
#include "core/async/wait_for.h"
#include "core/container/app_container.h"
#include "core/failure/error_presenter.h"
#include "core/localization/translations_provider.h"
#include "features/profile/active_profile_selector.h"
#include "features/profile/profile_importer.h"
#include "features/profile/profile_repository.h"

using namespace std::chrono_literals;
using PF = ProfileFailure;

ActiveProfile::ActiveProfile(ProfileRepository &repository, const Translations &t, QObject *parent)
    : QObject(parent), m_value(t, [this] { Q_EMIT changed(); }) {
    log().debug(QStringLiteral("watching active profile"));
    m_value.follow(repository.watchActiveProfile());
}

std::unique_ptr<ActiveProfile> ActiveProfile::create(AppContainer &c) {
    return std::make_unique<ActiveProfile>(c.get<ProfileRepository>(), c.get<TranslationsProvider>().translations());
}

// The QML engine calls this for a QML_SINGLETON type; the container supplies the instance, so the
// engine does not construct one of its own.
ActiveProfile *ActiveProfile::create(QQmlEngine *, QJSEngine *) { return AppContainer::qmlSingleton<ActiveProfile>(); }

QCoro::Task<std::optional<ProfileEntity>> ActiveProfile::first() {
    QPointer<ActiveProfile> self(this);
    // Built first: GCC 12 destroys a temporary among co_await operands twice.
    const std::function<bool()> settledNow = [self] { return self && !self->state().isLoading(); };
    // Each update of m_value emits changed, which is what makes waitFor test settledNow again. The
    // predicate holds a QPointer because the object may be destroyed during the wait; it then
    // yields false instead of reading freed memory.
    const bool settled = co_await waitFor(this, &ActiveProfile::changed, settledNow);
    if (!settled || !self)
        throw std::runtime_error("the active profile is gone");
    if (self->state().hasError() && self->m_value.error())
        throw *self->m_value.error();
    co_return self->value();
}

// ---------------------------------------------------------------------------------------------

ProfilesOverviewNotifier::ProfilesOverviewNotifier(ProfileRepository &repository, const ProfilesOverviewSortNotifier &sort,
                                                   ActiveProfileSelector &selector, const Translations &t, QObject *parent)
    : QObject(parent), m_selector(selector), m_value(t, [this] { Q_EMIT changed(); }), m_selection(&t) {
    m_value.follow(repository.watchAll(sort.by(), sort.mode()));
}

QCoro::Task<Result<void, PF>> ProfilesOverviewNotifier::selectActiveProfile(QString id) {
    return m_selector.selectActiveProfile(std::move(id));
}

QCoro::Task<Result<void, PF>> ProfilesOverviewNotifier::setActiveProfile(QString id) {
    return m_selector.setActiveProfile(std::move(id));
}

void ProfilesOverviewNotifier::select(const QString &id) { m_selection.setFuture(selectActiveProfile(id)); }

// ---------------------------------------------------------------------------------------------

AddProfile::AddProfile(ProfileImporter &importer, QObject *parent)
    : QObject(parent), m_importer(importer), m_importerAlive(&importer) {
    // Relayed signal to signal, so changed also fires for an add that another caller started on
    // the same importer.
    connect(&importer, &ProfileImporter::changed, this, &AddProfile::changed);
    connect(&importer, &ProfileImporter::failed, this, &AddProfile::failed);
}

AddProfile::~AddProfile() {
    log().debug(QStringLiteral("disposing"));
    // The QPointer turns null once the importer is destroyed, whereas the m_importer reference
    // would dangle. The this pointer is the same tag that run() and addWhenIdle() handed over.
    if (m_importerAlive)
        m_importerAlive->cancelFrom(this);
}

AsyncState AddProfile::state() const { return m_importer.state(); }
bool AddProfile::loading() const { return m_importer.loading(); }
const std::optional<ErrorObject> &AddProfile::error() const { return m_importer.error(); }

void AddProfile::add(const QString &rawInput, bool markActive, bool forceUpdate) {
    runDetached(m_importer.run(rawInput, markActive, forceUpdate, this), QStringLiteral("adding a profile"));
}

void AddProfile::addWhenIdle(const QString &rawInput) {
    runDetached(m_importer.addWhenIdle(rawInput, this), QStringLiteral("adding a profile"));
}

QCoro::Task<void> AddProfile::run(QString rawInput, bool markActive, bool forceUpdate) {
    // A plain function, not a coroutine: the importer's task is returned as it is, so no code of
    // this class runs after the wait.
    return m_importer.run(std::move(rawInput), markActive, forceUpdate, this);
}

QCoro::Task<bool> AddProfile::addLink(QString url, bool markActive, bool forceUpdate,
                                      std::optional<DownloadedSubscription> downloaded) {
    return m_importer.addLink(std::move(url), markActive, forceUpdate, std::move(downloaded));
}

// ---------------------------------------------------------------------------------------------

void registerProfileHolders(AppContainer &container) {
    container.registerHolder<ProfilesOverviewNotifier>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            // One instance for the whole process, made on first use. The notifier's constructor
            // reads by() and mode() once and keeps no reference.
            static const ProfilesOverviewSortNotifier sort;
            return new ProfilesOverviewNotifier(c.get<ProfileRepository>(), sort, c.get<ActiveProfileSelector>(),
                                                c.get<TranslationsProvider>().translations());
        },
        0ms);
    container.registerHolder<AddProfile>(
        [](AppContainer &c, const QVariant &) -> QObject * {
            return new AddProfile(c.get<ProfileImporter>());
        },
        60s);
}

#include "moc_profile_notifiers.cpp"
