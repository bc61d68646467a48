/*
 * Declares a frame that controls a window it does not own and reports close and focus events to
 * registered listeners. Its flags decide whether a close or the first show is carried out or held.
 */
#pragma once

#include "core/platform/window_frame.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <vector>

// The window frame over a Qt Quick window handed over by the host.
class QuickWindowFrame : public QObject, public WindowFrame {
    Q_OBJECT
public:
    // The plug-in registry passes the window as parent too, so Qt deletes the frame along with it.
    explicit QuickWindowFrame(QQuickWindow *window, QObject *parent = nullptr);

    void ensureInitialized() override;
    void setMinimumSize(QSize size) override;
    void setMaximumSize(QSize size) override;
    void setSize(QSize size) override;
    QSize size() const override;
    void center() override;
    void show() override;
    void hide() override;
    void focus() override;
    bool isVisible() const override;
    void setSkipTaskbar(bool skip) override;
    bool skipTaskbar() const override { return m_skipTaskbar; }
    void setPreventClose(bool prevent) override { m_preventClose = prevent; }
    void startDragging() override;
    void destroy() override;
    void releaseFirstShow() override;
    void addListener(WindowFrameListener *listener) override;
    void removeListener(WindowFrameListener *listener) override;
    QQuickWindow *quickWindow() const override { return m_window; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Becomes null when the window is deleted.
    QPointer<QQuickWindow> m_window;
    // Not owned; a listener must be removed before it is deleted.
    std::vector<WindowFrameListener *> m_listeners;
    bool m_preventClose = false;
    bool m_skipTaskbar = false;
    // True until releaseFirstShow; meanwhile show only sets m_showPending.
    bool m_firstShowHeld = true;
    bool m_showPending = false;
};
