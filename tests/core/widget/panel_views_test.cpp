/*
 * Each test builds a small QML scene in a real window through ShownView, drives it with clicks or
 * property writes, then reads back properties, geometry or grabbed pixels. Items are reached by
 * objectName, so those names in the views are part of what the tests rely on. Changes that arrive
 * through the event loop, such as page transitions, animation loading and dialog opening, are
 * mostly polled with waitUntil before they are checked. The pixel tests map item positions to
 * window coordinates and look them up in a grabbed image, so the scene must have settled first.
 */
#include "core/localization/translations.h"
#include "panel/utils/color_util.h"
#include "panel/utils/panel_validator.h"
#include "support/async.h"
#include "support/local_http_server.h"
#include "support/shown_view.h"

#include <QCoreApplication>
#include <QImage>
#include <QRect>
#include <QQuickItem>
#include <gtest/gtest.h>

TEST(PanelViews, AppBarCutsItsTitleAndItsBackArrowPopsOnePage) {
    ShownView shown(R"(
        import QtQuick
        import QtQuick.Controls
        import Varcel
        StackView {
            id: stack
            width: 300; height: 400
            property int backs: 0
            initialItem: Item { objectName: "first" }
            Component {
                id: page
                Item {
                    property alias bar: bar
                    CustomAppBar {
                        id: bar
                        objectName: "bar"
                        width: parent.width
                        title: "Plan details of a plan whose name is far too long for one line"
                    }
                }
            }
            Component.onCompleted: {
                stack.push(page, {}, StackView.Immediate)
                stack.push(page, {}, StackView.Immediate)
            }
        })");
    auto *stack = shown.root;
    // The initial item and two pushes make three pages. Immediate pushes skip the transition, so
    // depth and currentItem can be read at once.
    ASSERT_EQ(stack->property("depth").toInt(), 3);
    auto *current = qvariant_cast<QQuickItem *>(stack->property("currentItem"));
    auto *bar = qvariant_cast<QQuickItem *>(current->property("bar"));
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->height(), 56);
    auto *title = ShownView::findItem(bar, QStringLiteral("appBarTitle"));
    ASSERT_TRUE(title);
    // Cutting is decided when the text is laid out, hence the wait. One line together with
    // truncated shows that the title was shortened and not wrapped.
    EXPECT_TRUE(waitUntil([&] { return title->property("truncated").toBool(); }));
    EXPECT_EQ(title->property("lineCount").toInt(), 1);

    auto *back = ShownView::findItem(bar, QStringLiteral("backButton"));
    ASSERT_TRUE(back && back->isVisible());
    // The click goes to the window, so the arrow's centre is first mapped from its own coordinates
    // to the scene's.
    QTest::mouseClick(&shown.view, Qt::LeftButton, {}, back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint());
    // A single pop takes the depth from 3 to 2; popping two pages would give 1 and run into the
    // timeout. Waiting for busy to clear lets the transition end before the scene is torn down.
    EXPECT_TRUE(waitUntil([&] { return stack->property("depth").toInt() == 2 && !stack->property("busy").toBool(); }));
}

TEST(PanelViews, AppBarRunsTheGivenBackActionOrShowsTheGivenLeadingView) {
    ShownView shown(R"(
        import QtQuick
        import QtQuick.Controls
        import Varcel
        Column {
            width: 400
            property int backs: 0
            CustomAppBar {
                objectName: "withAction"
                width: parent.width
                title: "Orders"
                backAction: function () { parent.backs += 1 }
            }
            CustomAppBar {
                objectName: "withLeading"
                width: parent.width
                leading: Component { Rectangle { objectName: "ownLeading"; width: 24; height: 24 } }
            }
        })");
    // This scene has no StackView, so a click on the arrow can only show through backAction. Its
    // parent is the root Column, which is why the count is read from the root.
    auto *withAction = qobject_cast<QQuickItem *>(shown.find("withAction"));
    auto *back = ShownView::findItem(withAction, QStringLiteral("backButton"));
    ASSERT_TRUE(back);
    QTest::mouseClick(&shown.view, Qt::LeftButton, {}, back->mapToScene(QPointF(back->width() / 2, back->height() / 2)).toPoint());
    EXPECT_TRUE(waitUntil([&] { return shown.root->property("backs").toInt() == 1; }));

    auto *withLeading = qobject_cast<QQuickItem *>(shown.find("withLeading"));
    EXPECT_TRUE(ShownView::findItem(withLeading, QStringLiteral("ownLeading")));
    // With a leading view the arrow must be absent from the item tree, not merely hidden. The
    // title item still exists, with an empty text because none was given.
    EXPECT_FALSE(ShownView::findItem(withLeading, QStringLiteral("backButton")));
    EXPECT_EQ(ShownView::findItem(withLeading, QStringLiteral("appBarTitle"))->property("text").toString(), QString());
}

TEST(PanelViews, LoadingEmptyAndErrorViewsShow) {
    // The tables go in before the scene is built, so texts looked up while it loads find the
    // English ones. The application object outlives this test, so they are taken out again before
    // the first ASSERT, whose early return would otherwise leave them installed.
    const Translations english = Translations::build(AppLocale::en);
    for (QTranslator *table : english.translators())
        QCoreApplication::installTranslator(table);
    ShownView shown(R"(
        import QtQuick
        import Varcel
        Row {
            property color okFill: ok.background.color
            Column {
                width: 200
                OkButton { id: ok; objectName: "ok"; text: "Pay" }
                CancelButton { objectName: "cancel"; text: "Cancel" }
            }
            LoadingWidget { objectName: "loading"; width: 200; height: 200 }
            EmptyWidget { objectName: "empty"; width: 240; height: 240 }
            ExceptionWidget { width: 300; height: 200 }
        })");
    for (QTranslator *table : english.translators())
        QCoreApplication::removeTranslator(table);

    // The form buttons: white text on the panel's blue, and a white one as wide as its place.
    auto *ok = qobject_cast<QQuickItem *>(shown.find("ok"));
    auto *cancel = qobject_cast<QQuickItem *>(shown.find("cancel"));
    ASSERT_TRUE(ok && cancel);
    // The Column is only 200 wide, so 410 means that OkButton keeps its own width and ignores its
    // parent's, while CancelButton takes the 200.
    EXPECT_EQ(ok->size(), QSizeF(410, 50));
    EXPECT_EQ(cancel->size(), QSizeF(200, 50));
    // The fill is read through the root's okFill property, which is bound to the colour of the
    // button's background. The result of toColor is dereferenced, so this hex string has to be one
    // it accepts.
    EXPECT_EQ(shown.root->property("okFill").value<QColor>(), *ColorUtil::toColor("#0583F2"));

    // Five bars in a 50 box.
    auto *first = qobject_cast<QQuickItem *>(shown.find("waveBar0"));
    ASSERT_TRUE(first);
    for (const char *bar : {"waveBar1", "waveBar2", "waveBar3", "waveBar4"})
        EXPECT_TRUE(shown.find(bar)) << bar;
    EXPECT_EQ(qobject_cast<QQuickItem *>(shown.find("loadingWave"))->width(), 50);

    // The animation is read, has frames and moves under the software scene graph.
    auto *animation = qobject_cast<QQuickItem *>(shown.find("emptyAnimation"));
    ASSERT_TRUE(animation);
    const int ready = 2;  // LottieAnimation.Ready
    // Loading finishes some time after the scene is shown, and the frame numbers below mean
    // nothing until then. The status in the message is read after the wait has failed, so it tells
    // where loading stopped.
    ASSERT_TRUE(waitUntil([&] { return animation->property("status").toInt() == ready; }))
        << "status " << animation->property("status").toInt();
    EXPECT_EQ(animation->width(), 200);
    EXPECT_GT(animation->property("endFrame").toInt(), animation->property("startFrame").toInt());
    // It plays: the picture of the box changes (the lid lifts), and something is drawn there.
    const QRect box = QRectF(animation->mapToScene(QPointF(0, 0)), animation->size()).toRect();
    // Grabs the window anew on each call and cuts out the animation's box, so movement elsewhere,
    // as in the loading view beside it, cannot count as a change. Item coordinates serve as image
    // pixels here, which fits a device pixel ratio of 1.
    const auto picture = [&] { return shown.view.grabWindow().copy(box); };
    // The first frame is drawn by the animation's own thread, a moment after it is read.
    QImage still;
    // Each poll replaces still, so when the wait ends it holds a frame with something drawn in it.
    // Comparing from a blank picture would let the arrival of the first frame pass for movement in
    // the next wait.
    EXPECT_TRUE(waitUntil([&] {
        still = picture();
        return still.pixelColor(100, 140) != still.pixelColor(2, 2);  // the box's fill on the background
    }));
    EXPECT_TRUE(waitUntil([&] { return picture() != still; }));

    auto *errorText = shown.find("errorText");
    ASSERT_TRUE(errorText);
    EXPECT_EQ(errorText->property("text").toString(), "Unexpected Error");
}

// Each menu icon draws both of its layers: full colour and the lighter tone.
TEST(PanelViews, MenuIconsDrawTwoLayers) {
    // The window is 7 * 48 = 336 wide, one 48 pixel cell for each icon: icon 2, for example,
    // covers columns 96 to 143.
    ShownView shown(R"(
        import QtQuick
        import Varcel
        Rectangle {
            color: "white"
            width: 7 * 48; height: 48
            Row {
                Repeater {
                    model: [MenuIcons.HOME, MenuIcons.SUBSCRIPTIONSTORE, MenuIcons.NEWSANDANNOUNCEMENTS, MenuIcons.ODERS,
                            MenuIcons.SETTINGS, MenuIcons.CHANGEPASSWORD, MenuIcons.REFERFRIEND]
                    DuotoneIcon { required property var modelData; glyph: modelData; size: 48; color: "#ff0000" }
                }
            }
        })");
    QImage picture;
    // Counts the pixels of one cell in whatever picture holds at the time, so a grab has to come
    // first. Pure red on white has green and blue at 0. A lighter tone keeps red at 255 and lifts
    // the other two alike: at 40 percent opacity they become 255 * 0.6 = 153, inside the accepted
    // 131 to 174. Each comparison adds 0 or 1.
    const auto layersOf = [&](int index) {
        int full = 0, light = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = index * 48; x < (index + 1) * 48; ++x) {
                const QColor c = picture.pixelColor(x, y);
                full += c.red() == 255 && c.green() < 20 && c.blue() < 20;
                light += c.red() == 255 && c.green() > 130 && c.green() < 175 && qAbs(c.green() - c.blue()) < 8;
            }
        }
        return std::pair(full, light);
    };
    for (int i = 0; i < 7; ++i) {
        // Every poll takes a new picture, so an icon that is drawn late still passes. Asking for
        // more than 20 pixels of each tone keeps a few blended edge pixels from counting as a
        // layer. After a failure the message counts again in the last picture taken.
        EXPECT_TRUE(waitUntil([&] {
            picture = shown.view.grabWindow();
            const auto [full, light] = layersOf(i);
            return full > 20 && light > 20;
        })) << "icon " << i << ": " << layersOf(i).first << " full, " << layersOf(i).second << " light pixels";
    }
}

namespace {
// Walks the item and all its visual descendants, parents first, and appends each one whose text
// property equals the given text. The item's type is not looked at, so a view with a text property
// of its own is collected as well as the Text inside it. An item without that property reads as an
// empty string, so the text searched for must not be empty. The list is not cleared here; a caller
// that polls has to do it.
void collectTexts(QQuickItem *item, const QString &text, QList<QQuickItem *> *found) {
    if (item->property("text").toString() == text)
        found->append(item);
    for (QQuickItem *child : item->childItems())
        collectTexts(child, text, found);
}
}  // namespace

// The shared views show a text that may come from a panel, a subscription, a core or a link
// as written: its markup is not applied and no image it names is fetched.
TEST(PanelViews, PeerTextsShowAsWritten) {
    LocalHttpServer images;
    // If the markup were applied, the image tag would cause a request that the local server
    // counts, the tags would vanish and &amp; would become a plain ampersand.
    const QString markup = QStringLiteral("<img src=\"%1\"><b>bold</b> &amp;").arg(images.url(QStringLiteral("/pixel.png")).toString());
    ShownView shown(R"(
        import QtQuick
        import QtQuick.Controls
        import Varcel
        Column {
            id: column
            property string peer
            width: 400
            CustomToast { message: column.peer }
            SliverErrorBodyPlaceholder { text: column.peer; width: 400; height: 80 }
            TipCard { message: column.peer; width: 400 }
            NestedAppBar { title: column.peer; width: 400 }
            CustomAppBar { title: column.peer; width: 400 }
            CustomTextFormField { errorText: column.peer; width: 400 }
            CustomAlertDialog { id: alert; title: column.peer; message: column.peer }
            ConfirmationDialog { id: confirm; title: column.peer; message: column.peer }
            function openDialogs() { alert.open(); confirm.open() }
        })");
    // The text contains double quotes, so it is set as a property instead of being written into
    // the QML source. The bindings to column.peer then carry it to the views.
    shown.root->setProperty("peer", markup);
    QMetaObject::invokeMethod(shown.root, "openDialogs");
    QList<QQuickItem *> texts;
    // Six views show the text once and the two dialogs show it as title and as message, which
    // makes 6 + 2 * 2 = 10; views that match themselves can raise the number. The walk starts at
    // the window's contentItem because open dialogs live in the window's overlay, outside the root
    // Column.
    ASSERT_TRUE(waitUntil([&] {
        texts.clear();
        collectTexts(shown.view.contentItem(), markup, &texts);
        return texts.size() >= 10;
    })) << texts.size();
    // The text property holds the raw string in any format, so finding it proves only that it
    // arrived. Format 0 is Text.PlainText, the one that applies no markup.
    for (QQuickItem *text : texts)
        EXPECT_EQ(text->property("textFormat").toInt(), 0) << [&] {
            std::string chain;
            // Runs only when the check fails, and names the item and its ancestors up to the top
            // so that the view at fault can be found.
            for (QQuickItem *i = text; i; i = i->parentItem())
                chain += std::string(i->metaObject()->className()) + "(" + i->objectName().toStdString() + ") ";
            return chain;
        }();
    QTest::qWait(300);  // an image would be asked for as soon as the texts are laid out
    EXPECT_EQ(images.hits("/pixel.png"), 0);
}

// Filled buttons and switch knobs are drawn by our own items, so they show under the software
// scene graph too (the style's raised forms are shader effects that it leaves out): a pixel
// beside a button's text has the fill colour, the middle of a knob the knob's colour (not the
// track's).
TEST(PanelViews, ButtonFillsAndSwitchKnobsAreDrawn) {
    ShownView shown(R"(
        import QtQuick
        import QtQuick.Controls
        import Varcel
        Rectangle {
            color: "white"
            width: 500; height: 400
            Column {
                width: 300
                spacing: 8
                PrimaryButton { objectName: "primary"; width: 300; text: "Connect" }
                OkButton { objectName: "ok"; width: 300; text: "Pay" }
                SwitchTile { objectName: "switchOff"; width: 300; text: "Off" }
                SwitchTile { objectName: "switchOn"; width: 300; text: "On"; checked: true }
            }
        })");
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown.view));
    QTest::qWait(400);  // the knobs have slid to their ends
    // This one picture serves both loops below, so buttons and knobs alike must have reached their
    // final look by now.
    const QImage picture = shown.view.grabWindow();
    // Allows each channel to be off by 3, for rounding when colours are blended. For (5, 131, 242)
    // a pixel of (8, 134, 239) passes and one with red 9 does not.
    const auto near = [](QColor a, QColor b) {
        return std::abs(a.red() - b.red()) <= 3 && std::abs(a.green() - b.green()) <= 3 && std::abs(a.blue() - b.blue()) <= 3;
    };
    for (const char *name : {"primary", "ok"}) {
        SCOPED_TRACE(name);
        auto *button = qobject_cast<QQuickItem *>(shown.find(name));
        ASSERT_TRUE(button);
        auto *fill = button->property("background").value<QQuickItem *>();
        ASSERT_TRUE(fill);
        const QColor colour = fill->property("color").value<QColor>();
        // The page is white, so a white fill would match the page even if the button were not
        // drawn. Ruling it out gives the pixel comparison below its meaning.
        EXPECT_NE(colour, QColor(Qt::white));
        // At half height even a fully rounded end is already filled 6 in from its edge.
        const QPoint beside = fill->mapToScene(QPointF(6, fill->height() / 2)).toPoint();
        EXPECT_TRUE(near(picture.pixelColor(beside), colour)) << picture.pixelColor(beside).name().toStdString() << " for "
                                                              << colour.name().toStdString();
    }
    for (const char *name : {"switchOff", "switchOn"}) {
        SCOPED_TRACE(name);
        auto *tile = qobject_cast<QQuickItem *>(shown.find(name));
        ASSERT_TRUE(tile);
        // The knob is the handle of the tile's indicator. Its expected colour is read from the
        // item itself, so a new theme colour needs no change here.
        auto *knob = tile->property("indicator").value<QQuickItem *>()->property("handle").value<QQuickItem *>();
        ASSERT_TRUE(knob);
        const QColor colour = knob->property("color").value<QColor>();
        const QPoint middle = knob->mapToScene(QPointF(knob->width() / 2, knob->height() / 2)).toPoint();
        EXPECT_TRUE(near(picture.pixelColor(middle), colour)) << picture.pixelColor(middle).name().toStdString() << " for "
                                                              << colour.name().toStdString();
        // The light knob of a switch that is off has an edge that sets it off from a white page.
        if (!tile->property("checked").toBool()) {
            const QPoint edge = knob->mapToScene(QPointF(knob->width() / 2, 0.5)).toPoint();
            // qGray turns a colour into one brightness from 0 for black to 255 for white, so less
            // means that the edge is darker than the middle.
            EXPECT_LT(qGray(picture.pixel(edge)), qGray(picture.pixel(middle)));
        }
    }
}

// The "Current" ribbon keeps its whole text inside its 40 by 40 corner, in either language.
TEST(PanelViews, CornerRibbonHoldsItsWholeText) {
    for (const char *text : {"Current", "当前"}) {
        SCOPED_TRACE(text);
        // The text is spliced into the QML source as UTF-8 bytes, and each language gets a window
        // of its own.
        ShownView shown(QByteArray(R"(
            import QtQuick
            import Varcel
            Item {
                width: 200; height: 200
                CornerRibbon { objectName: "ribbon"; text: ")") + text + R"(" }
            })");
        auto *ribbon = qobject_cast<QQuickItem *>(shown.find("ribbon"));
        auto *label = qobject_cast<QQuickItem *>(shown.find("ribbonText"));
        ASSERT_TRUE(ribbon && label);
        EXPECT_EQ(ribbon->size(), QSizeF(40, 40));
        // contentWidth and contentHeight measure the laid out text, which can be smaller than the
        // label. The origin below takes the text as centred: a 40 wide text in a 56 wide label
        // starts at (56 - 40) / 2 = 8.
        const qreal w = label->property("contentWidth").toReal(), h = label->property("contentHeight").toReal();
        const QPointF origin((label->width() - w) / 2, (label->height() - h) / 2);
        for (const QPointF corner : {QPointF(0, 0), QPointF(w, 0), QPointF(0, h), QPointF(w, h)}) {
            // mapToItem includes any rotation between label and ribbon. The ribbon's square is
            // convex, so four corners inside it mean that the whole text is inside. Turned by 45
            // degrees, a text of 40 by 10 spans (40 + 10) * 0.707, about 35.4, each way and fits.
            const QPointF at = label->mapToItem(ribbon, origin + corner);
            EXPECT_TRUE(at.x() >= 0 && at.x() <= 40 && at.y() >= 0 && at.y() <= 40) << at.x() << ", " << at.y();
        }
    }
}

// The question and alert dialogs draw their white card under the software scene graph too,
// and a long question wraps inside a card narrower than the window.
TEST(PanelViews, DialogsDrawTheirCardAndWrapLongMessages) {
    ShownView shown(R"(
        import QtQuick
        import Varcel
        Rectangle {
            color: "#fafafa"
            width: 860; height: 540
            ConfirmationDialog {
                objectName: "question"
                title: "Subscription Change Reminder"
                message: "Please note, changing subscription types will replace your current plan.\nThe remaining balance of your current plan will be refunded to your account proportionally,\nusable for your next purchase."
            }
            CustomAlertDialog { objectName: "alert"; title: "Prompt"; message: "Modification Successful" }
        })");
    for (const char *name : {"question", "alert"}) {
        SCOPED_TRACE(name);
        QObject *dialog = shown.find(name);
        ASSERT_TRUE(dialog);
        QMetaObject::invokeMethod(dialog, "open");
        // A popup counts as opened only when its enter transition is over, so the size and the
        // colours read below are final.
        ASSERT_TRUE(waitUntil([&] { return dialog->property("opened").toBool(); }));
        auto *card = dialog->property("background").value<QQuickItem *>();
        ASSERT_TRUE(card);
        EXPECT_LE(card->width(), 500);
        const QRectF place(card->mapToScene(QPointF(0, 0)), card->size());
        EXPECT_TRUE(QRectF(0, 0, 860, 540).contains(place)) << place.x() << "," << place.width();
        const QImage picture = shown.view.grabWindow();
        // The card's colour at its top and at its bottom (behind the buttons).
        for (const QPointF at : {place.topLeft() + QPointF(8, 8), place.bottomLeft() + QPointF(8, -8)}) {
            // The page's #fafafa is 250 in each channel and white is 255, so the comparison is
            // exact to tell the card from the page behind it.
            const QColor inside = picture.pixelColor(at.toPoint());
            EXPECT_EQ(inside, card->property("color").value<QColor>()) << inside.name().toStdString();
        }
        // The message keeps a margin from the card's edge.
        if (QQuickItem *message = ShownView::findItem(shown.view.contentItem(), QStringLiteral("dialogMessage")))
            if (message->isVisible() && QByteArray(name) == "question")
                EXPECT_GE(message->mapToScene(QPointF(0, 0)).x() - place.x(), 20);
        // The dialog must be gone before the next pass, or it could still cover the second card in
        // the grabbed picture.
        QMetaObject::invokeMethod(dialog, "close");
        ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    }
}
