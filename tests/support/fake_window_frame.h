#pragma once

#include "core/platform/window_frame.h"

#include <QStringList>
#include <vector>

// Records what the app asks of the main window.
class FakeWindowFrame : public WindowFrame {
public:
    void ensureInitialized() override { calls << "init"; }
    void setMinimumSize(QSize s) override { minimum = s; calls << "min"; }
    void setMaximumSize(QSize s) override { maximum = s; calls << "max"; }
    void setSize(QSize s) override { current = s; calls << "size"; }
    QSize size() const override { return current; }
    void center() override { centred = true; calls << "center"; }
    void show() override { visible = true; calls << "show"; }
    void hide() override { visible = false; calls << "hide"; }
    void focus() override { focused = true; calls << "focus"; }
    bool isVisible() const override { return visible; }
    void setSkipTaskbar(bool s) override { skip = s; }
    bool skipTaskbar() const override { return skip; }
    void setPreventClose(bool p) override { preventClose = p; }
    void startDragging() override { calls << "drag"; }
    void destroy() override { destroyed = true; calls << "destroy"; }
    void releaseFirstShow() override { calls << "release"; }
    void addListener(WindowFrameListener *l) override { listeners.push_back(l); }
    void removeListener(WindowFrameListener *l) override { std::erase(listeners, l); }
    QQuickWindow *quickWindow() const override { return nullptr; }

    void pressCloseButton() {
        if (!preventClose) { visible = false; return; }
        for (auto *l : listeners) l->onWindowClose();
    }

    QSize minimum, maximum, current;
    bool centred = false, visible = false, focused = false, skip = false, preventClose = false, destroyed = false;
    QStringList calls;
    std::vector<WindowFrameListener *> listeners;
};

// The first base of a fixture whose container builds the window holder: bases are destroyed
// after members and in reverse order, so the frame outlives the holder that still listens to it.
struct FakeWindowFrameOwner {
    FakeWindowFrame frame;
};
