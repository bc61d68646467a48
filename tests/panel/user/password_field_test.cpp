// The password entries of the four forms that ask for one, offscreen in the root view: each
// form's visibility buttons show and hide all of its password entries together.

#include "views/panel_view_fixture.h"

#include <gtest/gtest.h>

// A new fixture for each form keeps one page's echo state, route and sign-in out of the next. The
// whole list of echo modes is compared after a press, so a form where one entry lags behind the
// others fails.
TEST(PasswordField, EachFormsVisibilityButtonsShowAndHideItsPasswordsTogether) {
    struct Case {
        const char *location;
        const char *page;
        bool signedIn;
        QStringList fields;
    };
    // The last column holds object names that the loop looks up in the page, so renaming an entry
    // in a form breaks its row here.
    const std::vector<Case> cases{
        {"/login", "loginPage", false, {"passwordField"}},
        {"/register", "registerPage", false, {"passwordField", "confirmField"}},
        {"/forgot", "forgotPage", false, {"passwordField", "confirmField"}},
        {"/changePassword", "changePasswordPage", true, {"currentPasswordField", "newPasswordField", "confirmPasswordField"}},
    };
    const int normal = 0, password = 2;  // TextInput.Normal, TextInput.Password
    for (const Case &c : cases) {
        SCOPED_TRACE(c.location);
        PanelViewFixture f;
        if (c.signedIn)
            f.signIn();
        f.load();
        if (!c.signedIn) {
            // The sign-in page comes first and reads the bootstrap document: done before the
            // fixture goes.
            ASSERT_TRUE(waitUntil([&] { return f.one("loginPage") != nullptr; }));
            const auto *domain = f.one("loginPage")->property("domainNotifier").value<QObject *>();
            // The null check sits inside the condition so that a page without the notifier fails
            // the wait instead of crashing the test.
            ASSERT_TRUE(waitUntil([&] { return domain && !domain->property("state").value<AsyncState>().isLoading(); }));
        }
        f.router().go(QString::fromLatin1(c.location));
        ASSERT_TRUE(waitUntil([&] { return f.one(c.page) != nullptr; }));
        ASSERT_TRUE(f.pagesInPlace());
        QList<QQuickItem *> fields;
        QList<QQuickItem *> buttons;
        for (const QString &name : c.fields) {
            QQuickItem *field = f.one(name.toLatin1().constData());
            ASSERT_TRUE(field) << name.toStdString();
            fields << field;
            const auto inside = field->findChildren<QQuickItem *>();
            // The button is searched for among the entry's own descendants, which ties it to that
            // entry. Its name either ends in a capitalised "Visibility" or is exactly
            // "visibilityButton"; the suffix test is case-sensitive and would miss the second
            // form.
            const auto button = std::find_if(inside.begin(), inside.end(), [](QQuickItem *item) {
                return item->objectName().endsWith(QLatin1String("Visibility")) || item->objectName() == "visibilityButton";
            });
            ASSERT_NE(button, inside.end()) << name.toStdString();
            buttons << *button;
        }
        // Reads the properties afresh on each call, so the waits below see the change once it
        // happens.
        const auto echoModes = [&] {
            QList<int> modes;
            for (QQuickItem *field : fields)
                modes << field->property("echoMode").toInt();
            return modes;
        };
        // With three entries the expected list is {2, 2, 2}: everything starts hidden.
        EXPECT_EQ(echoModes(), QList<int>(fields.size(), password));
        // Two presses per button bring the form back to hidden, so the next button starts from the
        // same state as the first.
        for (QQuickItem *button : buttons) {
            f.click(button);
            EXPECT_TRUE(waitUntil([&] { return echoModes() == QList<int>(fields.size(), normal); })) << button->objectName().toStdString();
            f.click(button);
            EXPECT_TRUE(waitUntil([&] { return echoModes() == QList<int>(fields.size(), password); }));
        }
    }
}
