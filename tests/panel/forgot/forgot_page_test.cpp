// The password-reset screen offscreen in the root view, against the local panel over real
// HTTP, with the log file open.

#include "core/logger/logger_controller.h"
#include "core/widget/custom_toast.h"
#include "panel/cache/cache_manager.h"
#include "support/dev_panel.h"
#include "support/local_http_server.h"
#include "views/panel_view_fixture.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

constexpr const char *kForgetPath = "/api/v1/passport/auth/forget";

struct ForgotFixture : PanelViewFixture {
    ForgotFixture() {
        LoggerController::init(logDir.filePath(QStringLiteral("app.log")));
        QObject::connect(&container.get<ToastOverlay>(), &QAbstractItemModel::rowsInserted, &container.get<ToastOverlay>(),
                         [this](const QModelIndex &, int first, int) {
                             shown.push_back(container.get<ToastOverlay>().toastAt(first));
                         });
        load();
        router().go(QStringLiteral("/forgot"));
        EXPECT_TRUE(waitUntil([&] { return topPageName("rootNavigator") == "forgotPage"; }));
        EXPECT_TRUE(pagesInPlace());
    }
    ~ForgotFixture() { LoggerController::resetForTesting(); }
    void fill(const QString &email, const QString &code, const QString &password) {
        one("emailField")->setProperty("text", email);
        one("verificationCodeField")->setProperty("text", code);
        one("passwordField")->setProperty("text", password);
        one("confirmField")->setProperty("text", password);
    }
    QByteArray appLog() const {
        QFile file(logDir.filePath(QStringLiteral("app.log")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QString fieldError(const char *field) {
        auto *error = one(field)->findChild<QQuickItem *>("fieldError");
        return error && error->isVisible() ? error->property("text").toString() : QString();
    }

    QTemporaryDir logDir;
    std::vector<CustomToast> shown;
};

}  // namespace

// An empty code is sent as such, in the body only; the panel's refusal shows its text in an
// error toast and is logged without the password; a 503 with a text body shows a toast
// without it either. Invalid fields show under the fields and send nothing.
TEST(ForgotPage, RefusalsShowTheirTextAndKeepThePasswordOut) {
    ForgotFixture f;
    f.fill(QStringLiteral("a@b"), {}, QStringLiteral("short"));
    f.click(f.one("changePasswordButton"));
    QTest::qWait(100);
    EXPECT_EQ(f.fieldError("emailField"), "Please enter a valid email address");
    EXPECT_EQ(f.fieldError("passwordField"), "Please enter a valid password");
    EXPECT_EQ(f.requestsTo(kForgetPath), 0);

    f.fill(QStringLiteral("a@b.co"), {}, QStringLiteral("newpass12"));
    f.click(f.one("changePasswordButton"));
    ASSERT_TRUE(waitUntil([&] { return f.shown.size() == 1; }));
    EXPECT_EQ(f.shown[0], CustomToast::error(QStringLiteral("Incorrect email verification code")));
    const auto sent = f.panel.requests();
    auto hit = std::find_if(sent.begin(), sent.end(), [](const auto &h) { return h.path == kForgetPath; });
    ASSERT_NE(hit, sent.end());
    EXPECT_EQ(hit->query, "");
    EXPECT_EQ(hit->header("Authorization"), "");
    EXPECT_EQ(hit->body, R"({"email":"a@b.co","password":"newpass12","email_code":""})");
    EXPECT_EQ(f.textOf("passwordField"), "newpass12");

    LocalHttpServer down;
    down.reply(kForgetPath, {503, "Service Unavailable", {{"Content-Type", "text/plain"}}});
    f.container.get<CacheManager>().setBaseUrl(down.url().toString());
    f.click(f.one("changePasswordButton"));
    ASSERT_TRUE(waitUntil([&] { return f.shown.size() == 2; }, 30000));
    EXPECT_EQ(f.shown[1].type, AlertTypes::AlertType::error);
    EXPECT_FALSE(f.shown[1].message.contains("newpass12"));

    const QByteArray log = f.appLog();
    EXPECT_EQ(log.count("update forgot password error"), 2) << log.toStdString();
    EXPECT_FALSE(log.contains("newpass12"));
    EXPECT_FALSE(log.contains("a@b.co"));
}

// A second press while the password is being set sends nothing more; the refusal shows once.
TEST(ForgotPage, ASecondPressWhileSettingThePasswordSendsNothing) {
    ForgotFixture f;
    f.panel.options().scripts.insert(QString::fromLatin1(kForgetPath), [](const LocalHttpServer::Hit &) {
        return std::optional(DevPanel::Options::Scripted{500, R"({"message":"邮箱验证码有误"})", 400});
    });
    f.fill(QStringLiteral("a@b.co"), QStringLiteral("123456"), QStringLiteral("newpass12"));
    f.click(f.one("changePasswordButton"));
    f.click(f.one("changePasswordButton"));
    ASSERT_TRUE(waitUntil([&] { return f.shown.size() == 1; }));
    QTest::qWait(600);
    EXPECT_EQ(f.shown.size(), 1u);
    EXPECT_EQ(f.shown[0], CustomToast::error(QStringLiteral("邮箱验证码有误")));
    EXPECT_EQ(f.requestsTo(kForgetPath), 1);
}

// A code request shows "Sent Successfully" and the countdown; with the mailed code the
// password changes; Cancel keeps the form, OK opens the sign-in screen, where the new
// password signs in.
TEST(ForgotPage, ResetWithTheMailedCode) {
    ForgotFixture f;
    const QString email = QString::fromLatin1(DevPanel::kDemoEmail);
    f.one("emailField")->setProperty("text", email);
    f.click(f.one("sendCodeButton"));
    ASSERT_TRUE(waitUntil([&] { return f.shown.size() == 1; }));
    EXPECT_EQ(f.shown[0], CustomToast::info(QStringLiteral("Sent Successfully")));
    EXPECT_EQ(f.textOf("sendCodeButton"), "60 s");
    f.fill(email, f.panel.emailCode(email), QStringLiteral("renewed-12"));
    f.click(f.one("changePasswordButton"));
    ASSERT_TRUE(waitUntil([&] { return f.one("dialogMessage") != nullptr; }));
    QTest::qWait(300);
    EXPECT_EQ(f.textOf("dialogMessage"), "Login Now?");
    f.click(f.one("cancelButton"));
    QTest::qWait(300);
    EXPECT_EQ(f.router().location(), "/forgot");
    EXPECT_EQ(f.textOf("emailField"), email);

    // The code is spent: a new one once the countdown ran out, and OK this time.
    f.click(f.one("sendCodeButton"));  // counting down: nothing is sent
    QTest::qWait(100);
    EXPECT_EQ(f.requestsTo("/api/v1/passport/comm/sendEmailVerify"), 1);
    QObject *timer = f.one("emailVerification")->findChild<QObject *>("countdownTimer");
    for (int i = 0; i < 61; ++i)
        QMetaObject::invokeMethod(timer, "triggered");
    f.click(f.one("sendCodeButton"));
    ASSERT_TRUE(waitUntil([&] { return f.requestsTo("/api/v1/passport/comm/sendEmailVerify") == 2; }));
    QTest::qWait(100);
    f.fill(email, f.panel.emailCode(email), QStringLiteral("renewed-34"));
    f.click(f.one("changePasswordButton"));
    ASSERT_TRUE(waitUntil([&] { return f.one("dialogMessage") != nullptr; }));
    QTest::qWait(300);
    f.click(f.one("okButton"));
    ASSERT_TRUE(waitUntil([&] { return f.router().location() == "/login"; }));
    EXPECT_TRUE(waitUntil([&] { return f.topPageName("rootNavigator") == "loginPage"; }));
    auto signIn = f.container.get<UserRepository>().login(email, QStringLiteral("renewed-34"));
    EXPECT_TRUE(runTask(std::move(signIn)));
}
