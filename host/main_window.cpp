#include "main_window.h"

MainWindow::MainWindow() {
#ifdef Q_OS_MACOS
    setFlags(Qt::Window | Qt::FramelessWindowHint);
#else
    // A frameless window on Linux has no close, minimise or move control at all: the window
    // manager's frame stays, and its close button raises the window's close event.
    setFlags(Qt::Window);
#endif
    setTitle(QStringLiteral("Varcel"));
    setResizeMode(QQuickView::SizeRootObjectToView);
    setColor(QColor(QStringLiteral("#fafafa")));
    setGeometry(0, 0, 860, 540);
}
