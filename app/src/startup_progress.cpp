/*
 * Holds the start-up text back until a wait has lasted the quiet interval. waitFor records the
 * current stage and runs a single-shot timer whose timeout sets m_long; until then waitingText
 * stays empty. Both paths emit changed, on which QML bindings read the text again.
 */
#include "startup_progress.h"

#include "core/container/app_container.h"

std::unique_ptr<StartupProgress> StartupProgress::create(AppContainer &) {
    return std::make_unique<StartupProgress>(kQuietWait);
}

StartupProgress *StartupProgress::create(QQmlEngine *, QJSEngine *) { return AppContainer::qmlSingleton<StartupProgress>(); }

StartupProgress::StartupProgress(std::chrono::milliseconds quietWait, QObject *parent) : QObject(parent) {
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietWait);
    connect(&m_quiet, &QTimer::timeout, this, [this] {
        m_long = true;
        Q_EMIT changed();
    });
}

void StartupProgress::waitFor(Waiting what) {
    if (what == m_waiting)
        return;
    // The quiet time runs from the start of a wait, whatever stages follow within it.
    if (m_waiting == Waiting::Nothing)
        m_quiet.start();
    // Clearing m_long makes the next wait start silent. Keyring to Panel takes neither branch, so
    // a long wait switches its text at once.
    if (what == Waiting::Nothing) {
        m_quiet.stop();
        m_long = false;
    }
    m_waiting = what;
    Q_EMIT changed();
}

QString StartupProgress::waitingText() const {
    if (!m_long)
        return {};
    switch (m_waiting) {
    case Waiting::Keyring: return qtTrId("startup.waitingForKeyring");
    case Waiting::Panel: return qtTrId("startup.waitingForPanel");
    case Waiting::Nothing: break;
    }
    return {};
}

#include "moc_startup_progress.cpp"
