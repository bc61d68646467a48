// The sign-up screen, its e-mail code row and the terms pages, offscreen in the root view
// against the local panel over real HTTP.

#include "core/localization/translations_provider.h"
#include "core/widget/custom_toast.h"
#include "panel/user/user_repository.h"
#include "support/dev_panel.h"
#include "views/panel_view_fixture.h"

#include <QFont>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

constexpr const char *kRegisterPath = "/api/v1/passport/auth/register";
constexpr const char *kCodePath = "/api/v1/passport/comm/sendEmailVerify";

DevPanel::Options withGuest(QHash<QString, QByteArray> members) {
    DevPanel::Options options;
    options.guestMembers = std::move(members);
    return options;
}

const QHash<QString, QByteArray> kTwoSuffixes{{"is_email_verify", "1"},
                                              {"email_whitelist_suffix", R"(["gmail.com","qq.com"])"}};

struct RegisterFixture : PanelViewFixture {
    explicit RegisterFixture(DevPanel::Options options = {}, QByteArray environment = "EMERGENCY_ENABLED=true\n")
        : PanelViewFixture(std::move(options)) {
        usePanel(panel.bootstrapUrl(), panel.url(), std::move(environment));
        // Every toast shown, also those that closed already.
        QObject::connect(&toasts(), &QAbstractItemModel::rowsInserted, &toasts(),
                         [this](const QModelIndex &, int first, int) { shown.push_back(toasts().toastAt(first)); });
    }
    // The sign-up screen with the guest configuration read.
    void open(const char *location = "/register", const char *pageName = "registerPage") {
        if (!view)
            load();
        router().go(QString::fromLatin1(location));
        ASSERT_TRUE(waitUntil([&] { return topPageName("rootNavigator") == QLatin1String(pageName); }));
        ASSERT_TRUE(pagesInPlace());
        ASSERT_TRUE(waitUntil([&] { return requestsTo("/api/v1/guest/comm/config") > 0 || QLatin1String(pageName) != "registerPage"; }));
        QTest::qWait(100);
    }
    void type(const char *field, const QString &text) { one(field)->setProperty("text", text); }
    QString code(const QString &email) const { return panel.emailCode(email); }
    ToastOverlay &toasts() { return container.get<ToastOverlay>(); }
    QString lastToast() { return shown.empty() ? QString() : shown.back().message; }
    void answerDialog(const char *button) {
        ASSERT_TRUE(waitUntil([&] { return one("dialogMessage") != nullptr; }));
        QTest::qWait(300);  // opened
        click(one(button));
    }
    std::vector<CustomToast> shown;

    void fill(const QString &email, const QString &code, const QString &password) {
        type("emailField", email);
        if (QQuickItem *field = one("verificationCodeField"))
            field->setProperty("text", code);
        type("passwordField", password);
        type("confirmField", password);
    }
};

}  // namespace

// With two allowed suffixes and the code required: the first suffix is chosen, the terms are
// asked first, the body is exactly the four members without a token or query, a refusal
// shows the panel's message in an error toast and keeps the values; a success with OK
// signs in, fetches the user settings and the account, and ends on the intro.
TEST(RegisterPage, SignUpWithSuffixesAndCode) {
    RegisterFixture f(withGuest(kTwoSuffixes));
    f.open();
    ASSERT_TRUE(waitUntil([&] { return f.one("suffixDropdown") && f.one("emailVerification"); }));
    EXPECT_EQ(f.one("suffixDropdown")->property("displayText").toString(), "gmail.com");
    f.fill("abc", "123456", "password1");

    f.click(f.one("registerButton"));
    ASSERT_TRUE(waitUntil([&] { return f.shown.size() == 1; }));
    EXPECT_EQ(f.shown[0],
              CustomToast::error(QStringLiteral("Please Check to Confirm You've Read and Agreed to the Terms")));
    EXPECT_EQ(f.requestsTo(kRegisterPath), 0);

    f.click(f.one("agreementCheckbox"));
    f.click(f.one("registerButton"));
    ASSERT_TRUE(waitUntil([&] { return f.shown.size() == 2; }));
    EXPECT_EQ(f.shown[1], CustomToast::error(QStringLiteral("Incorrect email verification code")));
    const auto sent = f.panel.requests();
    auto hit = std::find_if(sent.begin(), sent.end(), [](const auto &h) { return h.path == kRegisterPath; });
    ASSERT_NE(hit, sent.end());
    EXPECT_EQ(hit->method, "POST");
    EXPECT_EQ(hit->query, "");
    EXPECT_EQ(hit->header("Authorization"), "");
    EXPECT_EQ(hit->body, R"({"email":"abc@gmail.com","password":"password1","email_code":"123456","invite_code":""})");
    EXPECT_EQ(f.textOf("emailField"), "abc");
    EXPECT_TRUE(f.one("agreementCheckbox")->property("checked").toBool());

    // Choosing the second suffix changes only the part after "@".
    f.one("suffixDropdown")->setProperty("currentIndex", 1);
    QMetaObject::invokeMethod(f.one("suffixDropdown"), "activated", Q_ARG(int, 1));
    f.click(f.one("sendCodeButton"));
    ASSERT_TRUE(waitUntil([&] { return !f.code("abc@qq.com").isEmpty(); }));
    f.one("verificationCodeField")->setProperty("text", f.code("abc@qq.com"));
    f.click(f.one("registerButton"));
    f.answerDialog("okButton");
    ASSERT_TRUE(waitUntil([&] { return f.router().location() == "/intro"; }, 10000)) << f.router().location().toStdString();
    EXPECT_TRUE(f.container.get<AuthStateProvider>().isLoggedIn());
    EXPECT_TRUE(waitUntil([&] { return f.requestsTo("/api/v1/user/comm/config") == 1 && f.requestsTo("/api/v1/user/info") == 1; }));
    QStringList order;
    for (const auto &h : f.panel.requests())
        if (h.path.startsWith("/api/v1/passport/auth/") || h.path.startsWith("/api/v1/user/"))
            order << QString::fromLatin1(h.path);
    EXPECT_EQ(order, (QStringList{kRegisterPath, kRegisterPath, "/api/v1/passport/auth/login", "/api/v1/user/comm/config",
                                  "/api/v1/user/info"}));
}

// A second press while the sign-up runs sends nothing more; asking for a code meanwhile is its
// own action, and both outcomes reach the form (the code sent, the refusal's toast once).
TEST(RegisterPage, ASecondPressWhileSigningUpSendsNothing) {
    DevPanel::Options options = withGuest({{"is_email_verify", "1"}});
    options.scripts.insert(QString::fromLatin1(kRegisterPath), [](const LocalHttpServer::Hit &) {
        return std::optional(DevPanel::Options::Scripted{500, R"({"message":"邮箱验证码有误"})", 400});
    });
    RegisterFixture f(options);
    f.open();
    ASSERT_TRUE(waitUntil([&] { return f.one("emailVerification") != nullptr; }));
    f.fill("a@example.com", "123456", "password1");
    f.click(f.one("agreementCheckbox"));
    f.click(f.one("registerButton"));
    f.click(f.one("registerButton"));
    f.click(f.one("sendCodeButton"));
    ASSERT_TRUE(waitUntil([&] { return !f.code("a@example.com").isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return f.lastToast() == QStringLiteral("邮箱验证码有误"); }));
    QTest::qWait(600);
    EXPECT_EQ(f.requestsTo(kRegisterPath), 1);
    EXPECT_EQ(f.requestsTo(kCodePath), 1);
    EXPECT_EQ(std::count_if(f.shown.begin(), f.shown.end(), [](const CustomToast &t) { return t.message == QStringLiteral("邮箱验证码有误"); }), 1);
}

// A preset invitation code: no invitation field and the preset sent; the panel's guest
// settings with the whitelist off (0) give the plain e-mail field. Bad input: a pasted
// direction mark and zero-width space never reach the panel; addresses the field holds whole
// but the form's check refuses (3 characters, no "@", a domain without a dot, a local part
// of 65 characters) send nothing; a 7-character password and a mismatch are refused under
// their fields. A
// refused sign-in after the sign-up shows "Login failed" and keeps the form.
TEST(RegisterPage, PresetInviteCodePlainFieldAndBadInput) {
    RegisterFixture f({}, "INVITE_CODE=preset-7\n");
    f.open();
    EXPECT_EQ(f.one("inviteField"), nullptr);
    EXPECT_EQ(f.one("suffixDropdown"), nullptr);
    ASSERT_TRUE(f.one("emailVerification"));
    f.click(f.one("agreementCheckbox"));

    f.fill(QStringLiteral("abc"), {}, QStringLiteral("1234567"));
    f.click(f.one("registerButton"));
    QTest::qWait(100);
    auto fieldError = [&](const char *field) {
        auto *error = f.one(field)->findChild<QQuickItem *>("fieldError");
        return error && error->isVisible() ? error->property("text").toString() : QString();
    };
    EXPECT_EQ(fieldError("passwordField"), "Please enter a valid password");
    f.type("passwordField", "12345678");
    f.type("confirmField", "12345679");
    f.click(f.one("registerButton"));
    QTest::qWait(100);
    EXPECT_EQ(fieldError("passwordField"), "");
    EXPECT_EQ(fieldError("confirmField"), "Passwords Do Not Match");

    for (const QString &refused : {QStringLiteral("a@b"), QStringLiteral("abc.example.com"), QStringLiteral("abc@example"),
                                   QString(65, u'a') + QStringLiteral("@b.co")}) {
        SCOPED_TRACE(refused.toStdString());
        f.fill(refused, {}, "12345678");
        ASSERT_EQ(f.textOf("emailField"), refused);  // held whole: the form's check refuses it
        const size_t before = f.shown.size();
        f.click(f.one("registerButton"));
        ASSERT_TRUE(waitUntil([&] { return f.shown.size() == before + 1; }));
        EXPECT_EQ(f.shown.back(), CustomToast::error(QStringLiteral("Please enter a valid email address")));
    }
    EXPECT_EQ(f.requestsTo(kRegisterPath), 0);
    EXPECT_EQ(f.one("passwordField")->property("echoMode").toInt(), 2);  // TextInput.Password

    const QString pasted = QStringLiteral("\u200Fnew@varcel.test\u200B");
    f.type("emailField", pasted);
    f.click(f.one("sendCodeButton"));
    ASSERT_TRUE(waitUntil([&] { return !f.code("new@varcel.test").isEmpty(); }));
    const QString code = f.code("new@varcel.test");
    f.fill(pasted, code, " pass word ");
    f.click(f.one("registerButton"));
    // The account exists; the sign-in that follows is refused.
    ASSERT_TRUE(waitUntil([&] { return f.one("dialogMessage") != nullptr; }));
    f.panel.options().failAll = true;
    f.answerDialog("okButton");
    ASSERT_TRUE(waitUntil([&] { return f.lastToast() == "Login failed"; }));
    EXPECT_EQ(f.shown.back(), CustomToast::error(QStringLiteral("Login failed")));
    EXPECT_EQ(f.router().location(), "/register");
    EXPECT_FALSE(f.container.get<AuthStateProvider>().isLoggedIn());
    EXPECT_EQ(f.textOf("emailField"), pasted);
    const auto registered = f.panel.requests();
    auto hit = std::find_if(registered.begin(), registered.end(), [](const auto &h) { return h.path == kRegisterPath; });
    ASSERT_NE(hit, registered.end());
    const QJsonObject body = QJsonDocument::fromJson(hit->body).object();
    EXPECT_EQ(body, (QJsonObject{{"email", "new@varcel.test"}, {"password", " pass word "}, {"email_code", code},
                                 {"invite_code", "preset-7"}}));
    for (const auto &h : f.panel.requests())
        EXPECT_FALSE(h.body.contains("\xE2\x80\x8F") || h.query.contains("%E2%80%8F")) << h.path.toStdString();
}

namespace {
// Ticks of the code row's countdown, one at a time.
void tick(RegisterFixture &f, int n) {
    QObject *timer = f.one("emailVerification")->findChild<QObject *>("countdownTimer");
    ASSERT_TRUE(timer);
    for (int i = 0; i < n; ++i)
        QMetaObject::invokeMethod(timer, "triggered");
}
}  // namespace

// The code row: "Sent" before any request; an accepted request reads 60 s, presses during the
// countdown send nothing, 0 s shows for one tick and then "Resend Verification Code"; a
// refused request still counts down and shows the panel's message; an invalid address starts
// nothing. Leaving and coming back reads "Sent" again.
TEST(RegisterPage, CodeRowCountdown) {
    RegisterFixture f;
    f.open();
    ASSERT_TRUE(f.one("emailVerification"));
    QQuickItem *button = f.one("sendCodeButton");
    EXPECT_EQ(button->property("text").toString(), "Sent");

    f.type("emailField", "x");
    f.click(button);
    ASSERT_TRUE(waitUntil([&] { return f.lastToast() == "Please enter a valid email address"; }));
    EXPECT_EQ(button->property("text").toString(), "Sent");
    EXPECT_EQ(f.requestsTo(kCodePath), 0);

    f.type("emailField", "row@varcel.test");
    f.click(button);
    ASSERT_TRUE(waitUntil([&] { return button->property("text").toString() == "60 s"; }));
    EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return f.requestsTo(kCodePath) == 1; }));
    f.click(button);
    QTest::qWait(100);
    EXPECT_EQ(f.requestsTo(kCodePath), 1);
    tick(f, 59);
    EXPECT_EQ(button->property("text").toString(), "1 s");
    tick(f, 1);
    EXPECT_EQ(button->property("text").toString(), "0 s");
    EXPECT_FALSE(button->isEnabled());
    tick(f, 1);
    EXPECT_EQ(button->property("text").toString(), "Resend Verification Code");
    EXPECT_TRUE(button->isEnabled());

    // Again, refused by the panel, with the row's real timer on a short tick.
    f.one("emailVerification")->setProperty("tickInterval", 5);
    f.panel.options().failAll = true;
    const size_t toastsBefore = f.shown.size();
    f.click(button);
    ASSERT_TRUE(waitUntil([&] { return f.shown.size() == toastsBefore + 1; }));
    EXPECT_EQ(f.shown.back().type, AlertTypes::AlertType::error);
    EXPECT_EQ(button->property("text").toString().right(2), " s");
    f.panel.options().failAll = false;
    EXPECT_TRUE(waitUntil([&] { return button->property("text").toString() == "Resend Verification Code"; }, 3000));

    f.click(button);
    ASSERT_TRUE(waitUntil([&] { return f.requestsTo(kCodePath) == 3; }));
    f.router().go("/login");
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "loginPage"; }));
    ASSERT_TRUE(f.pagesInPlace());
    f.open();
    EXPECT_EQ(f.one("sendCodeButton")->property("text").toString(), "Sent");
    EXPECT_TRUE(f.one("sendCodeButton")->isEnabled());
}

// The two terms pages open from the form's links over the form, through the router by their
// routes: the same Chinese text in both languages, the button's caption in the language;
// "Agree and Continue" returns to the form with its values and box unchanged. Opened by its
// location in the shell, a terms page is closed by the button the same way.
TEST(RegisterPage, TermsPagesKeepTheFormBelow) {
    RegisterFixture f;
    f.open();
    f.type("emailField", "keep@varcel.test");
    f.type("passwordField", "kept-password");
    f.click(f.one("agreementCheckbox"));
    // The links read larger than the plain pieces of their line.
    const auto pieces = [&](const char *name) { return itemsNamed(f.view->contentItem(), QString::fromLatin1(name), true); };
    const auto pixelSizes = [&](const char *name) {
        QList<int> sizes;
        for (QQuickItem *piece : pieces(name))
            sizes << piece->property("font").value<QFont>().pixelSize();
        return sizes;
    };
    EXPECT_EQ(pixelSizes("agreementLink"), (QList<int>{14, 14}));
    EXPECT_EQ(pixelSizes("agreementPlain"), (QList<int>{12, 12}));
    const QString indent(18, u' ');
    QString english;
    for (const char *locale : {"en", "zhCn"}) {
        SCOPED_TRACE(locale);
        f.container.get<TranslationsProvider>().changeLocale(QString::fromLatin1(locale));
        for (const auto &[link, firstLine] : {std::pair{0, QStringLiteral("服务条款")},
                                              std::pair{1, QStringLiteral("本政策仅适用于Varcel的Varcel产品或服务。")}}) {
            SCOPED_TRACE(link);
            ASSERT_EQ(pieces("agreementLink").size(), 2);
            f.click(pieces("agreementLink").at(link));
            ASSERT_TRUE(waitUntil([&] { return f.one("termsText") != nullptr && f.one("registerPage") == nullptr; }));
            ASSERT_TRUE(f.pagesInPlace());
            const QString text = f.textOf("termsText");
            EXPECT_EQ(text.section(u'\n', 0, 0), indent + firstLine);
            EXPECT_TRUE(text.endsWith(QStringLiteral("\n") + indent));
            if (QLatin1String(locale) == "en") {
                english += text;
                EXPECT_EQ(f.textOf("agreeButton"), "Agree and Continue");
            } else {
                EXPECT_NE(f.textOf("agreeButton"), "Agree and Continue");
            }
            EXPECT_EQ(f.router().location(), link == 0 ? "/user-terms" : "/service-terms");
            f.click(f.one("agreeButton"));
            ASSERT_TRUE(waitUntil([&] { return f.one("registerPage") != nullptr && f.one("termsText") == nullptr; }));
            ASSERT_TRUE(f.pagesInPlace());
            EXPECT_EQ(f.router().location(), "/register");
            EXPECT_EQ(f.textOf("emailField"), "keep@varcel.test");
            EXPECT_EQ(f.textOf("passwordField"), "kept-password");
            EXPECT_TRUE(f.one("agreementCheckbox")->property("checked").toBool());
        }
    }
    EXPECT_TRUE(english.startsWith(indent + QStringLiteral("服务条款\n") + indent + QStringLiteral("本政策")));

    // A signed-in user opens the privacy page by its location and closes it again.
    f.container.get<TranslationsProvider>().changeLocale(QStringLiteral("en"));
    f.signIn();
    f.router().go("/index");
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "indexPage"; }));
    f.router().pushPage("/service-terms");
    ASSERT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "serviceTermsPage"; }));
    ASSERT_TRUE(f.pagesInPlace());
    f.click(f.one("agreeButton"));
    EXPECT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "indexPage"; }));
}
