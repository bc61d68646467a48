/*
 * Gives views the profiles list as an async state and passes selection requests on. The
 * constructor ties the state to one repository watch, and changes of that state come out as
 * changed(). The selection methods hand over to the selector and do not touch the list here, so
 * its new content arrives through the watch.
 */
#include "engine/profile/profiles_overview_notifier.h"

#include "core/async/detached.h"
#include "core/async/wait_for.h"
#include "core/container/app_container.h"
#include "core/failure/error_presenter.h"
#include "core/localization/translations_provider.h"
#include "engine/profile/active_profile_selector.h"
#include "engine/profile/profile_importer.h"
#include "engine/profile/profile_repository.h"
#include "engine/profile/profiles_overview_sort_notifier.h"

using namespace std::chrono_literals;
using PF = ProfileFailure;

ProfilesOverviewNotifier::ProfilesOverviewNotifier(ProfileRepository &repository, const ProfilesOverviewSortNotifier &sort,
                                                   ActiveProfileSelector &selector, const Translations &t, QObject *parent)
    : QObject(parent), m_selector(selector), m_value(t, [this] { Q_EMIT changed(); }), m_selection(&t) {
    // The order is read once, which is enough because both getters return constants.
    m_value.follow(repository.watchAll(sort.by(), sort.mode()));
}

QCoro::Task<Result<void, PF>> ProfilesOverviewNotifier::selectActiveProfile(QString id) {
    return m_selector.selectActiveProfile(std::move(id));
}

QCoro::Task<Result<void, PF>> ProfilesOverviewNotifier::setActiveProfile(QString id) {
    return m_selector.setActiveProfile(std::move(id));
}

// Hands the task to the tracker, as a view cannot await it.
void ProfilesOverviewNotifier::select(const QString &id) { m_selection.setFuture(selectActiveProfile(id)); }

#include "moc_profiles_overview_notifier.cpp"
