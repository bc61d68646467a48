/*
 * Drives the main window through a WindowFrame and keeps the order in which the application quits.
 * build() prepares the frame and starts listening to it; a close request then reaches
 * onWindowClose, which hides the window or quits. Once quit() has set m_quitting, showing, hiding
 * and dragging do nothing.
 */
#include "shell/window/window_notifier.h"

#include "core/container/app_container.h"
#include "core/platform/platform.h"

#include <QCoreApplication>

std::unique_ptr<WindowNotifier> WindowNotifier::create(AppContainer &) {
    return std::make_unique<WindowNotifier>(Platform::windowFrame());
}

WindowNotifier *WindowNotifier::create(QQmlEngine *, QJSEngine *) { return AppContainer::qmlSingleton<WindowNotifier>(); }

WindowNotifier::WindowNotifier(WindowFrame *frame, QObject *parent) : QObject(parent), m_frame(frame) {}

WindowNotifier::~WindowNotifier() {
    if (m_frame)
        m_frame->removeListener(this);
}

void WindowNotifier::build() {
    if (!m_frame)
        throw std::runtime_error("no main window was registered");
    m_frame->ensureInitialized();
    m_frame->setMinimumSize(QSize(368, 568));
    m_frame->setSize(QSize(868, 668));
    m_frame->addListener(this);
    m_frame->setPreventClose(true);
}

void WindowNotifier::open(bool focus) {
    if (m_quitting)
        return;
    m_frame->show();
    if (focus)
        m_frame->focus();
    // Undoes what close() did, or the window would be visible without a taskbar entry.
    m_frame->setSkipTaskbar(false);
}

void WindowNotifier::close() {
    if (m_quitting)
        return;
    m_frame->hide();
    m_frame->setSkipTaskbar(true);
}

void WindowNotifier::startDragging() {
    if (!m_quitting)
        m_frame->startDragging();
}

void WindowNotifier::onWindowClose() {
    if (m_canReopen && !m_canReopen())
        quit();
    else
        close();
}

void WindowNotifier::quit() {
    // Disconnecting runs the event loop: a second quit meanwhile (the tray, a shortcut, the
    // close button) does not start another.
    if (m_quitting)
        return;
    m_quitting = true;
    log().info(QStringLiteral("quitting"));
    if (m_beforeQuit) {
        try {
            m_beforeQuit();
        } catch (const std::exception &e) {
            // A failed step is only logged, so it cannot keep the application from quitting.
            log().warning(QStringLiteral("error aborting connection on quit"), QString::fromUtf8(e.what()));
        }
    }
    // Stops listening first, so that destroying the frame cannot call back into onWindowClose.
    m_frame->removeListener(this);
    m_frame->destroy();
    QCoreApplication::quit();
}

#include "moc_window_notifier.cpp"
