/*
 * Gives one holder, such as a screen, its own view of the shared profile importer. Adds are
 * forwarded to the importer and its signals are relayed back, while state, loading and error are
 * read straight from it, so nothing is cached here that could go stale. The holder passes itself
 * along with run(), add() and addWhenIdle(), and names itself again when it is destroyed to cancel
 * what it started.
 */
#include "engine/profile/add_profile.h"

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

AddProfile::AddProfile(ProfileImporter &importer, QObject *parent)
    : QObject(parent), m_importer(importer), m_importerAlive(&importer) {
    connect(&importer, &ProfileImporter::changed, this, &AddProfile::changed);
    connect(&importer, &ProfileImporter::failed, this, &AddProfile::failed);
}

AddProfile::~AddProfile() {
    log().debug(QStringLiteral("disposing"));
    // The guarded pointer is null once the importer has been destroyed, whereas the m_importer
    // reference would dangle without any sign of it.
    if (m_importerAlive)
        m_importerAlive->cancelFrom(this);
}

AsyncState AddProfile::state() const { return m_importer.state(); }
bool AddProfile::loading() const { return m_importer.loading(); }
const std::optional<ErrorObject> &AddProfile::error() const { return m_importer.error(); }

void AddProfile::add(const QString &rawInput, bool markActive, bool forceUpdate) {
    // QML cannot await a task, so the import runs detached under a label.
    runDetached(m_importer.run(rawInput, markActive, forceUpdate, this), QStringLiteral("adding a profile"));
}

void AddProfile::addWhenIdle(const QString &rawInput) {
    runDetached(m_importer.addWhenIdle(rawInput, this), QStringLiteral("adding a profile"));
}

QCoro::Task<void> AddProfile::run(QString rawInput, bool markActive, bool forceUpdate) {
    // This is no coroutine itself: it hands back the importer's task, and the text is moved into
    // that.
    return m_importer.run(std::move(rawInput), markActive, forceUpdate, this);
}

QCoro::Task<bool> AddProfile::addLink(QString url, bool markActive, bool forceUpdate,
                                      std::optional<DownloadedSubscription> downloaded) {
    return m_importer.addLink(std::move(url), markActive, forceUpdate, std::move(downloaded));
}

#include "moc_add_profile.cpp"
