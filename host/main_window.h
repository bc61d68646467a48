#pragma once

#include <QQuickView>

// The main window: frameless on macOS, so that the app draws its own title area; on Linux
// it keeps the window manager's frame. The app sizes and shows the
// window itself; it keeps the size it was made with until the app resizes it.
class MainWindow : public QQuickView {
    Q_OBJECT
public:
    // The configuration flags the window frame reads: custom frame only (not hidden at start).
    static constexpr int kCustomFrame = 1;

    MainWindow();
    int frameConfiguration() const { return kCustomFrame; }
};
