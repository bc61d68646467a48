/*
 * Checks toasts and dialogs on two levels: the plain values behind them, and real QML loaded into
 * a QQuickView whose items are read back. Dialog tests first build a root with an OverlayHost,
 * then start a coroutine that waits on a dialog. They find the popup, accept it or destroy it or
 * its host, and check that the wait ends. Items appear through the event loop, so tests poll with
 * waitUntil before they read them.
 */
#include "core/failure/error_presenter.h"
#include "core/router/app_routes.h"
#include "core/widget/confirmation_dialog.h"
#include "core/widget/custom_alert_dialog.h"
#include "core/widget/custom_toast.h"
#include "support/async.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <gtest/gtest.h>

#include "qml_modules.h"

namespace {

using namespace std::chrono_literals;

TEST(CustomToast, FormFixesKindAndDuration) {
    EXPECT_EQ(CustomToast::info("a"), (CustomToast{"a", AlertType::info, 3s}));
    EXPECT_EQ(CustomToast::error("a"), (CustomToast{"a", AlertType::error, 5s}));
    EXPECT_EQ(CustomToast::success("a"), (CustomToast{"a", AlertType::success, 3s}));
    EXPECT_EQ(textForm(AlertType::error), "AlertType.error");
    // The numbers are pinned as well as the text, so moving either member within the enumeration
    // fails here.
    EXPECT_EQ(int(AlertType::info), 0);
    EXPECT_EQ(int(AlertType::success), 2);
}

TEST(ToastOverlay, ToastsStayForTheirDurationAndCloseOnRequest) {
    ToastOverlay overlay(nullptr);
    overlay.show(CustomToast::error(QString()));  // an empty error toast still shows, for 5 s
    overlay.showInfo("Copied");
    ASSERT_EQ(overlay.count(), 2);
    // The time left is already running down, so it is checked as a window: never above the full
    // duration, and at most half a second used up. showInfo gives 3 s, like CustomToast::info.
    EXPECT_GT(overlay.remainingAt(0), 4500ms);
    EXPECT_LE(overlay.remainingAt(0), 5000ms);
    EXPECT_GT(overlay.remainingAt(1), 2500ms);
    EXPECT_LE(overlay.remainingAt(1), 3000ms);
    // A toast is closed by its id, not by its row. Once row 0 is gone, "Copied" moves up from row
    // 1 to row 0.
    overlay.close(overlay.data(overlay.index(0), ToastOverlay::IdRole).toInt());
    ASSERT_EQ(overlay.count(), 1);
    EXPECT_EQ(overlay.toastAt(0).message, "Copied");
}

class WidgetViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerQmlModules();
        // The import path has to be known before any QML is loaded, or the module imports in it do
        // not resolve.
        view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
        // The root follows the window's 800 by 600, which the position checks below rely on.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.resize(800, 600);
    }
    // On a load error the assertion prints the first QML error and leaves this function before the
    // view is shown.
    void load(const QString &source) {
        view.setSource(QUrl(source));
        ASSERT_EQ(view.status(), QQuickView::Ready) << view.errors().value(0).toString().toStdString();
        view.show();
    }
    void loadEmptyRoot() {
        auto *root = new QQmlComponent(view.engine());  // the view takes it over
        root->setData("import QtQuick\nimport Varcel.Core\nItem { anchors.fill: parent; OverlayHost {} }", QUrl());
        view.setContent(QUrl(), root, root->create());
        view.show();
    }
    // Finds the dialog by what it can do: the first object with an accept() method. It gives null
    // until a dialog exists, so callers poll it.
    QObject *dialogPopup() {
        for (QObject *o : view.contentItem()->findChildren<QObject *>())
            if (o->metaObject()->indexOfMethod("accept()") >= 0)
                return o;
        return nullptr;
    }
    // Titles come out parent first and then in child order, so index 0 is the upper toast. Hidden
    // ones are left out.
    QList<QQuickItem *> toastTitles() {
        QList<QQuickItem *> titles;
        // Repeater delegates are visual children, not object children: walk the item tree.
        std::function<void(QQuickItem *)> walk = [&](QQuickItem *item) {
            if (item->objectName() == QLatin1String("toastTitle") && item->isVisible())
                titles << item;
            for (auto *child : item->childItems())
                walk(child);
        };
        walk(view.rootObject());
        return titles;
    }
    QQuickView view;
};

TEST_F(WidgetViewTest, OverlayStacksToastsAtTheBottomLeftAndShowsTheirText) {
    ToastOverlay overlay(nullptr);
    // Initial properties only reach the root if they are set before the source is loaded.
    view.setInitialProperties({{QStringLiteral("overlay"), QVariant::fromValue<QObject *>(&overlay)}});
    load(Routes::viewUrl(u"core/widget/ToastHost.qml"));
    overlay.show(CustomToast::error("Connection Timeout"));
    overlay.show(CustomToast::success("Profile Updated Successfully"));
    ASSERT_TRUE(waitUntil([&] { return toastTitles().size() == 2; }));
    auto titles = toastTitles();
    // Placed once the column has laid them out.
    EXPECT_TRUE(waitUntil([&] { return titles[1]->mapToScene({0, 0}).y() > titles[0]->mapToScene({0, 0}).y(); }));
    EXPECT_EQ(titles[0]->property("text").toString(), "Connection Timeout");
    EXPECT_EQ(titles[1]->property("text").toString(), "Profile Updated Successfully");
    const QPointF first = titles[0]->mapToScene({0, 0}), second = titles[1]->mapToScene({0, 0});
    EXPECT_LT(first.y(), second.y());
    // Bottom left in a window 600 high: within 100 of the left edge, and the newest title in the
    // lowest quarter, below 450.
    EXPECT_LT(first.x(), 100);
    EXPECT_GT(second.y(), 450);
    // The title sits somewhere inside its toast, so climb the visual parents to the first item
    // that declares a fill. The loop ends in null if none does.
    QQuickItem *toast = titles[0];
    while (toast && toast->metaObject()->indexOfProperty("fill") < 0)
        toast = toast->parentItem();
    ASSERT_TRUE(toast);
    EXPECT_EQ(toast->property("duration").toInt(), 5000);
    EXPECT_EQ(toast->property("fill").value<QColor>(), QColor("#C62828"));

    overlay.close(overlay.data(overlay.index(0), ToastOverlay::IdRole).toInt());
    ASSERT_TRUE(waitUntil([&] { return toastTitles().size() == 1; }));
}

TEST(CustomAlertDialog, FromErrorPair) {
    const auto en = Translations::build(AppLocale::en);
    const ErrorPresenter presenter(en);
    // A known failure has one text only, which becomes the message and leaves the title empty.
    const ErrorObject timeout(HttpError(HttpError::Kind::receiveTimeout));
    EXPECT_EQ(CustomAlertDialog::fromErr(presenter.errorToPair(timeout)),
              (CustomAlertDialog{std::nullopt, "Connection Timeout"}));
    // With a title given by the caller, the error's own heading and detail both go into the
    // message, joined by a line break.
    const ErrorObject core(QStringLiteral("bad outbound"));
    EXPECT_EQ(CustomAlertDialog::fromErr(presenter.presentError(core, QStringLiteral("Failed to Add Profile"))),
              (CustomAlertDialog{"Failed to Add Profile", "Unexpected Error\nbad outbound"}));
}

TEST_F(WidgetViewTest, AlertDialogShowsThePairAndCompletesWhenClosed) {
    loadEmptyRoot();
    bool done = false;
    // A named lambda: the coroutine keeps using its captures after the first suspension.
    // The dialog is a named value: GCC 12 mishandles temporaries inside a co_await expression.
    auto body = [&]() -> QCoro::Task<void> {
        const CustomAlertDialog alert{"Failed to Add Profile", "Connection Timeout"};
        co_await alert.show(view.rootObject());
        done = true;
    };
    // The coroutine runs at once up to its first suspension. The task is kept and waited for at
    // the end, so that the body is finished before the locals it captures go.
    auto shown = body();
    QObject *message = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        message = view.contentItem()->findChild<QObject *>(QStringLiteral("dialogMessage"));
        return message && message->property("visible").toBool();
    }));
    EXPECT_EQ(message->property("text").toString(), "Connection Timeout");
    EXPECT_EQ(message->property("width").toInt(), 468);
    // The body starts where the title's text does.
    auto *title = view.contentItem()->findChild<QQuickItem *>(QStringLiteral("dialogTitle"));
    ASSERT_TRUE(title);
    // The padding lies inside the title item. With a title at x 100 and a left padding of 24, the
    // message has to start at 124.
    EXPECT_EQ(qobject_cast<QQuickItem *>(message)->mapToScene({0, 0}).x(),
              title->mapToScene({0, 0}).x() + title->property("leftPadding").toReal());
    QObject *popup = dialogPopup();
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->property("title").toString(), "Failed to Add Profile");
    EXPECT_FALSE(done);
    QMetaObject::invokeMethod(popup, "accept");
    EXPECT_TRUE(waitUntil([&] { return done; }));
    QCoro::waitFor(std::move(shown));
}

TEST_F(WidgetViewTest, AlertDialogThatGoesWithoutClosingStillCompletes) {
    loadEmptyRoot();
    bool done = false;
    auto body = [&]() -> QCoro::Task<void> {
        const CustomAlertDialog alert{std::nullopt, "Connection Timeout"};
        co_await alert.show(view.rootObject());
        done = true;
    };
    auto shown = body();
    QObject *popup = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (popup = dialogPopup()) != nullptr; }));
    // Nobody accepts or rejects here, so the object's destruction alone has to end the wait.
    delete popup;  // as when its window is destroyed
    ASSERT_TRUE(waitUntil([&] { return done; }));
    QCoro::waitFor(std::move(shown));
}

// A dialog that C++ waits on is made by the window's overlay host, as the views' own are; when
// the host goes with the dialog still open, the wait ends without an answer and no script of
// the host runs on the dialog that is going.
TEST_F(WidgetViewTest, DialogsFromCodeAreTheOverlayHostsAndGoWithIt) {
    loadEmptyRoot();
    QStringList warnings;
    // Gathers script warnings from here on, so that a binding or handler that runs against a dying
    // dialog is noticed.
    QObject::connect(view.engine(), &QQmlEngine::warnings, [&](const QList<QQmlError> &errors) {
        for (const QQmlError &error : errors)
            warnings << error.toString();
    });
    // The answer starts as true, so the false checked below has to come from the ended wait.
    bool done = false, answer = true;
    auto body = [&]() -> QCoro::Task<void> {
        answer = co_await showConfirmationDialog(view.rootObject(), QStringLiteral("Retry?"), QStringLiteral("No answer."));
        done = true;
    };
    auto asking = body();
    QObject *popup = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (popup = dialogPopup()) != nullptr && popup->property("opened").toBool(); }));
    QObject *host = view.rootObject()->findChild<QObject *>(QStringLiteral("overlayHost"));
    ASSERT_TRUE(host);
    // The host owns the popup, so deleting the host takes the open dialog with it.
    EXPECT_EQ(popup->parent(), host);
    delete host;
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(answer);
    QCoro::waitFor(std::move(asking));
    // Runs deletions that are still queued, so that warnings they raise are gathered before the
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

}  // namespace
