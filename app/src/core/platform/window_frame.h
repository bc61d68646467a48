#pragma once

#include <QSize>
#include <functional>

class QQuickWindow;

// What the app needs of its main window: the host makes the window (frameless, custom
// frame) and the app sizes, shows, hides and moves it through this interface.
class WindowFrameListener {
public:
    virtual ~WindowFrameListener() = default;
    virtual void onWindowClose() {}
    virtual void onWindowFocus() {}
};

class WindowFrame {
public:
    virtual ~WindowFrame() = default;

    virtual void ensureInitialized() = 0;
    virtual void setMinimumSize(QSize size) = 0;
    virtual void setMaximumSize(QSize size) = 0;
    virtual void setSize(QSize size) = 0;
    virtual QSize size() const = 0;
    virtual void center() = 0;
    // Shows the window without taking the focus where the platform allows it; focus() takes it.
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void focus() = 0;
    virtual bool isVisible() const = 0;
    virtual void setSkipTaskbar(bool skip) = 0;
    virtual bool skipTaskbar() const = 0;
    // When on, the close button raises onWindowClose instead of closing the window.
    virtual void setPreventClose(bool prevent) = 0;
    virtual void startDragging() = 0;
    virtual void destroy() = 0;
    // Until start-up has placed the window, a show is only noted: the window then appears
    // once, at its final size and place, instead of flashing at its build size first.
    virtual void releaseFirstShow() = 0;

    virtual void addListener(WindowFrameListener *listener) = 0;
    virtual void removeListener(WindowFrameListener *listener) = 0;

    // The window the screen tree is mounted in.
    virtual QQuickWindow *quickWindow() const = 0;
};
