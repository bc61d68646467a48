/*
 * Checks one preference tile of the start page end to end: the window is driven by mouse and keys,
 * and each result is read both from the tile's text and from the option behind it. The stores are
 * registered in a container of the test's own, which becomes the root before the page loads, so
 * page and test see the same option object. The dialog is opened twice, first to try a port out of
 * range and then to reset.
 */
#include "core/container/app_container.h"
#include "core/preferences/preferences_store.h"
#include "features/config_option/config_options.h"
#include "platform/secure_store.h"
#include "support/async.h"

#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

extern void qml_register_types_Varcel();

// The start page's mixed-port tile: a refused port stores nothing, RESET brings the default back.
TEST(StartPage, MixedPortTileStoresOnlyAcceptedPortsAndResets) {
    qml_register_types_Varcel();
    // Declared before the container, so the directory outlives the store that keeps its file
    // there.
    QTemporaryDir dir;
    AppContainer container;
    AppContainer::setRoot(&container);
    container.provide<PreferencesStore>([&](AppContainer &) { return PreferencesStore::open(dir.filePath("preferences.json")); });
    container.provide<SecureStore>([](AppContainer &) { return std::make_unique<InMemorySecureStore>(); });
    auto &options = container.get<ConfigOptions>();
    // A value other than the default 2020, so a refused entry that keeps 3030 can be told apart
    // from a reset.
    ASSERT_TRUE(options.mixedPort.update(3030));

    {
        QQuickView view;
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Varcel/src/features/start_page/StartPage.qml")));
        ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
        view.resize(860, 540);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        auto *root = view.rootObject();
        auto *tile = root->findChild<QQuickItem *>("mixedPortTile");
        ASSERT_TRUE(tile);
        auto *shown = tile->findChild<QObject *>("preferenceValue");
        EXPECT_EQ(shown->property("text").toString(), "3030");
        EXPECT_TRUE(root->findChild<QQuickItem *>("logo"));
        EXPECT_TRUE(root->findChild<QQuickItem *>("localeTile"));

        auto press = [&](QQuickItem *item) {
            QTest::mouseClick(&view, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        };
        QObject *dialog = nullptr;
        // Looks the dialog up afresh after each press and waits for "opened", not just "visible",
        // so later clicks do not hit a dialog still in its opening transition.
        auto openDialog = [&] {
            press(tile);
            dialog = tile->findChild<QObject *>("preferenceDialog");
            ASSERT_TRUE(dialog);
            EXPECT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
        };
        auto button = [&](const char *name) { return view.contentItem()->findChild<QQuickItem *>(name); };

        openDialog();
        auto *field = view.contentItem()->findChild<QQuickItem *>("valueField");
        // Emptied first, or the typed digits would join the 3030 already shown; key events then
        // need the field to have active focus.
        field->setProperty("text", QString());
        field->forceActiveFocus();
        // 70000 is above 65535, the highest port number. Iterating a QByteArray yields the five
        // digits only, where a plain string literal would also yield its terminating zero.
        for (char c : QByteArray("70000"))
            QTest::keyClick(&view, c);
        press(button("okButton"));
        // OK closes the dialog even for a refused port, so closing says nothing about acceptance;
        // the option and the tile are checked after it.
        ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
        EXPECT_EQ(options.mixedPort.value(), 3030);
        EXPECT_EQ(shown->property("text").toString(), "3030");

        openDialog();
        press(button("resetButton"));
        ASSERT_TRUE(waitUntil([&] { return shown->property("text").toString() == "2020"; }));
        EXPECT_EQ(options.mixedPort.value(), 2020);
    }
    AppContainer::setRoot(nullptr);
}
