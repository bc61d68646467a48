#pragma once

#include <QQuickView>

// The main window: frameless, so that the app draws its own title area and sizes and
// shows the window itself. It keeps the frame it was made with until the app resizes it.
class MainWindow : public QQuickView {
    Q_OBJECT
public:
    // The configuration flags the window frame reads: custom frame only (not hidden at start).
    static constexpr int kCustomFrame = 1;

    MainWindow();
    int frameConfiguration() const { return kCustomFrame; }
};
