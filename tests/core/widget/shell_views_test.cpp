/*
 * Drives dialogs, notifications, the nested app bar and the language tile in a shown window, the
 * way a user would: keys and clicks go in, and the answer, the log or the stored preference is
 * read back. Two tests share a page with an overlay host, on which C++ code opens its dialogs. The
 * language test also swaps the global container root, which it must put back before its own
 * container is destroyed.
 */
#include "core/container/app_container.h"
#include "core/localization/translations_provider.h"
#include "core/preferences/preferences_store.h"
#include "core/widget/confirmation_dialog.h"
#include "core/widget/in_app_notification_controller.h"
#include "support/async.h"
#include "support/log_capture.h"
#include "support/shown_view.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

#include "qml_modules.h"

namespace {

// A page in a window whose root view has the overlay host, as the app's has.
constexpr const char *kPageWithOverlayHost = R"(
    import QtQuick
    import Varcel.Core
    Item {
        objectName: "page"
        anchors.fill: parent
        OverlayHost {}
    })";

// The answer of the port dialog for a typed text, after pressing `button`.
QVariant portAnswer(const QString &typed, const char *button, int *resets) {
    // The answer starts as "none" so that a dialog that has not answered differs from one that
    // answered with no value, which arrives as an invalid QVariant. Each call builds a new window,
    // so neither text nor reset count carries over.
    ShownView shown(R"(
        import QtQuick
        import Varcel
        Item {
            id: root
            property var answer: "none"
            property int resets: 0
            SettingsInputDialog {
                id: dialog
                objectName: "dialog"
                title: "Mixed Port"
                initialValue: 2080
                digitsOnly: true
                parser: function (text) { return parseInt(text, 10) }
                validator: function (text) { return Validators.isPort(text) }
                resetAction: function () { root.resets += 1 }
                onDone: function (value) { root.answer = value }
            }
        })");
    auto *dialog = shown.find("dialog");
    QMetaObject::invokeMethod(dialog, "open");
    EXPECT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
    auto *field = shown.find("valueField");
    EXPECT_EQ(field->property("text").toString(), "2080");
    field->setProperty("text", QString());
    qobject_cast<QQuickItem *>(field)->forceActiveFocus();
    // Keys are sent one at a time so that the field's own input filter sees them; setting the text
    // property would go past it. toLatin1 limits the typed text to Latin-1 characters.
    for (const QChar c : typed)
        QTest::keyClick(&shown.view, c.toLatin1());
    shown.click(button);
    EXPECT_TRUE(waitUntil([&] { return shown.root->property("answer") != QVariant(QStringLiteral("none")); }));
    *resets = shown.root->property("resets").toInt();
    return shown.root->property("answer");
}

}  // namespace

TEST(SettingsInputDialog, AnswersOnlyValuesThePortCheckAccepts) {
    int resets = 0;
    EXPECT_EQ(portAnswer("8080", "okButton", &resets), QVariant(8080));
    // One below and one above the range 1 to 65535, a leading zero and an empty field. "08080"
    // would parse to 8080, so its refusal has to come from a check of the text and not of the
    // number.
    for (const char *refused : {"0", "65536", "08080", ""})
        EXPECT_FALSE(portAnswer(QString::fromLatin1(refused), "okButton", &resets).isValid()) << refused;
    // Letters cannot be typed: only the digits arrive.
    EXPECT_EQ(portAnswer("80ab80", "okButton", &resets), QVariant(8080));
    EXPECT_FALSE(portAnswer("8080", "cancelButton", &resets).isValid());
    // Every call overwrites resets, so this 0 belongs to the cancel press just above, and the 1
    // below to the reset press.
    EXPECT_EQ(resets, 0);
    EXPECT_FALSE(portAnswer("8080", "resetButton", &resets).isValid());
    EXPECT_EQ(resets, 1);
}

TEST(ConfirmationDialog, OkIsTrueCancelIsFalseAndATapOutsideDoesNothing) {
    ShownView shown(kPageWithOverlayHost);
    for (const bool ok : {true, false}) {
        // answer starts as the opposite of what is expected, so a dialog that never sets it cannot
        // pass.
        bool done = false, answer = !ok;
        auto ask = [&]() -> QCoro::Task<void> {
            answer = co_await showConfirmationDialog(shown.root, "Retry?", "The panel did not answer.");
            done = true;
        };
        // Runs up to the co_await and returns; the rest follows once a button is pressed. The
        // coroutine uses the captures of ask and the locals of this pass, so the wait for done has
        // to come before the pass ends.
        ask();
        QObject *dialog = nullptr;
        // The dialog is looked up from the window's contentItem, since it need not sit inside the
        // page, and its button must be visible before it can take a click.
        ASSERT_TRUE(waitUntil([&] {
            dialog = shown.view.contentItem()->findChild<QObject *>("okButton");
            return dialog && qobject_cast<QQuickItem *>(dialog)->isVisible();
        }));
        QTest::mouseClick(&shown.view, Qt::LeftButton, {}, QPoint(5, 5));  // outside
        // Gives a wrong dismissal time to show itself before done is checked.
        QTest::qWait(50);
        EXPECT_FALSE(done);
        auto *button = qobject_cast<QQuickItem *>(shown.view.contentItem()->findChild<QObject *>(ok ? "okButton" : "cancelButton"));
        QTest::mouseClick(&shown.view, Qt::LeftButton, {}, button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_EQ(answer, ok);
        // Lets the event loop deal with the closed dialog before the next pass searches for
        // okButton by the same name.
        QTest::qWait(20);
    }
}

TEST(InAppNotificationController, ShowsOverARegisteredPageAndLogsContextIsNullWithout) {
    ScopedLogCapture logs;
    InAppNotificationController controller(nullptr);
    controller.showErrorDialog({"Failed to Add Profile", QStringLiteral("timeout")});
    // With no page registered the call leaves exactly this one log entry. The count is still 1 at
    // the end, which shows that the second call found its page.
    EXPECT_EQ(logs->messages("InAppNotificationController"), (QStringList{"context is null"}));

    ShownView shown(kPageWithOverlayHost);
    controller.registerContext(shown.root);
    controller.showErrorDialog({"Failed to Add Profile", QStringLiteral("timeout")});
    ASSERT_TRUE(waitUntil([&] {
        auto *message = shown.view.contentItem()->findChild<QObject *>("dialogMessage");
        return message && message->property("text").toString() == "timeout";
    }));
    EXPECT_EQ(logs->messages("InAppNotificationController").size(), 1);
}

// With showBackButton, or without it on a page that lies over another (the automatic
// choice), the back arrow returns to the page below; the first page has none of its own.
TEST(NestedAppBar, BackArrowReturnsToThePageBelow) {
    for (const bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        // FLAG is replaced in the source before loading, so each pass differs only in the value of
        // showBackButton.
        ShownView shown(QByteArray(R"(
            import QtQuick
            import QtQuick.Controls
            import Varcel
            StackView {
                id: stack
                objectName: "stack"
                anchors.fill: parent
                initialItem: NestedAppBar { objectName: "firstBar"; title: "Home"; width: 400 }
                Component.onCompleted: stack.push(inner)
                Component {
                    id: inner
                    Column {
                        NestedAppBar { title: "Proxies"; showBackButton: FLAG; width: 400 }
                        TipCard { message: "Plan expires soon"; width: 400 }
                    }
                }
            })").replace("FLAG", flag ? "true" : "false"));
        QObject *stack = shown.root;
        ASSERT_TRUE(waitUntil([&] { return stack->property("depth").toInt() == 2 && !stack->property("busy").toBool(); }));
        auto *top = qvariant_cast<QQuickItem *>(stack->property("currentItem"));
        // Searched from the current page and not from the root, because the first page's bar has
        // an item of the same name.
        auto *title = top->findChild<QObject *>("appBarTitle");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->property("text").toString(), "Proxies");
        auto *back = ShownView::findItem(top, QStringLiteral("backButton"));
        ASSERT_TRUE(back && back->isVisible());
        QTest::mouseClick(&shown.view, Qt::LeftButton, {}, back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint());
        EXPECT_TRUE(waitUntil([&] { return stack->property("depth").toInt() == 1 && !stack->property("busy").toBool(); }));
        auto *first = qobject_cast<QQuickItem *>(shown.find("firstBar"));
        ASSERT_TRUE(first);
        // Here the arrow item exists but is hidden, so visibility is checked and not absence.
        EXPECT_FALSE(ShownView::findItem(first, QStringLiteral("backButton"))->isVisible());
    }
}

TEST(LocalePrefTile, ChoosesTheLanguageFromItsDialog) {
    QTemporaryDir dir;
    AppContainer container;
    // The preferences go to a file in the temporary directory, so the user's own settings are
    // neither read nor changed.
    container.provide<PreferencesStore>([&](AppContainer &) { return PreferencesStore::open(dir.filePath("preferences.json")); });
    AppContainer *previousRoot = AppContainer::root();
    // Makes this container the global one while the tile is in use. The inner block destroys the
    // window before the previous root returns, so no view outlives the container setup it was
    // created under.
    AppContainer::setRoot(&container);
    {
        ShownView shown(R"(
            import QtQuick
            import Varcel
            Item { width: 400; height: 300; LocalePrefTile { width: 120; height: 40 } })");
        // Ties the provider to this window's engine so that a change of language reaches texts
        // already on screen.
        container.get<TranslationsProvider>().attachEngine(shown.view.engine());
        auto *link = shown.find("localeLink");
        ASSERT_TRUE(link);
        EXPECT_EQ(link->property("text").toString(), "English");
        // Opens the dialog from the link, picks an entry and waits until the dialog has closed. An
        // ASSERT in here leaves only the lambda, so the test goes on with its later checks.
        auto choose = [&](const char *entry) {
            shown.click("localeLink");
            auto *dialog = shown.find("localeDialog");
            ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
            shown.click(entry);
            ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
        };
        choose("locale_zhCn");
        EXPECT_EQ(link->property("text").toString(), "中文");
        EXPECT_EQ(std::get<QString>(container.get<PreferencesStore>().get("locale").value()), "zhCn");
        int changes = 0;
        // Connected after the first choice, so only signals caused by choosing the same language
        // again are counted.
        QObject::connect(&container.get<TranslationsProvider>(), &TranslationsProvider::changed, [&] { ++changes; });
        choose("locale_zhCn");  // the language in use: stored again, nothing else changes
        EXPECT_EQ(changes, 0);
        EXPECT_EQ(link->property("text").toString(), "中文");
        EXPECT_EQ(std::get<QString>(container.get<PreferencesStore>().get("locale").value()), "zhCn");
        container.get<TranslationsProvider>().changeLocale("en");
    }
    // The container is a local object, so the global pointer has to leave it before the test
    // returns.
    AppContainer::setRoot(previousRoot);
}
