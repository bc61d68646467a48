#pragma once

#include "core/logger/logger.h"
#include "core/platform/window_frame.h"

#include <QObject>
#include <QQmlEngine>
#include <functional>

class AppContainer;

// The main window's holder: sizes it, shows and hides it, turns the close button into
// hiding, and quits the application in order.
// Views reach it as the QML singleton WindowNotifier.
class WindowNotifier : public QObject, public WindowFrameListener {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    VARCEL_APP_LOGGER(WindowNotifier)
public:
    static std::unique_ptr<WindowNotifier> create(AppContainer &container);
    static WindowNotifier *create(QQmlEngine *, QJSEngine *);  // the container's instance
    explicit WindowNotifier(WindowFrame *frame, QObject *parent = nullptr);
    ~WindowNotifier() override;

    // Prepares the window: minimum 368 x 568, size 868 x 668. Throws when there is no window.
    void build();
    Q_INVOKABLE void open(bool focus = true);
    Q_INVOKABLE void close();
    Q_INVOKABLE void startDragging();
    Q_INVOKABLE void quit();

    // Steps of quitting that belong to other features (disconnecting, removing the tray icon).
    void setBeforeQuit(std::function<void()> action) { m_beforeQuit = std::move(action); }
    // Whether a hidden window can be brought back (the tray icon is shown): the close button
    // hides the window then, and quits otherwise. Without this answer it hides.
    void setCanReopen(std::function<bool()> canReopen) { m_canReopen = std::move(canReopen); }
    // quit() has begun: the window is going and nothing may act on it any more.
    bool quitting() const { return m_quitting; }

    void onWindowClose() override;

    WindowFrame *frame() const { return m_frame; }

private:
    WindowFrame *m_frame;
    std::function<void()> m_beforeQuit;
    std::function<bool()> m_canReopen;
    bool m_quitting = false;
};
