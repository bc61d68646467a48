#include "core/platform/quick_window_frame.h"
#include "bootstrap.h"

#include <QGuiApplication>
#include <QQuickView>
#include <QScreen>
#include <gtest/gtest.h>

// Start-up asks for the window before it has placed it: the window first appears once, at
// its final size and centred, not at its build size in the corner.
TEST(QuickWindowFrame, FirstAppearsAtItsFinalPlace) {
    QQuickView view;
    view.setGeometry(0, 0, 868, 668);
    QuickWindowFrame frame(&view);
    QList<QRect> shownAt;
    QObject::connect(&view, &QWindow::visibleChanged, [&](bool visible) {
        if (visible)
            shownAt << view.geometry();
    });
    frame.show();  // during start-up
    EXPECT_FALSE(view.isVisible());
    EXPECT_TRUE(frame.isVisible());
    Bootstrap::onWindowReady(&frame, false);
    EXPECT_FALSE(view.isVisible());
    frame.releaseFirstShow();
    ASSERT_EQ(shownAt.size(), 1);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(shownAt[0].size(), QSize(860, 540));
    EXPECT_EQ(shownAt[0].center().x() / 2, area.center().x() / 2);
    EXPECT_TRUE(view.property("_q_showWithoutActivating").toBool());

    // Afterwards a show is immediate; a silent start released without a show stays hidden.
    frame.hide();
    frame.show();
    EXPECT_TRUE(view.isVisible());
    QQuickView silent;
    QuickWindowFrame silentFrame(&silent);
    Bootstrap::onWindowReady(&silentFrame, true);
    silentFrame.releaseFirstShow();
    EXPECT_FALSE(silent.isVisible());
}
