/*
 * Holds the active profile as an observable value fed by the repository's stream. Each change of
 * that value is passed on as changed(), which QML bindings follow and first() waits on. The
 * container owns the single instance, and QML is handed that same one.
 */
#include "engine/profile/active_profile.h"

#include "core/async/detached.h"
#include "core/async/wait_for.h"
#include "core/container/app_container.h"
#include "core/failure/error_presenter.h"
#include "core/localization/translations_provider.h"
#include "engine/profile/active_profile_selector.h"
#include "engine/profile/profile_importer.h"
#include "engine/profile/profile_repository.h"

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

ActiveProfile *ActiveProfile::create(QQmlEngine *, QJSEngine *) { return AppContainer::qmlSingleton<ActiveProfile>(); }

QCoro::Task<std::optional<ProfileEntity>> ActiveProfile::first() {
    // The object may be destroyed while the coroutine is suspended, so it is reached through a
    // guarded pointer, which turns null, instead of through this.
    QPointer<ActiveProfile> self(this);
    // Built first: GCC 12 destroys a temporary among co_await operands twice.
    const std::function<bool()> settledNow = [self] { return self && !self->state().isLoading(); };
    const bool settled = co_await waitFor(this, &ActiveProfile::changed, settledNow);
    // After this check self is valid and loading is over, so what follows can read the state
    // directly.
    if (!settled || !self)
        throw std::runtime_error("the active profile is gone");
    if (self->state().hasError() && self->m_value.error())
        throw *self->m_value.error();
    // An empty optional here means that no profile is active, which is not a failure.
    co_return self->value();
}

#include "moc_active_profile.cpp"
