/*
 * Loads the start page's QML into a window over the connection fixture's container and drives it
 * with synthesized mouse clicks, reading the connect button's text back as the measure of the
 * connection state. One test runs connect, disconnect, the notice and a refused start in sequence,
 * so each stage waits for "Tap To Connect" to return before the next tap. The page gets its
 * services through the container set as root, so that is set before loading and cleared after the
 * window is gone.
 */
#include "features/connection/connection_fixture.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <gtest/gtest.h>

extern void qml_register_types_Varcel();

namespace {
// Walks the visual tree depth first, root included, and returns the first match or null. It
// follows childItems() and not QObject parents, so an item shown under a different visual parent
// is still found.
QQuickItem *findNamed(QQuickItem *root, const QString &name) {
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}
}  // namespace

// The connect button's label follows the core; with "bypass-lan" on a tap shows the notice
// first; a refused start shows the alert dialog.
TEST(StartConnectionSection, FollowsTheCoreWarnsAndShowsFailures) {
    // The static flag keeps the registration to one run per process, even when the test is
    // repeated.
    static bool registered = false;
    if (!registered) {
        qml_register_types_Varcel();
        registered = true;
    }
    ConnectionFixture f;
    AppContainer::setRoot(&f.container);
    f.addDirectProfile();
    {
        // The inner block destroys the view, and the QML objects with it, before the root
        // container is cleared.
        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Varcel/src/features/start_page/StartPage.qml")));
        ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
        view.resize(860, 540);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QQuickItem *button = findNamed(view.contentItem(), "connectButton");
        ASSERT_TRUE(button);
        auto label = [&] { return button->property("text").toString(); };
        auto tap = [&](QQuickItem *item) {
            QTest::mouseClick(&view, Qt::LeftButton, {},
                              item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        };
        ASSERT_TRUE(waitUntil([&] { return label() == "Tap To Connect"; }));

        tap(button);
        ASSERT_TRUE(waitUntil([&] { return label() == "Connected"; }));
        tap(button);
        ASSERT_TRUE(waitUntil([&] { return label() == "Tap To Connect"; }));

        ASSERT_TRUE(f.options().bypassLan.update(true));
        tap(button);
        QQuickItem *connectAnyway = nullptr;
        // The lookup is repeated on every poll and sets connectAnyway as it goes, since the
        // notice's button may not exist, or may still be hidden, right after the tap.
        ASSERT_TRUE(waitUntil([&] { return (connectAnyway = findNamed(view.contentItem(), "noticeConnectButton")) &&
                                           connectAnyway->isVisible(); }));
        // While the notice is up the tap alone has not connected anything.
        EXPECT_EQ(label(), "Tap To Connect");
        tap(connectAnyway);
        ASSERT_TRUE(waitUntil([&] { return label() == "Connected"; }));
        tap(button);  // no notice when disconnecting
        ASSERT_TRUE(waitUntil([&] { return label() == "Tap To Connect"; }));
        // Switched off again so the next tap goes straight to the start call, without the notice
        // in between.
        ASSERT_TRUE(f.options().bypassLan.update(false));

        f.core.script({{{"call", "start"}, {"times", 1}, {"answer", "address already in use"}}});
        tap(button);
        QQuickItem *message = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (message = findNamed(view.contentItem(), "dialogMessage")) &&
                                           message->isVisible(); }));
        EXPECT_EQ(message->property("text").toString(), "address already in use");
    }
    AppContainer::setRoot(nullptr);
}
