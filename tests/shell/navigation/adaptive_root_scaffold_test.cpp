#include "core/utils/clock.h"
#include "views/main_view_fixture.h"

#include <QElapsedTimer>
#include <QQuickWindow>
#include <QSignalSpy>
#include <optional>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The signed-in shell at a window width.
struct ShellFixture : MainViewFixture {
    explicit ShellFixture(int width = 860) {
        signIn();
        loadRoot(container.get<TranslationsProvider>(), {width, 540});
        EXPECT_TRUE(pagesInPlace());
    }
    QQuickItem *drawer() {
        QObject *popup = view->rootObject()->findChild<QObject *>("railDrawer");
        return popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
    }
    QObject *drawerPopup() { return view->rootObject()->findChild<QObject *>("railDrawer"); }
    // The visible items of that name, top to bottom.
    QList<QQuickItem *> column(const char *name) {
        QList<QQuickItem *> items = itemsNamed(view->contentItem(), QString::fromLatin1(name), true);
        std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        return items;
    }
    QStringList railTexts() {
        QList<QQuickItem *> items = column("railHeader") + column("railEntryLabel");
        std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        QStringList texts;
        for (QQuickItem *item : items)
            texts << item->property("text").toString();
        return texts;
    }
    QQuickItem *entry(const QString &label) {
        for (QQuickItem *item : column("railEntry"))
            if (item->property("text").toString() == label)
                return item;
        return nullptr;
    }
    QString selectedEntry() {
        for (QQuickItem *item : column("railEntry"))
            if (item->property("selected").toBool())
                return item->property("text").toString();
        return {};
    }
    void go(const QString &location) {
        router().go(location);
        ASSERT_TRUE(pagesInPlace());
    }
    void drag(QPoint from, QPoint to) {
        QTest::mousePress(view.get(), Qt::LeftButton, {}, from);
        for (int step = 1; step <= 10; ++step)
            QTest::mouseMove(view.get(), from + (to - from) * step / 10, 10);
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, to);
    }
};

QString railAccessibleName(QQuickItem *item) {
    for (QObject *child : item->children())
        if (child->inherits("QQuickAccessibleAttached"))
            return child->property("name").toString();
    return {};
}

}  // namespace

// The rail by window width: none below 600 (a drawer instead), the 72-wide icon rail from 600,
// the 250-wide labelled rail from 840. The account card is built only with the labelled rail.
TEST(AdaptiveRootScaffold, RailFollowsTheWidth) {
    struct Case {
        int width;
        bool icons, wide;
    };
    for (const Case &c : {Case{599, false, false}, Case{600, true, false}, Case{839, true, false}, Case{840, false, true}}) {
        ShellFixture f(c.width);
        QQuickItem *icons = f.find("iconRail");
        QQuickItem *wide = f.find("wideRail");
        ASSERT_TRUE(icons && wide);
        EXPECT_EQ(icons->isVisible(), c.icons) << c.width;
        EXPECT_EQ(wide->isVisible(), c.wide) << c.width;
        if (c.icons)
            EXPECT_EQ(icons->width(), 72);
        if (c.wide)
            EXPECT_EQ(wide->width(), 250);
        EXPECT_EQ(f.countOf("idCard"), c.wide ? 1 : 0) << c.width;
        EXPECT_EQ(f.drawerPopup()->property("interactive").toBool(), !c.icons && !c.wide) << c.width;
        QQuickItem *page = f.topPage("shellNavigator");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->mapToScene({0, 0}).x() + page->width(), c.width) << c.width;  // the page fills the rest
        if (c.icons)
            EXPECT_GE(page->mapToScene({0, 0}).x(), 80);
    }
}

// A narrow window: the drawer is 88 % of the width clamped to 304, opens with the mouse from
// the left edge, and shows the account card while it is open. Choosing an entry closes it and
// then navigates.
TEST(AdaptiveRootScaffold, DrawerOfANarrowWindow) {
    ShellFixture f(368);
    QObject *drawer = f.drawerPopup();
    ASSERT_TRUE(drawer);
    EXPECT_EQ(drawer->property("width").toReal(), 304);
    EXPECT_FALSE(drawer->property("visible").toBool());
    EXPECT_EQ(f.countOf("idCard"), 0);

    f.drag({1, 300}, {300, 300});
    ASSERT_TRUE(waitUntil([&] { return drawer->property("opened").toBool(); }, 3000));
    EXPECT_EQ(f.countOf("idCard"), 1);
    EXPECT_EQ(f.frame.calls.count("drag"), 0);  // the drawer's gesture, not a window move

    QSignalSpy hiding(drawer, SIGNAL(aboutToHide()));
    std::optional<bool> closingWhenNavigating;
    QObject::connect(&f.router(), &AppRouter::locationChanged, drawer,
                     [&] { closingWhenNavigating = hiding.count() == 1; });
    f.click(f.entry("Notice"));
    EXPECT_EQ(f.router().location(), "/notice");
    EXPECT_EQ(closingWhenNavigating, true);
    EXPECT_TRUE(waitUntil([&] { return !drawer->property("visible").toBool(); }, 3000));
    EXPECT_EQ(f.countOf("idCard"), 0);
}

// The labelled rail: headers before "Home" and "Settings", the entry of the location's tab
// selected, accessible names by tab position; choosing the entry of the page shown goes back
// to the entry's own location.
TEST(AdaptiveRootScaffold, EntriesHeadersAndSelection) {
    ShellFixture f;
    EXPECT_EQ(f.railTexts(), QStringList({"Menu", "Home", "Plan", "Notice", "My Orders", "Mine", "Settings",
                                          "Change Password", "Refer to a Friend"}));
    const QList<QQuickItem *> entries = f.column("railEntry");
    ASSERT_EQ(entries.size(), 7);
    for (int i = 0; i < entries.size(); ++i)
        EXPECT_EQ(railAccessibleName(entries[i]), QStringLiteral("Tab %1 of 7").arg(i + 1));
    EXPECT_EQ(f.selectedEntry(), "Home");

    struct Case {
        QString location, selected;
    };
    for (const Case &c : {Case{"/notice/notice-details?notice-title=T", "Notice"}, Case{"/online-customer-support", "Home"},
                          Case{"/changePassword", "Change Password"}, Case{"/subscription/subscription-details?id=1", "Plan"}}) {
        f.go(c.location);
        EXPECT_EQ(f.selectedEntry(), c.selected) << c.location.toStdString();
    }
    f.click(f.entry("Plan"));
    EXPECT_TRUE(waitUntil([&] { return f.router().location() == "/subscription"; }, 2000)) << f.router().location().toStdString();

    f.container.get<TranslationsProvider>().changeLocale("zhCn");
    QStringList names;
    for (QQuickItem *entry : f.column("railEntry"))
        names << railAccessibleName(entry);
    EXPECT_TRUE(names.contains(QStringLiteral("第 1 个标签，共 7 个"))) << names.join(", ").toStdString();
    f.container.get<TranslationsProvider>().changeLocale("en");
}

// The rights notice reads the clock's year, and the next one once the shell is built again
// after New Year.
TEST(AdaptiveRootScaffold, RightsNoticeShowsTheClocksYear) {
    app_clock::fix(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 50)));
    {
        ShellFixture f;
        EXPECT_EQ(f.textOf("rightsNotice"), "© 2026 Varcel");
        app_clock::fix(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 5)));
        f.go("/notice");
        EXPECT_EQ(f.textOf("rightsNotice"), "© 2027 Varcel");
    }
    app_clock::fix(std::nullopt);
}

// A press and drag on an empty spot of the shell (the gap beside the rail, the rights notice)
// asks the window to move, once; one that starts on a control of the shell (a rail entry, the
// account card's copy button) does not.
TEST(AdaptiveRootScaffold, DragOnEmptySpaceMovesTheWindow) {
    ShellFixture f;
    QQuickItem *wide = f.find("wideRail");
    QQuickItem *notice = f.one("rightsNotice");
    ASSERT_TRUE(wide && notice);
    const QPoint gap = wide->mapToScene({wide->width() + 5, wide->height() / 2}).toPoint();
    const QPoint onNotice = notice->mapToScene({notice->width() / 2, notice->height() / 2}).toPoint();
    int moves = 0;
    for (const QPoint from : {gap, onNotice}) {
        f.drag(from, from + QPoint(60, -40));
        EXPECT_EQ(f.frame.calls.count("drag"), ++moves) << from.x() << "," << from.y();
    }
    EXPECT_EQ(f.router().location(), "/index");

    QQuickItem *entry = f.entry("Plan");
    QQuickItem *lastEntry = f.entry("Refer to a Friend");
    QQuickItem *copy = f.one("copyEmailButton");
    ASSERT_TRUE(entry && lastEntry && copy);
    for (QQuickItem *control : {entry, lastEntry, copy}) {
        const QPoint on = control->mapToScene({control->width() / 2, control->height() / 2}).toPoint();
        for (const QPoint move : {QPoint(60, -40), QPoint(0, -40), QPoint(200, 0)}) {
            f.drag(on, on + move);
            EXPECT_EQ(f.frame.calls.count("drag"), moves) << control->objectName().toStdString() << " " << move.x() << ","
                                                          << move.y();
        }
    }
}

// Hovering and pressing a settings row: the style's ripple stays in its row. Under the
// software scene graph a ripple wave that starts in a ripple drawn before was painted at the
// window's corner, unclipped: a grey disc as wide as the row over the rail and the page's
// header. The rail and the header are drawn as before.
TEST(AdaptiveRootScaffold, PagesStayInsideTheirSlot) {
    ShellFixture f;
    f.go("/setting");
    QQuickItem *body = f.find("shellBody");
    QQuickItem *header = f.one("appBarTitle");
    ASSERT_TRUE(body && header);
    ASSERT_TRUE(waitUntil([&] { return body->opacity() == 1; }, 3000));
    const int slotLeft = int(body->mapToScene({0, 0}).x());
    for (const char *name : {"localeListTile", "mixedPortTile"}) {
        QQuickItem *row = f.one(name);
        ASSERT_TRUE(row) << name;
        const int rowTop = int(row->mapToScene({0, 0}).y());
        // The rail, and the page above the row (its header).
        const auto untouched = [&] {
            const QImage window = f.view->grabWindow();
            return std::pair(window.copy(0, 0, slotLeft, f.view->height()), window.copy(slotLeft, 0, f.view->width() - slotLeft, rowTop));
        };
        const auto before = untouched();
        const QPoint on = row->mapToScene({row->width() / 2, row->height() / 2}).toPoint();
        row->setProperty("hoverEnabled", true);  // as on a desktop with a pointer
        QTest::mouseMove(f.view.get(), on - QPoint(0, 5));
        QTest::mouseMove(f.view.get(), on);
        QTest::qWait(400);
        EXPECT_TRUE(row->property("hovered").toBool()) << name;
        EXPECT_TRUE(untouched() == before) << name << " hovered";
        QTest::mousePress(f.view.get(), Qt::LeftButton, {}, on);
        QTest::qWait(400);
        EXPECT_TRUE(untouched() == before) << name << " pressed";
        // Let go away from the row: nothing opens.
        QTest::mouseRelease(f.view.get(), Qt::LeftButton, {}, on + QPoint(0, 200));
        QTest::mouseMove(f.view.get(), {slotLeft + 5, 5});
        QTest::qWait(1000);
        EXPECT_TRUE(untouched() == before) << name << " let go";
    }
}

// The page slot fades in when the shell first shows. When the width crosses a breakpoint the
// rail going away fades out while the new one fades in and the page slot moves, over a second;
// the labelled rail's labels fade with its extension.
TEST(AdaptiveRootScaffold, SlotFadesInAndLayoutChangesAnimate) {
    MainViewFixture f;
    f.signIn();
    f.loadRoot(f.container.get<TranslationsProvider>(), {860, 540});
    QQuickItem *body = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (body = f.find("shellBody")) != nullptr; }));
    QList<qreal> fade{body->opacity()};
    QObject::connect(body, &QQuickItem::opacityChanged, body, [&] { fade << body->opacity(); });
    ASSERT_TRUE(waitUntil([&] { return body->opacity() == 1; }, 3000));
    EXPECT_LT(fade.first(), 0.5);
    EXPECT_GE(fade.size(), 3);

    QQuickItem *wide = f.find("wideRail");
    QQuickItem *icons = f.find("iconRail");
    ASSERT_TRUE(wide && icons);
    EXPECT_EQ(body->x(), 260);
    QElapsedTimer watch;
    watch.start();
    f.view->resize(700, 540);
    ASSERT_TRUE(waitUntil([&] { return body->x() > 88 && body->x() < 260; }, 900));
    EXPECT_TRUE(wide->isVisible() && icons->isVisible());
    EXPECT_TRUE(wide->opacity() > 0 && wide->opacity() < 1 && icons->opacity() > 0 && icons->opacity() < 1);
    ASSERT_TRUE(waitUntil([&] { return body->x() == 88 && !wide->isVisible(); }, 3000));
    EXPECT_GE(watch.elapsed(), 900);
    EXPECT_EQ(icons->opacity(), 1);
    EXPECT_EQ(body->width(), 700 - 88);

    f.view->resize(860, 540);
    ASSERT_TRUE(waitUntil([&] { return body->x() == 260 && !icons->isVisible(); }, 3000));
    QQuickItem *label = f.one("railEntryLabel");
    ASSERT_TRUE(label);
    QQuickItem *rail = label;
    while (rail && !rail->property("extension").isValid())
        rail = rail->parentItem();
    ASSERT_TRUE(rail);
    EXPECT_EQ(label->opacity(), 1);  // made extended, it starts fully extended
    rail->setProperty("extended", false);
    ASSERT_TRUE(waitUntil([&] { return label->opacity() == 0; }, 1000));
    QList<qreal> labelFade;
    QObject::connect(label, &QQuickItem::opacityChanged, label, [&] { labelFade << label->opacity(); });
    rail->setProperty("extended", true);
    ASSERT_TRUE(waitUntil([&] { return rail->property("extension").toReal() == 1; }, 1000));
    EXPECT_EQ(label->opacity(), 1);
    EXPECT_TRUE(std::any_of(labelFade.begin(), labelFade.end(), [](qreal o) { return o > 0 && o < 1; }))
        << QDebug::toString(labelFade).toStdString();
}
