// The account screens' animations play under the software scene graph, also after a page
// slid in over another (two players at once): grabs of the window, apart in time, differ on
// the left, where only the animation draws.

#include "views/panel_view_fixture.h"

#include <QImage>
#include <gtest/gtest.h>

TEST(AccountAnimations, EachScreensAnimationKeepsMoving) {
    for (const auto &[location, page, name] : {std::tuple{"/login", "loginPage", "loginAnimation"},
                                               std::tuple{"/register", "registerPage", "registerAnimation"},
                                               std::tuple{"/forgot", "forgotPage", "forgotAnimation"}}) {
        SCOPED_TRACE(location);
        PanelViewFixture f;
        f.load();
        // From the sign-in screen, as a person gets there.
        ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "loginPage"; }));
        f.router().go(QString::fromLatin1(location));
        ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == QLatin1String(page); }));
        ASSERT_TRUE(f.pagesInPlace());
        QQuickItem *animation = f.one(name);
        ASSERT_TRUE(animation);
        const int ready = 2;  // LottieAnimation.Ready
        ASSERT_TRUE(waitUntil([&] { return animation->property("status").toInt() == ready; }));
        const auto picture = [&] { return f.view->grabWindow().copy(0, 0, 460, 540); };
        for (int round = 0; round < 3; ++round) {
            SCOPED_TRACE(round);
            const QImage first = picture();
            EXPECT_TRUE(waitUntil([&] { return picture() != first; }, 2000));
            QTest::qWait(300);
        }
    }
}
