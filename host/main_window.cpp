#include "main_window.h"

MainWindow::MainWindow() {
    setFlags(Qt::Window | Qt::FramelessWindowHint);
    setTitle(QStringLiteral("Varcel"));
    setResizeMode(QQuickView::SizeRootObjectToView);
    setColor(QColor(QStringLiteral("#fafafa")));
    setGeometry(0, 0, 860, 540);
}
