// The sign-in screen offscreen in the root view, against the local panel over real HTTP.

#include "core/preferences/json_preferences.h"
#include "core/widget/custom_toast.h"
#include "panel/cache/cache_manager.h"
#include "panel/http/network_status.h"
#include "panel/panel_fixture.h"
#include "support/dev_panel.h"
#include "support/gated_secure_store.h"
#include "support/quick_items.h"
#include "views/main_view_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QTemporaryDir>
#include "core/env/app_config.h"
#include <gtest/gtest.h>

namespace {

constexpr const char *kLoginPath = "/api/v1/passport/auth/login";

struct LoginPageFixture : MainViewFixture {
    explicit LoginPageFixture(std::function<std::unique_ptr<SecureStore>()> secrets = {}) {
        if (secrets)
            container.provide<SecureStore>([secrets](AppContainer &) { return secrets(); });
        // The build's environment names the local panel's bootstrap document, which the
        // screen reads each time it opens.
        loadEnvironment(envDir, "API_BASE_URL=" + panel.bootstrapUrl().toString().toUtf8() + "\nEMERGENCY_ENABLED=true\n");
        container.provide<NetworkStatus>([this](AppContainer &) { return std::make_unique<FakeNetworkStatus>(offline); });
        container.get<JsonPreferences>().open(container.get<PreferencesStore>());
        cache().setBaseUrl(panel.url().toString());
        EXPECT_TRUE(container.get<Preferences>().introCompleted().update(true));
    }
    ~LoginPageFixture() { AppConfig::resetForTesting(); }
    CacheManager &cache() { return container.get<CacheManager>(); }

    // The root view on the sign-in screen, its first frame drawn.
    void open() {
        load();
        ASSERT_TRUE(waitUntil([&] { return topPageName("rootNavigator") == "loginPage"; }));
        QTest::qWait(50);
    }
    QQuickItem *page() { return topPage("rootNavigator"); }
    QQuickItem *item(const char *name) { return page()->findChild<QQuickItem *>(name); }
    QString text(const char *name) { return item(name)->property("text").toString(); }
    void type(const char *field, const QString &text) { item(field)->setProperty("text", text); }
    QString fieldError(const char *field) {
        auto *error = item(field)->findChild<QQuickItem *>("fieldError");
        return error && error->isVisible() ? error->property("text").toString() : QString();
    }
    bool remembering() { return item("rememberMe")->property("checked").toBool(); }
    void signIn(const QString &email, const QString &password, bool remember) {
        type("emailField", email);
        type("passwordField", password);
        item("rememberMe")->setProperty("checked", remember);
        click(item("loginButton"));
    }
    size_t signIns() const {
        size_t n = 0;
        for (const auto &hit : panel.requests())
            n += hit.path == kLoginPath;
        return n;
    }

    DevPanel panel;
    QTemporaryDir envDir;
    std::shared_ptr<bool> offline = std::make_shared<bool>(false);
};

const QString kEmail = QString::fromLatin1(DevPanel::kDemoEmail);
const QString kPassword = QString::fromLatin1(DevPanel::kDemoPassword);

}  // namespace

// Fields are checked on the press only: an invalid e-mail and a 7-character password show
// their errors and send nothing; 8 characters pass, and the panel's refusal shows in a 5 s
// error toast.
TEST(LoginPage, InvalidFieldsSendNothingARefusalShowsThePanelsMessage) {
    LoginPageFixture f;
    f.open();
    f.view->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.view.get()));
    EXPECT_TRUE(f.item("emailField")->hasActiveFocus());
    f.signIn(QStringLiteral("not-an-email"), QStringLiteral("1234567"), false);
    QTest::qWait(100);
    EXPECT_EQ(f.fieldError("emailField"), QStringLiteral("Please enter a valid email address"));
    EXPECT_EQ(f.fieldError("passwordField"), QStringLiteral("Incorrect username or password"));
    EXPECT_EQ(f.signIns(), 0u);
    EXPECT_EQ(f.text("emailField"), QStringLiteral("not-an-email"));  // what was typed stays

    auto &toasts = f.container.get<ToastOverlay>();
    f.signIn(kEmail, QStringLiteral("12345678"), false);
    ASSERT_TRUE(waitUntil([&] { return toasts.count() == 1; }));
    EXPECT_EQ(f.fieldError("emailField"), QString());
    EXPECT_EQ(f.fieldError("passwordField"), QString());
    EXPECT_EQ(f.signIns(), 1u);
    // In the client's language, which the request names.
    EXPECT_EQ(toasts.toastAt(0), CustomToast::error(QStringLiteral("Incorrect email or password")));
    EXPECT_EQ(f.router().location(), QStringLiteral("/login"));
    EXPECT_FALSE(f.container.get<AuthStateProvider>().isLoggedIn());
}

// A panel's refusal is plain text: markup in it shows as written and its image is not
// fetched.
TEST(LoginPage, APanelMessageWithMarkupShowsAsWritten) {
    LoginPageFixture f;
    LocalHttpServer hostile;
    const QString message = QStringLiteral("<img src=\"%1\"><font size=\"7\">Big</font>")
                                .arg(hostile.url(QStringLiteral("/pixel.png")).toString());
    hostile.reply(kLoginPath, LocalHttpServer::Reply{400, QJsonDocument(QJsonObject{{"message", message}}).toJson()});
    f.open();
    // The screen's bootstrap stores the panel's address; the refusal comes from the other one.
    auto *domain = f.page()->property("domainNotifier").value<QObject *>();
    ASSERT_TRUE(waitUntil([&] { return domain && !domain->property("state").value<AsyncState>().isLoading(); }));
    f.cache().setBaseUrl(hostile.url().toString());

    f.signIn(kEmail, kPassword, false);
    auto &toasts = f.container.get<ToastOverlay>();
    ASSERT_TRUE(waitUntil([&] { return toasts.count() == 1; }));
    EXPECT_EQ(toasts.toastAt(0), CustomToast::error(message));
    QQuickItem *title = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (title = f.one("toastTitle")) != nullptr; }));
    EXPECT_EQ(title->property("text").toString(), message);
    EXPECT_EQ(title->property("textFormat").toInt(), 0);  // Text.PlainText
    QTest::qWait(300);  // an image would be asked for as soon as the text is laid out
    EXPECT_EQ(hostile.hits("/pixel.png"), 0);
}

// A successful sign-in goes home; the user configuration and the account are then fetched
// and cached.
TEST(LoginPage, SignInGoesHomeAndCachesTheRecords) {
    LoginPageFixture f;
    f.open();
    f.signIn(kEmail, kPassword, false);
    f.click(f.item("loginButton"));  // a second press while the panel answers: ignored
    ASSERT_TRUE(waitUntil([&] { return f.router().location() == QStringLiteral("/index"); }));
    EXPECT_TRUE(waitUntil([&] { return f.topPageName("shellNavigator") == "indexPage"; }));
    EXPECT_EQ(f.signIns(), 1u);
    EXPECT_TRUE(f.container.get<AuthStateProvider>().isLoggedIn());
    ASSERT_TRUE(waitUntil([&] { return f.cache().getUserConfig() && runTask(f.cache().getUserData()); }));
    EXPECT_EQ(runTask(f.cache().getUserData())->email, kEmail);
    EXPECT_EQ(f.container.get<ToastOverlay>().count(), 0);
}

// While the keyring keeps the token write waiting (asking for its password) the button shows
// it is working and takes no press; when the store's bound runs out the sign-in fails with a
// toast and the user stays on the sign-in screen, signed out.
TEST(LoginPage, TheButtonShowsItIsWorkingWhileTheKeyringWaits) {
    auto gate = std::make_shared<GatedSecureStore::Gate>();
    LoginPageFixture f([gate] {
        return std::make_unique<BoundedSecureStore>(std::make_unique<GatedSecureStore>(gate), std::chrono::milliseconds(1500));
    });
    f.open();
    f.signIn(kEmail, kPassword, false);
    auto busy = [&] { return f.item("loginBusy")->isVisible() && !f.item("loginButton")->isEnabled(); };
    ASSERT_TRUE(waitUntil([&] { return busy() && gate->waiting > 0; }));
    f.click(f.item("loginButton"));
    auto &toasts = f.container.get<ToastOverlay>();
    ASSERT_TRUE(waitUntil([&] { return toasts.count() == 1; }));
    EXPECT_FALSE(busy());
    EXPECT_TRUE(f.item("loginButton")->isEnabled());
    EXPECT_EQ(f.signIns(), 1u);
    EXPECT_EQ(f.router().location(), QStringLiteral("/login"));
    EXPECT_FALSE(f.container.get<AuthStateProvider>().isLoggedIn());
    // Whatever else waits on the keyring ends before the screen goes.
    gate->release();
    EXPECT_TRUE(waitUntil([&] { return gate->waiting == 0; }));
    QTest::qWait(50);
}

// Remember-me decides after every attempt: ticked, a refused sign-in is remembered and fills
// the form next time; unticked, both are forgotten; an e-mail alone fills nothing.
TEST(LoginPage, RememberMe) {
    {
        SCOPED_TRACE("ticked and refused");
        LoginPageFixture f;
        f.open();
        EXPECT_FALSE(f.remembering());
        f.signIn(kEmail, QStringLiteral("wrong-password"), true);
        ASSERT_TRUE(waitUntil([&] { return runTask(f.cache().loadCacheCredentials()).size() == 2; }));
        f.view.reset();
        f.open();
        EXPECT_TRUE(waitUntil([&] { return f.remembering(); }));
        EXPECT_EQ(f.text("emailField"), kEmail);
        EXPECT_EQ(f.text("passwordField"), QStringLiteral("wrong-password"));
    }
    {
        SCOPED_TRACE("unticked");
        LoginPageFixture f;
        f.cache().saveCacheCredentials(kEmail, kPassword, true);
        f.open();
        ASSERT_TRUE(waitUntil([&] { return f.remembering(); }));
        f.signIn(kEmail, kPassword, false);
        ASSERT_TRUE(waitUntil([&] { return f.router().location() == QStringLiteral("/index"); }));
        EXPECT_TRUE(waitUntil([&] { return runTask(f.cache().loadCacheCredentials()).isEmpty(); }));
        EXPECT_FALSE(f.container.get<PreferencesStore>().contains(storeKeyText(StoreKey::email)));
    }
    {
        SCOPED_TRACE("only an e-mail");
        LoginPageFixture f;
        f.container.get<JsonPreferences>().putString(storeKeyText(StoreKey::email), kEmail);
        f.open();
        QTest::qWait(200);
        EXPECT_FALSE(f.remembering());
        EXPECT_EQ(f.text("emailField"), QString());
        EXPECT_EQ(f.text("passwordField"), QString());
    }
}

// A failed bootstrap asks "Prompt" / "Invalid request, please retry." with English OK and
// Cancel whatever the language; OK fetches again, Cancel leaves the form usable. The
// emergency line's slot lies across the bottom of the right-hand panel; the animation is
// read and covers the window; without the blur a veil keeps the form readable.
TEST(LoginPage, BootstrapRetryLayoutAndAnimation) {
    LoginPageFixture f;
    f.container.get<TranslationsProvider>().changeLocale(QStringLiteral("zhCn"));
    f.open();
    EXPECT_EQ(f.text("welcomeTitle"), QStringLiteral("欢迎回来"));

    auto bootstrapReads = [&] {
        size_t n = 0;
        for (const auto &hit : f.panel.requests())
            n += hit.path == DevPanel::kBootstrapPath;
        return n;
    };
    EXPECT_EQ(bootstrapReads(), 1u);  // opening the screen read the document
    f.panel.options().noBootstrap = true;
    // A failed run asks; OK runs it again, which fails and asks again; Cancel ends it.
    QMetaObject::invokeMethod(f.page()->property("domainNotifier").value<QObject *>(), "fetch");
    for (const char *answer : {"okButton", "cancelButton"}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(waitUntil([&] { return f.one("dialogMessage") != nullptr; }));
        QTest::qWait(300);  // the dialog has opened
        EXPECT_EQ(f.one("dialogMessage")->property("text").toString(), QStringLiteral("网络无法连接，请稍后再试"));
        EXPECT_EQ(f.one("okButton")->property("text").toString(), QStringLiteral("OK"));
        EXPECT_EQ(f.one("cancelButton")->property("text").toString(), QStringLiteral("Cancel"));
        auto *dialog = f.page()->findChild<QObject *>("bootstrapRetryDialog");
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->property("title").toString(), QStringLiteral("提示"));
        f.click(f.one(answer));
        ASSERT_TRUE(waitUntil([&] { return !dialog->property("visible").toBool(); }));
    }
    QTest::qWait(300);
    EXPECT_EQ(bootstrapReads(), 3u);
    EXPECT_EQ(f.one("dialogMessage"), nullptr);
    f.signIn(QStringLiteral("x"), QString(), false);  // the form still answers
    EXPECT_FALSE(f.fieldError("emailField").isEmpty());

    QQuickItem *panel = f.item("loginPanel");
    QQuickItem *slot = f.item("emergencySlot");
    ASSERT_TRUE(panel && slot);
    EXPECT_NEAR(panel->width(), 860 * 0.45, 0.5);
    EXPECT_EQ(panel->x() + panel->width(), 860);
    EXPECT_EQ(slot->width(), panel->width());
    EXPECT_EQ(slot->y() + slot->height(), panel->height());
    QQuickItem *locale = f.item("localeTile");
    EXPECT_EQ(QRectF(locale->x(), locale->y(), locale->width(), locale->height()), QRectF(860 - 10 - 120, 15, 120, 40));
    EXPECT_TRUE(f.item("loginVeil")->isVisible());

    QQuickItem *animation = f.item("loginAnimation");
    const int ready = 2;  // LottieAnimation.Ready
    ASSERT_TRUE(waitUntil([&] { return animation->property("status").toInt() == ready; }));
    EXPECT_GE(animation->width(), 860);
    EXPECT_GE(animation->height(), 540);
    // It draws and moves: the left half of the window changes as it plays.
    const auto picture = [&] { return f.view->grabWindow().copy(0, 0, 400, 540); };
    QImage first;
    ASSERT_TRUE(waitUntil([&] {
        first = picture();
        return first.pixelColor(110, 360) != first.pixelColor(5, 5);  // a person on the wall
    }));
    EXPECT_TRUE(waitUntil([&] { return picture() != first; }, 3000));
}
