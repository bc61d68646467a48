/*
 * Holds what the update alert shows: an open flag, the two versions and the notes. Every field is
 * filled before the single changed signal, so bindings read one consistent offer. Either answer
 * ends in the same close, which clears only the flag and keeps the offer.
 */
#include "shell/app_update/new_version_dialog.h"

#include "core/container/app_container.h"
#include "core/utils/uri_utils.h"

NewVersionDialog::NewVersionDialog(QObject *parent) : QObject(parent) {}

std::unique_ptr<NewVersionDialog> NewVersionDialog::create(AppContainer &) {
    return std::make_unique<NewVersionDialog>(nullptr);
}

NewVersionDialog *NewVersionDialog::create(QQmlEngine *, QJSEngine *) {
    return AppContainer::qmlSingleton<NewVersionDialog>();
}

bool NewVersionDialog::show(const QString &installedVersion, const RemoteVersionEntity &offered, bool withReleaseNotes) {
    if (m_open) {
        log().warning(QStringLiteral("new version dialog is already open"));
        return false;
    }
    m_open = true;
    m_installed = installedVersion;
    m_offered = offered;
    m_withNotes = withReleaseNotes;
    Q_EMIT changed();
    return true;
}

void NewVersionDialog::close() {
    if (!m_open)
        return;
    m_open = false;
    Q_EMIT changed();
}

void NewVersionDialog::later() { close(); }

void NewVersionDialog::updateNow() {
    if (!m_open)
        return;
    // Only a web address leaves the application; a feed naming anything else opens nothing
    // (and gets the dialog's toast, not the opener's as well).
    const QStringList &web = UriUtils::webSchemes();
    // The scheme check short-circuits, so a refused address is not handed to the launcher. A
    // refused address and a failed launch give the same signal.
    if (!UriUtils::isOpenable(m_offered.url, web) || !UriUtils::tryLaunchText(m_offered.url, web))
        Q_EMIT launchFailed();
    close();
}

#include "moc_new_version_dialog.cpp"
