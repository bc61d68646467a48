#include "core/container/app_container.h"
#include "features/window/window_notifier.h"
#include "platform/platform.h"
#include "support/async.h"
#include "support/fake_window_frame.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

extern void qml_register_types_Varcel();

// The root view loads offscreen; Ctrl+W (Cmd+W on macOS) hides the window like its close button.
TEST(MainView, LoadsAndHidesOnCloseShortcut) {
    static bool registered = false;
    if (!registered) {
        qml_register_types_Varcel();
        registered = true;
    }
    FakeWindowFrame frame;
    Platform::setWindowFrame(&frame);
    AppContainer container;
    AppContainer::setRoot(&container);
    container.provide<WindowNotifier>([](AppContainer &) { return WindowNotifier::create(*AppContainer::root()); });
    container.get<WindowNotifier>().build();
    container.get<WindowNotifier>().open(false);

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Varcel/qml/Main.qml")));
    ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    view.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    EXPECT_TRUE(frame.visible);
    QTest::keyClick(&view, Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return !frame.visible; }, 2000));
    EXPECT_TRUE(frame.skip);

    AppContainer::setRoot(nullptr);
    Platform::setWindowFrame(nullptr);
}
