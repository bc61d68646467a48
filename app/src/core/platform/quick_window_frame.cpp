/*
 * Drives the host's window and turns its close and focus events into listener calls through an
 * event filter. The first show is held back: show only records the wish until releaseFirstShow,
 * and hide withdraws it. The window may be deleted by its owner, so ensureInitialized comes before
 * the calls that use it directly.
 */
#include "core/platform/quick_window_frame.h"

#include <QGuiApplication>
#include <QScreen>

QuickWindowFrame::QuickWindowFrame(QQuickWindow *window, QObject *parent) : QObject(parent), m_window(window) {
    if (m_window)
        m_window->installEventFilter(this);
}

void QuickWindowFrame::ensureInitialized() {
    if (!m_window)
        throw std::runtime_error("the main window is gone");
}

void QuickWindowFrame::setMinimumSize(QSize size) { m_window->setMinimumSize(size); }
void QuickWindowFrame::setMaximumSize(QSize size) { m_window->setMaximumSize(size); }
void QuickWindowFrame::setSize(QSize size) { m_window->resize(size); }
QSize QuickWindowFrame::size() const { return m_window ? m_window->size() : QSize(); }

void QuickWindowFrame::center() {
    QScreen *screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Adding the area's origin allows for panels and other screens: an area at (0, 30) of 1920 x
    // 1050 and a window of 800 x 600 give the position (560, 255).
    m_window->setPosition(area.x() + (area.width() - m_window->width()) / 2,
                          area.y() + (area.height() - m_window->height()) / 2);
}

void QuickWindowFrame::show() {
    if (m_firstShowHeld) {
        m_showPending = true;
        return;
    }
    // Read by the X11 platform plug-in: map the window without activating it.
    m_window->setProperty("_q_showWithoutActivating", true);
    m_window->show();
}

void QuickWindowFrame::releaseFirstShow() {
    if (!m_firstShowHeld)
        return;
    // Cleared before show is called, or show would only record the wish again.
    m_firstShowHeld = false;
    if (std::exchange(m_showPending, false))
        show();
}

void QuickWindowFrame::hide() {
    m_showPending = false;
    m_window->hide();
}
void QuickWindowFrame::focus() {
    m_window->raise();
    m_window->requestActivate();
}
// A held show already counts as visible, until hide withdraws it.
bool QuickWindowFrame::isVisible() const { return m_window && (m_window->isVisible() || m_showPending); }

void QuickWindowFrame::setSkipTaskbar(bool skip) {
    // Linux has no portable switch for the task bar entry; the flag is kept for the app's own logic.
    m_skipTaskbar = skip;
}

void QuickWindowFrame::startDragging() {
    if (m_window)
        m_window->startSystemMove();
}

void QuickWindowFrame::destroy() {
    if (m_window) {
        // The filter goes first so that listeners hear nothing of the closing down.
        // QWindow::destroy frees the native window, not the QQuickWindow object.
        m_window->removeEventFilter(this);
        m_window->hide();
        m_window->destroy();
    }
}

void QuickWindowFrame::addListener(WindowFrameListener *listener) { m_listeners.push_back(listener); }
void QuickWindowFrame::removeListener(WindowFrameListener *listener) { std::erase(m_listeners, listener); }

bool QuickWindowFrame::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_window) {
        if (event->type() == QEvent::Close && m_preventClose) {
            // A close event arrives accepted; ignoring it and returning true keeps the window open
            // and leaves the decision to the listeners.
            event->ignore();
            const auto listeners = m_listeners;
            for (auto *l : listeners)
                l->onWindowClose();
            return true;
        }
        // Either event counts as focus, so an activation that sends both calls the listeners
        // twice. The event still goes on to the window.
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::WindowActivate) {
            const auto listeners = m_listeners;
            for (auto *l : listeners)
                l->onWindowFocus();
        }
    }
    return QObject::eventFilter(watched, event);
}

#include "moc_quick_window_frame.cpp"
